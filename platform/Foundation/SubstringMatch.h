#pragma once
// The begins-with and contains tests of comparison predicates. The object database's SQL
// functions answer by the same rule, so a predicate selects the same objects in memory and in
// SQL:
// - with no option, or when neither text holds a character beyond ASCII, the pattern is searched
//   with ASCII letters compared without regard to case (whatever the options) and everything
//   else exactly; an empty pattern is found at the start;
// - otherwise the pattern is searched as Unicode text under the options (bit 1 case-insensitive,
//   bit 2 diacritic-insensitive) and must match at least one character.
#include <string_view>

#include "platform/Foundation/NSTypes.h"

class NSString;

template <class Unit>
bool isASCIIText(std::basic_string_view<Unit> text) {
    for (Unit unit : text) {
        if (static_cast<std::make_unsigned_t<Unit>>(unit) >= 0x80)
            return false;
    }
    return true;
}

// The first rule: a search that folds ASCII letters only, over UTF-8 bytes or UTF-16 units.
template <class Unit>
bool containsASCIICaseFolded(std::basic_string_view<Unit> text, std::basic_string_view<Unit> pattern, bool anchored) {
    auto fold = [](Unit unit) { return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit + 32) : unit; };
    if (pattern.size() > text.size())
        return false;
    size_t lastStart = anchored ? 0 : text.size() - pattern.size();
    for (size_t start = 0; start <= lastStart; ++start) {
        size_t i = 0;
        while (i < pattern.size() && fold(text[start + i]) == fold(pattern[i]))
            ++i;
        if (i == pattern.size())
            return true;
    }
    return false;
}

// The second rule alone.
bool containsUnicodeWithPredicateOptions(NSString* text, NSString* pattern, bool anchored, NSUInteger options);
// The whole rule.
bool substringMatches(NSString* text, NSString* pattern, bool anchored, NSUInteger options);
