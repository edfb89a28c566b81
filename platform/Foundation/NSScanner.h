#pragma once
// Reads a string piece by piece from a moving location: literal texts, runs of characters of a
// set, and integers. Before each read it passes over the characters to be skipped (white space
// and line ends unless changed). Locations count UTF-16 units.
#include "platform/Foundation/NSString.h"

class NSCharacterSet;
class NSLocale;

class NSScanner : public NSObject {
    VORN_DECLARE_CLASS(NSScanner)
public:
    explicit NSScanner(NSString* string);

    static Ref<NSScanner> scannerWithString(NSString* string);
    // A scanner that reads in the current locale's conventions.
    static Ref<NSScanner> localizedScannerWithString(NSString* string);

    NSString* string() const { return _string; }
    NSUInteger scanLocation() const { return _location; }
    // Raises NSRangeException beyond the end of the string.
    void setScanLocation(NSUInteger location);
    bool caseSensitive() const { return _caseSensitive; }
    // Without case sensitivity, texts compare unit by unit under simple case folding.
    void setCaseSensitive(bool caseSensitive) { _caseSensitive = caseSensitive; }
    NSCharacterSet* charactersToBeSkipped() const { return _charactersToBeSkipped; }
    // Null skips nothing.
    void setCharactersToBeSkipped(NSCharacterSet* set) { _charactersToBeSkipped = set; }
    NSLocale* locale() const { return _locale; }

    // True when only characters to be skipped remain.
    bool isAtEnd();
    // Each read answers whether it found what it looks for; on false the location stays where
    // it was before the skipped characters.
    bool scanString_intoString(NSString* string, Ref<NSString>* into);
    bool scanCharactersFromSet_intoString(NSCharacterSet* set, Ref<NSString>* into);
    // At least one character before the first member of the set, or before the end.
    bool scanUpToCharactersFromSet_intoString(NSCharacterSet* set, Ref<NSString>* into);
    // An optional sign and decimal digits; values beyond 32 bits give INT32_MAX or INT32_MIN.
    bool scanInt(int32_t* value);

private:
    NSUInteger skippedLocation() const;
    // The run of members of the set, or of non-members, after the skipped characters.
    bool scanRun_intoString(NSCharacterSet* set, bool members, Ref<NSString>* into);

    Ref<NSString> _string;
    NSUInteger _location = 0;
    bool _caseSensitive = false;
    Ref<NSCharacterSet> _charactersToBeSkipped;
    Ref<NSLocale> _locale;
};
