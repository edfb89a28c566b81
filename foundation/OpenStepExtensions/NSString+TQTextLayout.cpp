// NSString(TQExtensions): splitting, indenting and wrapping, search with wrap-around, word
// ranges, and replacing matches and occurrences.
#include <algorithm>
#include <string>

#include "foundation/DataStructures/TQStringScanner.h"
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

constexpr NSUInteger kNotFound = NSUInteger(NSNotFound);
// Serves as a width so large that lines in practice stay whole, which lets plain indenting share
// the wrapping code.
constexpr NSInteger kNoWrappingWidth = 2147483647;

bool isLineEnd(unichar unit) {
    return unit == u'\n' || unit == u'\r' || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

// The lines without their ends; a final line end starts no further line.
std::vector<std::u16string_view> linesOf(std::u16string_view text) {
    // The views point into the caller's text, so that text must outlive them and stay unchanged.
    // "a\r\n\nb\n" gives "a", an empty line and "b".
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        lines.push_back(text.substr(start, end - start));
        // CR followed by LF is one line end; stepping over the CR here keeps the LF from producing
        // an extra empty line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

NSRange rangeOf(size_t start, size_t end) {
    return NSMakeRange(NSUIntegerFromSize(start), NSUIntegerFromSize(end - start));
}

}  // namespace

// Copies the text between matches and puts the replacement in place of each match: "a1b22" with a
// pattern for runs of digits and "#" gives "a#b#". A null replacement deletes the matches.
Ref<NSString> stringByReplacingAllOccurrencesOfRegularExpressionString_withString(NSString* self, NSString* pattern,
                                                                                   NSString* replacement) {
    if (!self)
        return nullptr;
    Ref<TQRegularExpression> expression = TQRegularExpression::initWithString(pattern);
    auto scanner = make<TQStringScanner>(self);
    Ref<TQRegularExpressionMatch> match = expression ? expression->matchInScanner(scanner) : nullptr;
    // No match, or a pattern that gives no expression, answers the receiver without building a new
    // string.
    if (!match)
        return self;
    std::u16string_view text = self->characters();
    auto result = NSMutableString::string();
    NSUInteger previousEnd = 0;
    int endsInARow = 0;
    for (; match; match = match->nextMatch()) {
        NSRange range = match->matchRange();
        // An expression that matches the empty text would find it again and again.
        endsInARow = NSMaxRange(range) == previousEnd ? endsInARow + 1 : 0;
        // The count rises while a match ends where the previous one did and returns to zero once a
        // match ends elsewhere. At three the loop stops, and the text after the last end is still
        // copied below. The previous end begins at 0, so an empty match at the very start counts
        // as well.
        if (endsInARow == 3)
            break;
        result->appendCharacters(text.substr(previousEnd, range.location - previousEnd));
        if (replacement)
            result->appendString(replacement);
        previousEnd = NSMaxRange(range);
    }
    result->appendCharacters(text.substr(previousEnd));
    return result;
}

// Uses the objects in order, one for each occurrence: "aXbX" with 1 and 2 in place of "X" gives
// "a1b2". Objects left over are ignored.
Ref<NSString> stringByReplacingOccurancesOfString_withObjectsFromArray(NSString* self, NSString* target,
                                                                       NSArray* objects) {
    // An empty target must be turned away, since find would report it at every position and the
    // loop would never move forward.
    if (!self || !target || target->length() == 0)
        return self;
    std::u16string_view text = self->characters();
    std::u16string_view targetUnits = target->characters();
    std::u16string replaced;
    size_t start = 0;
    NSUInteger used = 0;
    for (size_t found = text.find(targetUnits); found != std::u16string_view::npos;
         found = text.find(targetUnits, start)) {
        // The check runs only once another occurrence has been found, so a null array is
        // acceptable when the target does not occur at all.
        if (!objects || used >= objects->count())
            NSException::raise_format(NSInvalidArgumentException,
                                      NS("The string being scanned has more occurrances of the target string than the "
                                         "source array has items (scannedString = %@, targetString = %@, sourceArray = "
                                         "%@)."),
                                      self, target, objects);
        replaced.append(text.substr(start, found - start));
        // The description is what gets inserted, so the array may hold objects other than strings.
        replaced.append(objects->objectAtIndex(used++)->description()->characters());
        start = found + targetUnits.size();
    }
    replaced.append(text.substr(start));
    return make<NSString>(std::move(replaced));
}

Ref<NSString> stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NSString* self,
                                                                                   NSUInteger length,
                                                                                   NSString* separator,
                                                                                   bool fromBeginning) {
    if (length == 0)
        NSException::raise_format(NSInvalidArgumentException, NS("-[%@ %@], substringLength must be non-zero."),
                                  NS("NSString"),
                                  NS("stringBySeparatingSubstringsOfLength:withString:startingFromBeginning:"));
    // Text no longer than one group needs no separator.
    if (!self || self->length() <= length)
        return self;
    std::u16string_view text = self->characters();
    std::u16string separated;
    // Counted from the end, the short group comes first.
    size_t group = fromBeginning ? length : (text.size() % length ? text.size() % length : length);
    // Only the first group may have a special size; after it the step returns to the full length.
    // "abcdefg" in groups of 3 gives abc, def, g from the beginning and a, bcd, efg from the end.
    for (size_t start = 0; start < text.size(); start += group, group = length) {
        if (start > 0 && separator)
            separated.append(separator->characters());
        separated.append(text.substr(start, group));
    }
    return make<NSString>(std::move(separated));
}

// Splits at the separator into at most the given number of components, the last holding whatever
// remains unsplit: "a,b,c" with a maximum of 2 gives "a" and "b,c". A maximum of 0 or 1, or an
// empty separator, gives the whole text as one component.
Ref<NSArray> componentsSeparatedByString_maximum(NSString* self, NSString* separator, NSUInteger maximum) {
    if (!self)
        return nullptr;
    std::u16string_view text = self->characters();
    std::u16string_view target = separator ? separator->characters() : std::u16string_view();
    auto components = NSMutableArray::array();
    size_t start = 0;
    if (maximum >= 2 && !target.empty()) {
        // The one added to the count reserves a place for the remainder, which is appended after
        // the loop.
        for (size_t found = text.find(target); found != std::u16string_view::npos && components->count() + 1 < maximum;
             found = text.find(target, start)) {
            components->addObject(make<NSString>(std::u16string(text.substr(start, found - start))));
            start = found + target.size();
        }
    }
    components->addObject(make<NSString>(std::u16string(text.substr(start))));
    return components;
}

// A run of delimiters separates only once, so "a, b" split at comma and space gives "a" and "b".
// Delimiters at either end still produce an empty component there, and a null set leaves the text
// in one piece.
Ref<NSArray> componentsSeparatedByCharactersFromSet(NSString* self, NSCharacterSet* set) {
    if (!self)
        return nullptr;
    std::u16string_view text = self->characters();
    auto components = NSMutableArray::array();
    size_t start = 0;
    for (size_t index = 0; index < text.size();) {
        if (!set || !set->characterIsMember(text[index])) {
            ++index;
            continue;
        }
        components->addObject(make<NSString>(std::u16string(text.substr(start, index - start))));
        // The set cannot be null here, because the test above skips every unit when it is.
        while (index < text.size() && set->characterIsMember(text[index]))
            ++index;
        start = index;
    }
    components->addObject(make<NSString>(std::u16string(text.substr(start))));
    return components;
}

Ref<NSString> stringByIndenting(NSString* self, NSInteger indent) {
    return stringByIndenting_andWordWrapping_withFirstLineIndent(self, indent, kNoWrappingWidth, indent);
}

Ref<NSString> stringByWordWrapping(NSString* self, NSInteger width) {
    return stringByIndenting_andWordWrapping_withFirstLineIndent(self, 0, width, 0);
}

Ref<NSString> stringByIndenting_andWordWrapping(NSString* self, NSInteger indent, NSInteger width) {
    return stringByIndenting_andWordWrapping_withFirstLineIndent(self, indent, width, indent);
}

// Breaks each source line into pieces that fit the width less the indent, and ends every output
// line with LF, whatever line end the source used and even if its last line had none. The
// first-line indent applies to the first output line of the whole text, not of each paragraph.
Ref<NSString> stringByIndenting_andWordWrapping_withFirstLineIndent(NSString* self, NSInteger indent,
                                                                    NSInteger width, NSInteger firstLineIndent) {
    // Besides having no meaning, a width of zero or less would give the clamps below an upper
    // bound under their lower one, which std::clamp does not allow.
    if (!self || width <= 0)
        return nullptr;
    if (self->length() == 0)
        return NS("");
    // Negative indents count as none, and every line keeps room for at least one character, so
    // that each line takes something from the text.
    NSInteger laterIndent = std::clamp<NSInteger>(indent, 0, width - 1);
    NSInteger currentIndent = std::clamp<NSInteger>(firstLineIndent, 0, width - 1);
    // Computed on each call because the indent changes after the first output line. It is at least
    // 1: with width 4 and indent 10, the indent is cut to 3.
    auto room = [&] { return size_t(width - currentIndent); };
    std::u16string wrapped;
    auto emit = [&](std::u16string_view piece) {
        wrapped.append(NSString_TQExtensions::spacesOfLength(NSUInteger(currentIndent))->characters());
        wrapped.append(piece);
        wrapped += u'\n';
        // From the second output line on, the later indent holds.
        currentIndent = laterIndent;
    };
    for (std::u16string_view rest : linesOf(self->characters())) {
        while (rest.size() > room()) {
            size_t fits = room();
            // With width 10 and indent 2 there is room for 8 units. "hello big world" offers
            // "hello bi", whose last space is at 5, so "hello" is written and "big world" is
            // carried on.
            size_t space = rest.substr(0, fits).find_last_of(u" \t");
            // A stretch without a space or tab is cut at the full room, since waiting for a break
            // would overrun the width.
            if (space == std::u16string_view::npos) {
                emit(rest.substr(0, fits));
                rest.remove_prefix(fits);
            } else {
                emit(rest.substr(0, space));
                // The space or tab at the break is dropped, as the line end takes its place.
                // Removing it also shortens the rest even when the break is at position 0.
                rest.remove_prefix(space + 1);
            }
        }
        emit(rest);
    }
    return make<NSString>(std::move(wrapped));
}

// Searches from the selection towards the end, or towards the start when going backwards, and with
// wrap goes on to the other side. The selected text belongs to neither side, so a match that
// touches it is not reported.
NSRange findString_selectedRange_options_wrap(NSString* self, NSString* string, NSRange selectedRange,
                                              NSUInteger options, bool wrap) {
    if (!self || !string)
        return NSMakeRange(kNotFound, 0);
    NSUInteger length = self->length();
    // Both ends are cut to the text, so a selection left over from longer text cannot give a range
    // outside it.
    NSUInteger selectionEnd = std::min(NSMaxRange(selectedRange), length);
    NSUInteger selectionStart = std::min(selectedRange.location, selectionEnd);
    NSRange after = NSMakeRange(selectionEnd, length - selectionEnd);
    NSRange before = NSMakeRange(0, selectionStart);
    bool backwards = options & NSBackwardsSearch;
    NSRange found = self->rangeOfString_options_range(string, options, backwards ? before : after);
    // The second search covers only the side not yet seen, so the options, including the
    // direction, stay the same.
    if (found.location == kNotFound && wrap)
        found = self->rangeOfString_options_range(string, options, backwards ? after : before);
    return found;
}

// Grows outwards from the index until a delimiter or an end of the text on each side. If the index
// is itself on a delimiter, only the left side can grow: index 2 in "ab cd" gives {0, 2}.
NSRange rangeOfCharactersAtIndex_delimitedBy(NSString* self, NSUInteger index, NSCharacterSet* delimiters) {
    if (!self || !delimiters)
        return NSMakeRange(kNotFound, 0);
    std::u16string_view text = self->characters();
    // An index beyond the text counts as its end, so the last word is found from there.
    size_t at = std::min<size_t>(index, text.size());
    size_t start = at;
    while (start > 0 && !delimiters->characterIsMember(text[start - 1]))
        --start;
    size_t end = at;
    while (end < text.size() && !delimiters->characterIsMember(text[end]))
        ++end;
    return rangeOf(start, end);
}

NSRange rangeOfWordContainingCharacter(NSString* self, NSUInteger index) {
    if (!self)
        return NSMakeRange(kNotFound, 0);
    NSCharacterSet* whitespace = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    // White space counts as a word of its own: inside a gap the whole gap is returned, not the
    // word before it. The bounds test must come first, as the character is read only for a valid
    // index.
    if (index < self->length() && whitespace->characterIsMember(self->characterAtIndex(index))) {
        std::u16string_view text = self->characters();
        size_t start = index, end = index;
        while (start > 0 && whitespace->characterIsMember(text[start - 1]))
            --start;
        while (end < text.size() && whitespace->characterIsMember(text[end]))
            ++end;
        return rangeOf(start, end);
    }
    return rangeOfCharactersAtIndex_delimitedBy(self, index, whitespace);
}

// Joins the words at the first and last characters of the range into one span. In "one two three"
// the range {5, 4} touches "two" and "three" and grows to {4, 9}.
NSRange rangeOfWordsIntersectingRange(NSString* self, NSRange range) {
    if (!self || range.length == 0)
        return NSMakeRange(0, 0);
    NSRange first = rangeOfWordContainingCharacter(self, range.location);
    // The end of a range lies just past its last character, so one is subtracted. Without that, a
    // range ending right after a word would take in the following gap too. The empty range, for
    // which this would step backwards, has already been answered.
    NSRange last = rangeOfWordContainingCharacter(self, NSMaxRange(range) - 1);
    return NSMakeRange(first.location, NSMaxRange(last) - first.location);
}
