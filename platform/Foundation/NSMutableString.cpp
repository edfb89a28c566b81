/*
 * Implements the editing operations of a mutable string on top of the inherited replaceCharacters:
 * appending replaces an empty range at the end, deleting puts nothing in place of a range, and
 * setting replaces the full length. Public methods check for a null argument first and then for a
 * range outside the string, so a refused edit changes nothing. Positions and lengths count UTF-16
 * units.
 */
#include "platform/Foundation/NSMutableString.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/RangeCheck.h"

#include <vector>

VORN_DEFINE_CLASS(NSMutableString, NSString)

namespace {

// Callers dereference the argument right after this check, so they rely on the raise not
// returning.
void checkArgument(NSString* argument, const char* operation) {
    if (!argument)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("-[NSMutableString %s]: nil argument"), operation));
}

}  // namespace

Ref<NSMutableString> NSMutableString::string() { return make<NSMutableString>(); }

Ref<NSMutableString> NSMutableString::stringWithString(NSString* string) {
    return make<NSMutableString>(string ? string->characters() : std::u16string_view());
}

void NSMutableString::appendString(NSString* other) {
    checkArgument(other, "appendString:");
    replaceCharacters(length(), 0, other->characters());
}

void NSMutableString::insertString_atIndex(NSString* other, NSUInteger index) {
    checkArgument(other, "insertString:atIndex:");
    // The index is checked as an empty range, which lets it share the range check of the other
    // edits.
    NSCheckRange(this, "insertString:atIndex:", NSRange{index, 0}, length());
    replaceCharacters(index, 0, other->characters());
}

void NSMutableString::deleteCharactersInRange(NSRange range) {
    NSCheckRange(this, "deleteCharactersInRange:", range, length());
    replaceCharacters(range.location, range.length, {});
}

void NSMutableString::replaceCharactersInRange_withString(NSRange range, NSString* replacement) {
    checkArgument(replacement, "replaceCharactersInRange:withString:");
    NSCheckRange(this, "replaceCharactersInRange:withString:", range, length());
    replaceCharacters(range.location, range.length, replacement->characters());
}

void NSMutableString::setString(NSString* other) {
    checkArgument(other, "setString:");
    replaceCharacters(0, length(), other->characters());
}

NSUInteger NSMutableString::replaceOccurrencesOfString_withString_options_range(NSString* target, NSString* replacement,
                                                                                NSUInteger options, NSRange range) {
    checkArgument(target, "replaceOccurrencesOfString:withString:options:range:");
    checkArgument(replacement, "replaceOccurrencesOfString:withString:options:range:");
    NSCheckRange(this, "replaceOccurrencesOfString:withString:options:range:", range, length());
    if (target->length() == 0)
        return 0;
    // Find every match in the original text first, then replace from the end so earlier
    // ranges stay valid.
    std::vector<NSRange> matches;
    // Searching forwards whatever the caller asked for keeps the matches in ascending order, which
    // the loop below and the replacement from the end both need.
    NSUInteger searchOptions = options & ~static_cast<NSUInteger>(NSBackwardsSearch);
    NSRange remaining = range;
    // Matches do not overlap, as each search starts where the last match ended. For "aa" in
    // "aaaaa" it finds {0,2}, then {2,2}, and the single unit left at 4 holds no match; replacing
    // both with "b" gives "aaba", then "bba", and the answer is 2.
    while (remaining.length > 0) {
        NSRange found = rangeOfString_options_range(target, searchOptions, remaining);
        if (found.location == static_cast<NSUInteger>(NSNotFound))
            break;
        matches.push_back(found);
        // An anchored search matches at the start of its range. Going on would anchor again after
        // the match and replace a second occurrence next to it.
        if (options & NSAnchoredSearch)
            break;
        NSUInteger next = found.location + found.length;
        remaining = NSRange{next, NSMaxRange(range) - next};
    }
    for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        replaceCharacters(match->location, match->length, replacement->characters());
    return static_cast<NSUInteger>(matches.size());
}

// An immutable snapshot, which later edits do not change.
id NSMutableString::copy() { return make<NSString>(characters()); }
