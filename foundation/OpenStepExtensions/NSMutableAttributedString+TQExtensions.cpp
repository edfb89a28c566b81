/*
 * Rewrites attributed text in place, mostly through one loop that walks a range by attribute run
 * or by match, asks a mutator function about each piece and splices in its answer. String
 * replacement is that loop with a mutator that gives the same text each time. Setting an attribute
 * takes another path: it gathers the new attributes of each run first and applies them afterwards.
 * Both paths keep beginEditing and endEditing paired around their changes.
 */
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"

#include <algorithm>
#include <vector>

#include "platform/Foundation/RangeCheck.h"
#include "platform/Foundation/StringSearch.h"

namespace {

// Ranges that do not overlap give length 0 instead of a wrapped unsigned difference: {0, 2} and
// {5, 1} give start 5 and end 2, hence {5, 0}.
NSRange intersection(NSRange a, NSRange b) {
    NSUInteger start = std::max(a.location, b.location);
    NSUInteger end = std::min(NSMaxRange(a), NSMaxRange(b));
    return NSMakeRange(start, end > start ? end - start : 0);
}

// A mutator that ignores the position and attributes; its context is the replacement text itself.
Ref<NSAttributedString> sameReplacement(NSMutableAttributedString*, NSDictionary*, NSRange, NSRange, bool*,
                                        void* replacement) {
    return static_cast<NSAttributedString*>(replacement);
}

}  // namespace

void appendString_attributes(NSMutableAttributedString* self, NSString* string, NSDictionary* attributes) {
    if (self)
        self->appendAttributedString(make<NSAttributedString>(string, attributes));
}

void appendString(NSMutableAttributedString* self, NSString* string) {
    if (!self)
        return;
    // The length test keeps length() - 1 from wrapping around on empty text.
    NSDictionary* attributes = self->length() ? self->attributesAtIndex_effectiveRange(self->length() - 1, nullptr)
                                              : nullptr;
    appendString_attributes(self, string, attributes);
}

bool mutateRanges_inRange_matchingString_context(NSMutableAttributedString* self,
                                                 TQMutableAttributedStringMutator mutator, NSRange range,
                                                 NSString* matchString, void* context) {
    if (!self)
        return false;
    NSCheckRange(self, "mutateRanges:inRange:matchingString:context:", range, self->length());
    bool editingBegun = false;
    NSUInteger position = range.location;
    NSUInteger end = NSMaxRange(range);
    while (position < end) {
        NSRange match{static_cast<NSUInteger>(NSNotFound), 0};
        if (matchString) {
            // Searching only the part between position and end keeps matches inside the range. The
            // result is relative to that part, so position is added back: a hit at 2 with position
            // 3 means 5.
            match = searchUTF16(self->characters().substr(position, end - position), matchString->characters(), 0);
            if (match.location == static_cast<NSUInteger>(NSNotFound))
                break;
            match.location += position;
            position = match.location;
        }
        NSRange run;
        NSDictionary* attributes = self->attributesAtIndex_effectiveRange(position, &run);
        run = intersection(run, NSMakeRange(position, end - position));
        NSRange replaceRange = run;
        if (matchString) {
            // The whole match is replaced even when it spans several runs, while run covers only
            // the part that shares the attributes of its first character.
            replaceRange = match;
            run = intersection(run, match);
        }
        Ref<NSAttributedString> replacement = mutator(self, attributes, replaceRange, run, &editingBegun, context);
        // This skips the piece when the mutator declines it; after a replacement, position is set
        // again below.
        position = NSMaxRange(replaceRange);
        if (!replacement)
            continue;
        // The mutator receives the address of this flag, so if it begins editing itself and sets
        // the flag, no second batch is opened here.
        if (!editingBegun) {
            self->beginEditing();
            editingBegun = true;
        }
        // Position moves past the new text, so a replacement containing the target is not matched
        // again. If two units at 2 become three in a text of length 6, position is 5 and an end of
        // 6 becomes 7.
        NSUInteger lengthBefore = self->length();
        self->replaceCharactersInRange_withAttributedString(replaceRange, replacement);
        position = replaceRange.location + replacement->length();
        // The text may have grown or shrunk; the end of the range follows it.
        end = end + self->length() - lengthBefore;
    }
    if (editingBegun)
        self->endEditing();
    return editingBegun;
}

bool mutateRanges_matchingString_context(NSMutableAttributedString* self, TQMutableAttributedStringMutator mutator,
                                         NSString* matchString, void* context) {
    if (!self)
        return false;
    return mutateRanges_inRange_matchingString_context(self, mutator, NSMakeRange(0, self->length()), matchString,
                                                       context);
}

void setAttribute_value_inRange(NSMutableAttributedString* self, NSString* name, NSObject* value, NSRange range) {
    if (!self || !name)
        return;
    // A range reaching past the text is cut to its length; one that starts at or after the end
    // changes no attributes.
    const NSUInteger end = std::min(NSMaxRange(range), self->length());
    // Each run's new attributes are worked out before any is set, since setting merges runs.
    std::vector<std::pair<NSRange, Ref<NSMutableDictionary>>> changes;
    for (NSUInteger at = range.location; at < end;) {
        NSRange run{};
        NSDictionary* attributes = self->attributesAtIndex_effectiveRange(at, &run);
        Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(attributes);
        if (value)
            changed->setObject_forKey(value, name);
        else
            changed->removeObjectForKey(name);
        // The part starts at the current position, not at the run's start, so text before the
        // range is untouched. For a run {0, 5} and a range {2, 6}, the first part is {2, 3} and
        // the next pass starts at 5.
        const NSUInteger runEnd = std::min(NSMaxRange(run), end);
        changes.emplace_back(NSMakeRange(at, runEnd - at), changed);
        at = runEnd;
    }
    self->beginEditing();
    // Setting attributes does not change the length, so the ranges gathered above still fit.
    for (const auto& [part, attributes] : changes)
        self->setAttributes_range(attributes.get(), part);
    self->endEditing();
}

bool replaceString_withString_inRange(NSMutableAttributedString* self, NSString* target, NSString* replacement,
                                      NSRange range) {
    // The local reference keeps the text alive during the walk, because the context carries only a
    // bare pointer.
    auto plain = make<NSAttributedString>(replacement);
    return mutateRanges_inRange_matchingString_context(self, sameReplacement, range, target, plain.get());
}
