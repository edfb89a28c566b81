/*
 * Decides whether a pattern occurs in a text, choosing between the ASCII-folding search and
 * NSString's Unicode search and translating the predicate's option bits for the latter.
 */
#include "platform/Foundation/SubstringMatch.h"

#include "platform/Foundation/NSString.h"

bool containsUnicodeWithPredicateOptions(NSString* text, NSString* pattern, bool anchored, NSUInteger options) {
    NSUInteger searchOptions = 0;
    // Without NSBackwardsSearch, anchoring ties the match to the start of the text.
    if (anchored)
        searchOptions |= NSAnchoredSearch;
    if (options & 1)
        searchOptions |= NSCaseInsensitiveSearch;
    if (options & 2)
        searchOptions |= NSDiacriticInsensitiveSearch;
    NSRange found = text->rangeOfString_options(pattern, searchOptions);
    // Requiring a length keeps an empty match from counting as found.
    return found.location != static_cast<NSUInteger>(NSNotFound) && found.length > 0;
}

bool substringMatches(NSString* text, NSString* pattern, bool anchored, NSUInteger options) {
    if (options == 0 || (isASCIIText(text->characters()) && isASCIIText(pattern->characters())))
        return containsASCIICaseFolded(text->characters(), pattern->characters(), anchored);
    return containsUnicodeWithPredicateOptions(text, pattern, anchored, options);
}
