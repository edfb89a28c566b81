#pragma once
// A forward scanner over UTF-16 text held in a buffer that a subclass refills chunk by chunk,
// with up to eight nested rewind marks. Positions are absolute: the index of a unit within the
// whole input, whichever buffer holds it.
//
// The fast loops of the string extensions read and advance scanLocation_ directly while the
// unit there is in a set, and call fetchMoreData when they reach scanEnd; scanLocation_ always
// lies between inputBuffer and scanEnd.
#include <cstdint>

#include "foundation/Base/KZObject.h"
#include "foundation/CoreFoundationExtensions/TQCaseConversionBuffer.h"

class NSCharacterSet;
class TQCharacterSet;

inline constexpr NSString* TQCharacterConversionException = NS("TQCharacterConversionException");

class TQCharacterScanner : public KZObject {
    VORN_DECLARE_CLASS(TQCharacterScanner)
public:
    static constexpr uint16_t kMaximumRewindMarks = 8;

    TQCharacterScanner();
    ~TQCharacterScanner() override;

    // The refill hook: answers whether more text was loaded. A streaming subclass loads its next
    // chunk with fetchMoreDataFromCharacters_length_offset_freeWhenDone.
    virtual bool fetchMoreData();
    // Replaces the buffer by the units, whose first has the absolute position offset, keeping
    // the scan location's absolute position. An owned buffer must come from new unichar[].
    // With no units it empties the buffer and answers false.
    bool fetchMoreDataFromCharacters_length_offset_freeWhenDone(unichar* characters, NSUInteger length,
                                                                NSUInteger offset, bool freeWhenDone);
    // Loads a copy of the string's units placed at the current absolute end.
    bool fetchMoreDataFromString(NSString* string);
    // Called when the location must move outside the buffer; the buffer is then empty and starts
    // at the wanted position. The base raises: its text cannot be read again.
    virtual void _rewindCharacterSource();

    NSUInteger scanLocation();
    // Backwards only as far as the newest rewind mark.
    void setScanLocation(NSUInteger location);
    void skipCharacters(NSInteger delta);
    // At most eight marks; a ninth raises TQCharacterConversionException.
    void setRewindMark();
    void rewindToMark();
    void discardRewindMark();
    bool hasScannedNonASCII();

    // The current unit, or 0 at the end of input.
    unichar peekCharacter();
    void skipPeekedCharacter();
    // The current unit, moving past it; 0 at the end without moving.
    unichar readCharacter();
    bool scanUpToCharacter(unichar character);
    bool scanUpToCharacterInSet(NSCharacterSet* set);
    bool scanUpToString(NSString* string);
    // Compares unit by unit with the units' simple lower-case and upper-case mappings.
    bool scanUpToStringCaseInsensitive(NSString* string);

    // Fragments end at a delimiter or at the end of the current buffer.
    Ref<NSString> readTokenFragmentWithDelimiterCharacter(unichar character);
    Ref<NSString> readTokenFragmentWithDelimiterTQCharacterSet(TQCharacterSet* delimiters);
    Ref<NSString> readTokenFragmentWithDelimiters(NSCharacterSet* delimiters);
    // Full tokens are joined across refills; nothing at a delimiter or at the end.
    Ref<NSString> readFullTokenWithDelimiterTQCharacterSet_forceLowercase(TQCharacterSet* delimiters, bool lowercase);
    Ref<NSString> readFullTokenWithDelimiterTQCharacterSet(TQCharacterSet* delimiters);
    // At the delimiter the token is the empty string; nothing at the end.
    Ref<NSString> readFullTokenWithDelimiterCharacter_forceLowercase(unichar delimiter, bool lowercase);
    Ref<NSString> readFullTokenWithDelimiterCharacter(unichar delimiter);
    Ref<NSString> readFullTokenWithDelimiters_forceLowercase(NSCharacterSet* delimiters, bool lowercase);
    Ref<NSString> readFullTokenOfSet(NSCharacterSet* members);
    // The text before the next occurrence (or to the end); the location ends at the occurrence.
    Ref<NSString> readFullTokenUpToString(NSString* string);
    // CR, LF and CR LF each end a line; nothing at the end.
    Ref<NSString> readLine();
    // Nothing when the input ends first; the location is then at the end.
    Ref<NSString> readCharacterCount(NSUInteger count);
    Ref<NSString> readRemainingBufferedCharacters();

    uint32_t scanHexadecimalNumberMaximumDigits(NSUInteger maximumDigits);
    // Wraps modulo 2^32.
    uint32_t scanUnsignedIntegerMaximumDigits(NSUInteger maximumDigits);
    // An optional sign, not counted among the digits.
    int32_t scanIntegerMaximumDigits(NSUInteger maximumDigits);
    // A decimal number of at most maximumLength units (sign and point included) with an exponent
    // of at most exponentLength digits. False, without moving or writing, when there is no digit.
    bool scanDouble_maximumLength_exponentLength(double* number, NSUInteger maximumLength, NSUInteger exponentLength);
    // Whether the input continues with the string; consumed unless peeking.
    bool scanString_peek(NSString* string, bool peek);
    bool scanStringCaseInsensitive_peek(NSString* string, bool peek);

    Ref<NSMutableDictionary> debugDictionary() override;

    uint32_t rewindMarkOffsets[kMaximumRewindMarks] = {};
    uint16_t rewindMarkCount = 0;
    // Absolute position of the first unit of 127 or more ever loaded; 0xFFFFFFFF while none.
    uint32_t firstNonASCIIOffset = 0xFFFFFFFF;
    unichar* inputBuffer = nullptr;
    // The current unit; named apart from the scanLocation operation, which answers a position.
    unichar* scanLocation_ = nullptr;
    unichar* scanEnd = nullptr;
    uint32_t inputStringPosition = 0;
    bool freeInputBuffer = false;
    TQCaseConversionBuffer caseBuffer;

protected:
    // Whether a unit is at scanLocation_, refilling at the end of the buffer.
    bool hasCharacter() { return scanLocation_ < scanEnd || (fetchMoreData() && scanLocation_ < scanEnd); }

private:
    uint32_t absolutePosition() const {
        return inputStringPosition + static_cast<uint32_t>(scanLocation_ - inputBuffer);
    }
    void releaseBuffer();
    bool scanUpToUnits(std::u16string_view lower, std::u16string_view upper);
    bool scanUnits(std::u16string_view lower, std::u16string_view upper, bool peek);
    // Appends units up to a delimiter: within the buffer, or across refills. False, appending
    // nothing, at the end of input.
    template <class IsDelimiter>
    bool readRun(IsDelimiter isDelimiter, bool acrossRefills, std::u16string& run);
};
