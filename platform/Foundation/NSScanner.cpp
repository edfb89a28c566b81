/*
 * Scans a copy of a string by UTF-16 position. Each read asks skippedLocation() where its text
 * begins, matches forward from there on local variables, and stores to _location only after a
 * match, so a failed read has nothing to undo. The reads rely on _location never passing the end
 * of the string, which setScanLocation() enforces for values from outside. Output pointers may be
 * null, in which case a successful read still advances.
 */
#include "platform/Foundation/NSScanner.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLocale.h"

VORN_DEFINE_CLASS(NSScanner, NSObject)

NSScanner::NSScanner(NSString* string)
    : _string(string ? cast<NSString>(string->copy()) : NSString::string()),
      _charactersToBeSkipped(NSCharacterSet::whitespaceAndNewlineCharacterSet()) {}

Ref<NSScanner> NSScanner::scannerWithString(NSString* string) { return make<NSScanner>(string); }

Ref<NSScanner> NSScanner::localizedScannerWithString(NSString* string) {
    Ref<NSScanner> scanner = make<NSScanner>(string);
    scanner->_locale = NSLocale::currentLocale();
    return scanner;
}

void NSScanner::setScanLocation(NSUInteger location) {
    if (location > _string->length())
        NSException::raise_format(NSRangeException, NS("scan location %u beyond the end (%u)"), location,
                                  _string->length());
    _location = location;
}

// Computes where the next read begins without storing it, so the caller decides whether to move.
// From location 0 in "  Next" the default set gives 2.
NSUInteger NSScanner::skippedLocation() const {
    NSUInteger location = _location;
    std::u16string_view characters = _string->characters();
    if (_charactersToBeSkipped)
        while (location < characters.size() && _charactersToBeSkipped->characterIsMember(characters[location]))
            ++location;
    return location;
}

bool NSScanner::isAtEnd() { return skippedLocation() == _string->length(); }

bool NSScanner::scanString_intoString(NSString* string, Ref<NSString>* into) {
    if (!string || string->length() == 0)
        return false;
    NSUInteger start = skippedLocation();
    std::u16string_view characters = _string->characters();
    std::u16string_view wanted = string->characters();
    // start is at most the string's length, so the unsigned subtraction cannot wrap; the check
    // also keeps start + i in range in the loop below.
    if (characters.size() - start < wanted.size())
        return false;
    for (size_t i = 0; i < wanted.size(); ++i) {
        char16_t have = characters[start + i];
        if (have == wanted[i])
            continue;
        // Identical units were accepted above, so only differing ones are folded. Folding maps one
        // unit to one code point, which is why a match has the length of the wanted text.
        if (_caseSensitive || u_foldCase(have, U_FOLD_CASE_DEFAULT) != u_foldCase(wanted[i], U_FOLD_CASE_DEFAULT))
            return false;
    }
    _location = start + string->length();
    if (into)
        *into = _string->substringWithRange(NSMakeRange(start, string->length()));
    return true;
}

// A null set counts as having no members: asked for members, the run is empty and the read fails;
// asked for non-members, it takes the rest of the string.
bool NSScanner::scanRun_intoString(NSCharacterSet* set, bool members, Ref<NSString>* into) {
    NSUInteger start = skippedLocation();
    NSUInteger end = start;
    std::u16string_view characters = _string->characters();
    while (end < characters.size() && (set && set->characterIsMember(characters[end])) == members)
        ++end;
    if (end == start)
        return false;
    _location = end;
    if (into)
        *into = _string->substringWithRange(NSMakeRange(start, end - start));
    return true;
}

bool NSScanner::scanCharactersFromSet_intoString(NSCharacterSet* set, Ref<NSString>* into) {
    return scanRun_intoString(set, true, into);
}

bool NSScanner::scanUpToCharactersFromSet_intoString(NSCharacterSet* set, Ref<NSString>* into) {
    return scanRun_intoString(set, false, into);
}

bool NSScanner::scanInt(int32_t* value) {
    NSUInteger location = skippedLocation();
    std::u16string_view characters = _string->characters();
    bool negative = false;
    if (location < characters.size() && (characters[location] == u'-' || characters[location] == u'+')) {
        negative = characters[location] == u'-';
        ++location;
    }
    NSUInteger digitsStart = location;
    int64_t magnitude = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (location < characters.size() && characters[location] >= u'0' && characters[location] <= u'9') {
        // Capping at 2147483648 after each digit keeps the product within 64 bits however many
        // digits follow, while the loop still consumes them all. The cap is one above INT32_MAX so
        // that its negation is exactly INT32_MIN.
        magnitude = std::min(limit, magnitude * 10 + (characters[location] - u'0'));
        ++location;
    }
    if (location == digitsStart)
        return false;
    _location = location;
    if (value) {
        int64_t signedValue = negative ? -magnitude : magnitude;
        *value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
    }
    return true;
}
