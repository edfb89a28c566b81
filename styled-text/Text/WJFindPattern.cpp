/*
 * Finds a literal pattern in a string by repeated platform searches, forwards or backwards. The
 * case and direction options go to the platform search, while whole words are checked here: a
 * match beside a letter is rejected and the search goes on in what remains of the range.
 */
#include "styled-text/Text/WJFindPattern.h"

#include <unicode/utf16.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"

VORN_DEFINE_CLASS(WJFindPattern, NSObject)

WJFindPattern::WJFindPattern(NSString* pattern, bool ignoreCase, bool wholeWord, bool backwards)
    : _pattern(pattern),
      _optionsMask((ignoreCase ? NSUInteger(NSCaseInsensitiveSearch) : 0) | (backwards ? NSUInteger(NSBackwardsSearch) : 0)),
      _wholeWord(wholeWord) {}

void WJFindPattern::setReplacementString(NSString* replacement) {
    if (replacement != _replacementString.get())
        _replacementString = replacement;
}

bool WJFindPattern::findInString_foundRange(NSString* string, NSRange* foundRange) {
    return findInRange_ofString_foundRange(NSMakeRange(0, string ? string->length() : 0), string, foundRange);
}

// The characters on both sides are read as whole code points, so that a letter outside the basic
// plane (a surrogate pair) counts as the letter it is.
bool WJFindPattern::isWholeWord(std::u16string_view text, NSRange match) const {
    NSCharacterSet* letters = NSCharacterSet::letterCharacterSet();
    const size_t length = text.size();
    if (match.location > 0) {
        size_t before = match.location;
        UChar32 character;
        // Steps back over one code point, two units for a surrogate pair; at the start of the text
        // there is nothing to read and that side passes.
        U16_PREV(text.data(), 0, before, character);
        if (letters->longCharacterIsMember(uint32_t(character)))
            return false;
    }
    if (NSMaxRange(match) < length) {
        size_t after = NSMaxRange(match);
        UChar32 character;
        U16_NEXT(text.data(), after, length, character);
        if (letters->longCharacterIsMember(uint32_t(character)))
            return false;
    }
    return true;
}

bool WJFindPattern::findInRange_ofString_foundRange(NSRange range, NSString* string, NSRange* foundRange) {
    if (!string)
        return false;
    NSRange search = range;
    for (;;) {
        const NSRange match = string->rangeOfString_options_range(_pattern, _optionsMask, search);
        // An empty match counts as nothing found, which also ends the search for an empty pattern.
        if (match.length == 0)
            return false;
        if (!_wholeWord || isWholeWord(string->characters(), match)) {
            if (foundRange)
                *foundRange = match;
            return true;
        }
        // Look again beside the rejected match, past all of it.
        if (isBackwards()) {
            // In "cat cats" the match at 4 is rejected, leaving the range 0 to 4, where "cat" at 0
            // is found.
            search = NSMakeRange(search.location, match.location - search.location);
        } else {
            const NSUInteger end = NSMaxRange(search);
            // In "concat cat" the match at 3 is rejected, and the search goes on at 6 with length
            // 4. A match is at least one unit long, so the range shrinks on every pass and the
            // loop ends.
            search = NSMakeRange(NSMaxRange(match), end - NSMaxRange(match));
        }
    }
}
