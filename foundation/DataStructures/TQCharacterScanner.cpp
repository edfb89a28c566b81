/*
 * Walks a pointer through the current buffer and, when it reaches the end, asks the fetchMoreData
 * hook for more text through hasCharacter. A refill replaces the buffer but keeps the absolute
 * position, which is the buffer's offset plus the pointer's distance into it, so pointers into the
 * old buffer must not be used after a refill. Matching that may fail sets a rewind mark first,
 * then rewinds or discards it, and so occupies one of the eight slots while it runs. A move
 * outside the buffer empties it and calls _rewindCharacterSource to load text at the new place.
 */
#include "foundation/DataStructures/TQCharacterScanner.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(TQCharacterScanner, KZObject)

namespace {

// Built on first use; leakRef gives up the reference, so the set is not destroyed when the
// program's statics are.
TQCharacterSet* lineEndSet() {
    static TQCharacterSet* const set = make<TQCharacterSet>(NS("\r\n")).leakRef();
    return set;
}

[[noreturn]] void raiseConversion(NSString* reason) { NSException::raise(TQCharacterConversionException, reason); }

// Shared by setScanLocation and skipCharacters, so that a target below zero gives the same reason
// as one before the mark.
[[noreturn]] void raiseBackwardsMove() {
    raiseConversion(NS("You are only allowed to set the new scan location to be between the most recent rewind mark "
                       "and EOF, or the current position and EOF if there are no rewind marks."));
}

// Simple (one unit to one unit) case mappings keep the target's length, which the unit-by-unit
// comparison relies on.
unichar mapUnit(unichar unit, UChar32 (*mapping)(UChar32)) {
    // A result above 0xFFFF would need two units, so the unit is then kept unmapped.
    UChar32 mapped = mapping(unit);
    return mapped <= 0xFFFF ? static_cast<unichar>(mapped) : unit;
}

std::u16string mapUnits(std::u16string_view units, UChar32 (*mapping)(UChar32)) {
    std::u16string mapped(units);
    for (unichar& unit : mapped)
        unit = mapUnit(unit, mapping);
    return mapped;
}

// A null string counts as empty, so searching for it or matching it succeeds without moving.
std::u16string_view unitsOf(NSString* string) { return string ? string->characters() : std::u16string_view(); }

bool isDecimalDigit(unichar c) { return c >= u'0' && c <= u'9'; }

// Answers -1 for a unit that is no digit, because 0 is a digit's value; 'F' gives 5 + 10 = 15.
int hexadecimalDigitValue(unichar c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

TQCharacterScanner::TQCharacterScanner() { TQCaseConversionBufferInit(&caseBuffer); }

TQCharacterScanner::~TQCharacterScanner() {
    releaseBuffer();
    TQCaseConversionBufferFree(&caseBuffer);
}

// Nulls the three pointers together, which makes the buffer look used up and its length 0.
// inputStringPosition is left alone, so a caller that needs the old absolute position must take it
// beforehand.
void TQCharacterScanner::releaseBuffer() {
    if (freeInputBuffer)
        delete[] inputBuffer;
    inputBuffer = scanLocation_ = scanEnd = nullptr;
    freeInputBuffer = false;
}

// With nothing to load, the end of the buffer is the end of the input.
bool TQCharacterScanner::fetchMoreData() { return false; }

bool TQCharacterScanner::fetchMoreDataFromCharacters_length_offset_freeWhenDone(unichar* characters, NSUInteger length,
                                                                                NSUInteger offset, bool freeWhenDone) {
    // Taken before releaseBuffer, which clears the pointers this position is computed from.
    uint32_t location = absolutePosition();
    releaseBuffer();
    // The position survives an empty load: at absolute position 3 the buffer becomes null and
    // inputStringPosition 3, so scanLocation still answers 3. An array handed over with length 0
    // is freed here.
    if (!characters || length == 0) {
        if (freeWhenDone)
            delete[] characters;
        inputStringPosition = location;
        return false;
    }
    // Without freeWhenDone the array still belongs to the caller, who must keep it alive until the
    // buffer is replaced or released.
    inputBuffer = characters;
    scanEnd = characters + length;
    freeInputBuffer = freeWhenDone;
    inputStringPosition = offset;
    // A subclass that loads text not holding the current position would leave the location
    // outside the buffer; it is kept at the nearest edge instead.
    if (location <= offset)
        scanLocation_ = inputBuffer;
    else if (location - offset >= length)
        scanLocation_ = scanEnd;
    else
        scanLocation_ = inputBuffer + (location - offset);
    // The search stops for good after the first hit, and later loads leave the offset as it is. A
    // buffer placed at 18 whose second unit is the first of 127 or more gives 19.
    if (firstNonASCIIOffset == 0xFFFFFFFF) {
        unichar* found = std::find_if(inputBuffer, scanEnd, [](unichar c) { return c >= 127; });
        if (found != scanEnd)
            firstNonASCIIOffset = offset + static_cast<uint32_t>(found - inputBuffer);
    }
    return true;
}

bool TQCharacterScanner::fetchMoreDataFromString(NSString* string) {
    std::u16string_view units = unitsOf(string);
    // Computed before the load drops the old buffer. A buffer of 3 units at position 4 puts the
    // new text at 7; units not yet read are dropped, as the location then moves up to 7.
    uint32_t end = inputStringPosition + static_cast<uint32_t>(scanEnd - inputBuffer);
    unichar* copy = units.empty() ? nullptr : new unichar[units.size()];
    std::copy(units.begin(), units.end(), copy);
    return fetchMoreDataFromCharacters_length_offset_freeWhenDone(copy, NSUIntegerFromSize(units.size()), end, true);
}

void TQCharacterScanner::_rewindCharacterSource() { raiseConversion(NS("Attempt to rewind a nonrewindable stream")); }

// The refill lets a caller read scanLocation_ directly afterwards when there is more text.
NSUInteger TQCharacterScanner::scanLocation() {
    if (scanLocation_ >= scanEnd)
        fetchMoreData();
    return absolutePosition();
}

void TQCharacterScanner::setScanLocation(NSUInteger location) {
    if (scanLocation_ >= scanEnd)
        fetchMoreData();
    // A backward move needs a mark at or before the target. At 5 with the newest mark at 2, moving
    // to 2 or 4 is accepted and moving to 1 raises.
    if (location < absolutePosition() &&
        (rewindMarkCount == 0 || location < rewindMarkOffsets[rewindMarkCount - 1]))
        raiseBackwardsMove();
    auto bufferLength = static_cast<uint32_t>(scanEnd - inputBuffer);
    // The first test keeps the unsigned subtraction from wrapping. A distance equal to the length
    // is accepted, since the place just past the last unit is a valid location.
    if (location >= inputStringPosition && location - inputStringPosition <= bufferLength) {
        scanLocation_ = inputBuffer + (location - inputStringPosition);
        return;
    }
    // The position is set while the buffer is empty, so the hook finds the wanted place in
    // inputStringPosition and a load from there starts at its first unit. If the hook raises, the
    // old text is already gone.
    releaseBuffer();
    inputStringPosition = location;
    _rewindCharacterSource();
}

// Inside the buffer the pointer moves directly, in either direction, without consulting the rewind
// marks. A target outside it goes through setScanLocation and its limit.
void TQCharacterScanner::skipCharacters(NSInteger delta) {
    int64_t target = (scanLocation_ - inputBuffer) + static_cast<int64_t>(delta);
    if (target >= 0 && target <= scanEnd - inputBuffer) {
        scanLocation_ = inputBuffer + target;
        return;
    }
    // Summed in 64 bits so that neither a negative result nor one beyond 32 bits wraps; the latter
    // is capped at UINT32_MAX.
    int64_t location = static_cast<int64_t>(absolutePosition()) + delta;
    if (location < 0)
        raiseBackwardsMove();
    setScanLocation(static_cast<NSUInteger>(std::min<int64_t>(location, UINT32_MAX)));
}

void TQCharacterScanner::setRewindMark() {
    if (rewindMarkCount == kMaximumRewindMarks)
        raiseConversion(NS("Attempt to set more than eight rewind marks"));
    // An absolute position stays meaningful when the buffer it was taken in has been replaced.
    rewindMarkOffsets[rewindMarkCount++] = absolutePosition();
}

// When the marked unit has left the buffer, the move goes through _rewindCharacterSource; if that
// raises, the mark is still set.
void TQCharacterScanner::rewindToMark() {
    if (rewindMarkCount == 0)
        raiseConversion(NS("Attempt to use nonexistent rewind mark"));
    // The mark stays until the move is done, so that moving back to it is allowed.
    setScanLocation(rewindMarkOffsets[rewindMarkCount - 1]);
    --rewindMarkCount;
}

// Does nothing when there is no mark, whereas rewindToMark raises.
void TQCharacterScanner::discardRewindMark() {
    if (rewindMarkCount > 0)
        --rewindMarkCount;
}

// The comparison is strict, so a unit at 19 counts once the location is 20. Text that is loaded
// but not yet passed does not count.
bool TQCharacterScanner::hasScannedNonASCII() { return firstNonASCIIOffset < absolutePosition(); }

// A zero unit in the text gives 0 as well, so 0 alone does not prove the end.
unichar TQCharacterScanner::peekCharacter() { return hasCharacter() ? *scanLocation_ : 0; }

// Never refills: it relies on a peek having loaded the current unit, and does nothing at the end
// of the buffer.
void TQCharacterScanner::skipPeekedCharacter() {
    if (scanLocation_ < scanEnd)
        ++scanLocation_;
}

unichar TQCharacterScanner::readCharacter() { return hasCharacter() ? *scanLocation_++ : 0; }

bool TQCharacterScanner::scanUpToCharacter(unichar character) {
    while (hasCharacter()) {
        unichar* found = std::find(scanLocation_, scanEnd, character);
        // A miss moves to scanEnd, which makes the next hasCharacter refill; a hit stays on the
        // character without consuming it.
        scanLocation_ = found;
        if (found != scanEnd)
            return true;
    }
    return false;
}

bool TQCharacterScanner::scanUpToCharacterInSet(NSCharacterSet* set) {
    // Tested before the set is converted, which would be wasted work at the end of the input.
    if (!hasCharacter())
        return false;
    auto members = make<TQCharacterSet>(set);
    while (hasCharacter()) {
        while (scanLocation_ < scanEnd) {
            if (members->characterIsMember(*scanLocation_))
                return true;
            ++scanLocation_;
        }
    }
    return false;
}

// Looks for a unit equal to the first one, compares the rest from there, and ends at the start of
// the match or at the end of the input. Both targets must have the same length, because one index
// serves both.
bool TQCharacterScanner::scanUpToUnits(std::u16string_view lower, std::u16string_view upper) {
    if (lower.empty())
        return true;
    for (;;) {
        while (hasCharacter() && *scanLocation_ != lower[0] && *scanLocation_ != upper[0])
            ++scanLocation_;
        if (!hasCharacter())
            return false;
        // The comparison may run into later chunks, so the candidate's place is kept as a mark and
        // not as a pointer.
        setRewindMark();
        ++scanLocation_;
        bool matched = true;
        for (size_t i = 1; i < lower.size() && matched; ++i) {
            matched = hasCharacter() && (*scanLocation_ == lower[i] || *scanLocation_ == upper[i]);
            if (matched)
                ++scanLocation_;
        }
        rewindToMark();
        if (matched)
            return true;
        // Restarts one unit after the failed candidate, so overlapping ones are not missed: for
        // "aab" in "aaab" the try at 0 fails and the one at 1 matches.
        skipCharacters(1);
    }
}

bool TQCharacterScanner::scanUpToString(NSString* string) {
    std::u16string_view target = unitsOf(string);
    return scanUpToUnits(target, target);
}

// The mapped strings are temporaries that live until the call returns, long enough for the views
// on them.
bool TQCharacterScanner::scanUpToStringCaseInsensitive(NSString* string) {
    std::u16string_view target = unitsOf(string);
    return scanUpToUnits(mapUnits(target, u_tolower), mapUnits(target, u_toupper));
}

// Answers true with an empty run when the location is already at a delimiter; the callers differ
// in whether they turn that into an empty string or null.
template <class IsDelimiter>
bool TQCharacterScanner::readRun(IsDelimiter isDelimiter, bool acrossRefills, std::u16string& run) {
    if (!hasCharacter())
        return false;
    for (;;) {
        // Taken anew in each round, because the refill below replaces the buffer.
        unichar* start = scanLocation_;
        while (scanLocation_ < scanEnd && !isDelimiter(*scanLocation_))
            ++scanLocation_;
        // Copied before hasCharacter can free these units. That is how "alp" and "ha " join into
        // "alpha" when a space is the delimiter.
        run.append(start, scanLocation_);
        if (scanLocation_ < scanEnd || !acrossRefills || !hasCharacter())
            return true;
    }
}

// Null means the end of the input here; at the delimiter the fragment is the empty string.
Ref<NSString> TQCharacterScanner::readTokenFragmentWithDelimiterCharacter(unichar character) {
    std::u16string run;
    if (!readRun([character](unichar c) { return c == character; }, false, run))
        return nullptr;
    return NSString::stringWithUTF16(std::move(run));
}

// Gives null both at a delimiter and at the end. Without a set nothing delimits, and the rest of
// the buffer is the fragment.
Ref<NSString> TQCharacterScanner::readTokenFragmentWithDelimiterTQCharacterSet(TQCharacterSet* delimiters) {
    std::u16string run;
    readRun([delimiters](unichar c) { return delimiters && delimiters->characterIsMember(c); }, false, run);
    return run.empty() ? nullptr : NSString::stringWithUTF16(std::move(run));
}

Ref<NSString> TQCharacterScanner::readTokenFragmentWithDelimiters(NSCharacterSet* delimiters) {
    return readTokenFragmentWithDelimiterTQCharacterSet(make<TQCharacterSet>(delimiters));
}

Ref<NSString> TQCharacterScanner::readFullTokenWithDelimiterTQCharacterSet_forceLowercase(TQCharacterSet* delimiters,
                                                                                          bool lowercase) {
    std::u16string run;
    readRun([delimiters](unichar c) { return delimiters && delimiters->characterIsMember(c); }, true, run);
    if (run.empty())
        return nullptr;
    // The conversion goes through the scanner's own caseBuffer, which is set up in the constructor
    // and freed in the destructor.
    if (lowercase)
        return TQCaseConversionBufferCreateLowercaseString(&caseBuffer, run.data(), NSUIntegerFromSize(run.size()));
    return NSString::stringWithUTF16(std::move(run));
}

Ref<NSString> TQCharacterScanner::readFullTokenWithDelimiterTQCharacterSet(TQCharacterSet* delimiters) {
    return readFullTokenWithDelimiterTQCharacterSet_forceLowercase(delimiters, false);
}

// The delimiter is left unread, so a caller must skip it before the next token or it gets the
// empty string again.
Ref<NSString> TQCharacterScanner::readFullTokenWithDelimiterCharacter_forceLowercase(unichar delimiter, bool lowercase) {
    std::u16string run;
    if (!readRun([delimiter](unichar c) { return c == delimiter; }, true, run))
        return nullptr;
    Ref<NSString> token = NSString::stringWithUTF16(std::move(run));
    return lowercase ? token->lowercaseString() : token;
}

Ref<NSString> TQCharacterScanner::readFullTokenWithDelimiterCharacter(unichar delimiter) {
    return readFullTokenWithDelimiterCharacter_forceLowercase(delimiter, false);
}

Ref<NSString> TQCharacterScanner::readFullTokenWithDelimiters_forceLowercase(NSCharacterSet* delimiters, bool lowercase) {
    return readFullTokenWithDelimiterTQCharacterSet_forceLowercase(make<TQCharacterSet>(delimiters), lowercase);
}

Ref<NSString> TQCharacterScanner::readFullTokenOfSet(NSCharacterSet* members) {
    auto delimiters = make<TQCharacterSet>(members);
    // Inverting the new set makes whatever lies outside members a delimiter, so "abc123" read with
    // letters gives "abc".
    delimiters->invert();
    return readFullTokenWithDelimiterTQCharacterSet(delimiters);
}

// Measures first and reads second: for ": " in "key: value" the search ends at 3, the location
// goes back to 0 and 3 units are read. It holds a mark while scanUpToString sets its own, so two
// slots must be free. An empty string gives an empty token.
Ref<NSString> TQCharacterScanner::readFullTokenUpToString(NSString* string) {
    setRewindMark();
    NSUInteger start = scanLocation();
    scanUpToString(string);
    NSUInteger end = scanLocation();
    rewindToMark();
    return readCharacterCount(end - start);
}

Ref<NSString> TQCharacterScanner::readLine() {
    // Tested first because the token reader gives null for an empty line too; past this point null
    // can stand for an empty line.
    if (!hasCharacter())
        return nullptr;
    Ref<NSString> line = readFullTokenWithDelimiterTQCharacterSet(lineEndSet());
    // CR is tried before LF, and each peek may refill, so a CR LF split between two chunks still
    // ends one line. After "\r\r" the second CR is left to end the next line.
    if (peekCharacter() == u'\r')
        skipPeekedCharacter();
    if (peekCharacter() == u'\n')
        skipPeekedCharacter();
    return line ? line : NSString::string();
}

Ref<NSString> TQCharacterScanner::readCharacterCount(NSUInteger count) {
    std::u16string characters;
    while (characters.size() < count) {
        // Units taken so far are not put back. A count of 0 never gets here and gives the empty
        // string even at the end.
        if (!hasCharacter())
            return nullptr;
        auto take = std::min<ptrdiff_t>(count - characters.size(), scanEnd - scanLocation_);
        characters.append(scanLocation_, scanLocation_ + take);
        scanLocation_ += take;
    }
    return NSString::stringWithUTF16(std::move(characters));
}

// Does not refill, and gives the empty string, not null, when the buffer is used up.
Ref<NSString> TQCharacterScanner::readRemainingBufferedCharacters() {
    std::u16string characters(scanLocation_, scanEnd);
    scanLocation_ = scanEnd;
    return NSString::stringWithUTF16(std::move(characters));
}

// Without a digit the result is 0 and nothing moves. A prefix has no meaning here: "0x1F" gives 0
// and stops at the x. Beyond eight digits the low 32 bits remain.
uint32_t TQCharacterScanner::scanHexadecimalNumberMaximumDigits(NSUInteger maximumDigits) {
    uint32_t value = 0;
    for (NSUInteger digits = 0; digits < maximumDigits && hasCharacter(); ++digits) {
        int digit = hexadecimalDigitValue(*scanLocation_);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
        ++scanLocation_;
    }
    return value;
}

uint32_t TQCharacterScanner::scanUnsignedIntegerMaximumDigits(NSUInteger maximumDigits) {
    uint32_t value = 0;
    // The digit limit is tested before hasCharacter, so reaching it causes no further refill.
    for (NSUInteger digits = 0; digits < maximumDigits && hasCharacter() && isDecimalDigit(*scanLocation_); ++digits)
        value = value * 10 + static_cast<uint32_t>(*scanLocation_++ - u'0');
    return value;
}

int32_t TQCharacterScanner::scanIntegerMaximumDigits(NSUInteger maximumDigits) {
    unichar sign = peekCharacter();
    // The sign stays consumed even if no digit follows.
    if (sign == u'+' || sign == u'-')
        skipPeekedCharacter();
    uint32_t magnitude = scanUnsignedIntegerMaximumDigits(maximumDigits);
    // Negating as unsigned cannot overflow, so "-2147483648" gives the smallest int32_t.
    return static_cast<int32_t>(sign == u'-' ? 0u - magnitude : magnitude);
}

bool TQCharacterScanner::scanDouble_maximumLength_exponentLength(double* number, NSUInteger maximumLength,
                                                                 NSUInteger exponentLength) {
    NSUInteger remaining = maximumLength;
    // Covers the sign and the point, so input such as "-" or ".x" is handed back whole when no
    // digit turns up.
    setRewindMark();
    double sign = 1;
    unichar c = peekCharacter();
    if (remaining > 0 && (c == u'+' || c == u'-')) {
        sign = c == u'-' ? -1 : 1;
        skipPeekedCharacter();
        --remaining;
    }
    double mantissa = 0;
    int64_t digits = 0, fractionDigits = 0;
    bool sawPoint = false;
    while (remaining > 0 && hasCharacter()) {
        c = *scanLocation_;
        // Digits build one whole number and the point merely starts a count: "12.50" gives
        // mantissa 1250 and fractionDigits 2.
        if (isDecimalDigit(c)) {
            mantissa = mantissa * 10 + (c - u'0');
            ++digits;
            if (sawPoint)
                ++fractionDigits;
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
        ++scanLocation_;
        --remaining;
    }
    if (digits == 0) {
        rewindToMark();
        return false;
    }
    discardRewindMark();

    int64_t exponent = 0;
    c = peekCharacter();
    // An exponent needs room for the letter and at least one digit. "25e3" limited to 3 units has
    // one left after 25, so the "e3" is not touched.
    if (remaining > 1 && exponentLength != 0 && (c == u'e' || c == u'E')) {
        // A second mark, because a letter without digits belongs to what follows: "3e+x" gives 3
        // and leaves "e+x".
        setRewindMark();
        skipPeekedCharacter();
        --remaining;
        int64_t exponentSign = 1;
        c = peekCharacter();
        if (c == u'+' || c == u'-') {
            exponentSign = c == u'-' ? -1 : 1;
            skipPeekedCharacter();
            --remaining;
        }
        // The room is tested again because a sign may have used the last unit.
        if (remaining > 0 && isDecimalDigit(peekCharacter())) {
            discardRewindMark();
            exponent = exponentSign * scanUnsignedIntegerMaximumDigits(std::min(remaining, exponentLength));
        } else {
            rewindToMark();
        }
    }

    double value = sign * mantissa;
    // For "-12.50e+2" the exponent 2 equals the two fraction digits, so -1250 stands without any
    // scaling or rounding.
    if (exponent != fractionDigits) {
        // Beyond a few thousand either way every double has become zero or infinite.
        auto scale = static_cast<int>(std::clamp<int64_t>(exponent - fractionDigits, -100000, 100000));
        // The power of ten is split into a power of five and one of two, which ldexp applies to
        // the exponent. "7e-1" has scale -1: 7 * 0.2 = 1.4, then halved to 0.7.
        value = std::ldexp(value * std::pow(5.0, scale), scale);
    }
    *number = value;
    return true;
}

// Releases its mark on each way out. A mismatch or the end of the input rewinds whatever peek
// says; peek decides what happens after a match.
bool TQCharacterScanner::scanUnits(std::u16string_view lower, std::u16string_view upper, bool peek) {
    if (lower.empty())
        return true;
    setRewindMark();
    for (size_t i = 0; i < lower.size(); ++i) {
        if (!hasCharacter() || (*scanLocation_ != lower[i] && *scanLocation_ != upper[i])) {
            rewindToMark();
            return false;
        }
        ++scanLocation_;
    }
    if (peek)
        rewindToMark();
    else
        discardRewindMark();
    return true;
}

bool TQCharacterScanner::scanString_peek(NSString* string, bool peek) {
    std::u16string_view target = unitsOf(string);
    return scanUnits(target, target, peek);
}

bool TQCharacterScanner::scanStringCaseInsensitive_peek(NSString* string, bool peek) {
    std::u16string_view target = unitsOf(string);
    return scanUnits(mapUnits(target, u_tolower), mapUnits(target, u_toupper), peek);
}

Ref<NSMutableDictionary> TQCharacterScanner::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    // Without a buffer these three entries are missing. inputScanLocation counts from the start of
    // the buffer and is not an absolute position.
    if (inputBuffer) {
        dictionary->setObject_forKey(
            NSString::stringWithCharacters_length(inputBuffer, static_cast<NSUInteger>(scanEnd - inputBuffer)),
            NS("inputString"));
        dictionary->setObject_forKey(NSString::stringWithFormat(NS("%td"), scanEnd - inputBuffer),
                                     NS("inputStringLength"));
        dictionary->setObject_forKey(NSString::stringWithFormat(NS("%td"), scanLocation_ - inputBuffer),
                                     NS("inputScanLocation"));
    }
    dictionary->setObject_forKey(NSString::stringWithFormat(NS("%lu"), inputStringPosition), NS("inputStringPosition"));
    return dictionary;
}
