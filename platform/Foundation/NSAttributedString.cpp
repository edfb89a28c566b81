/*
 * Keeps UTF-16 text beside a list of runs, each a length with one attribute dictionary, and an
 * index of where the runs end for binary search. Edits of stored contents go through spliceRuns,
 * which merges equal neighbours and updates the index; replaceRange also swaps the characters. The
 * run lengths must add up to the text length. A string that keeps its contents elsewhere is read
 * through its accessors and edited through its primitives instead of these fields.
 */
#include "platform/Foundation/NSAttributedString.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/RangeCheck.h"

VORN_DEFINE_CLASS(NSAttributedString, NSObject)
VORN_DEFINE_CLASS(NSMutableAttributedString, NSAttributedString)

namespace {

// Taking the copy keeps later changes to the caller's dictionary out of the runs. Null becomes an
// empty dictionary, because sameAttributes calls a method on its first argument.
Ref<NSDictionary> frozenAttributes(NSDictionary* attributes) {
    return attributes ? cast<NSDictionary>(attributes->copy()) : NSDictionary::dictionary();
}

bool sameAttributes(NSDictionary* a, NSDictionary* b) { return a == b || a->isEqualToDictionary(b); }

}  // namespace

NSAttributedString::NSAttributedString(NSString* string, NSDictionary* attributes) {
    // Empty or null text creates no run, so its attributes are dropped.
    if (string && string->length())
        replaceRange(NSMakeRange(0, 0), string->characters(), {Run{string->length(), frozenAttributes(attributes)}});
}

NSAttributedString::NSAttributedString(NSAttributedString* other) {
    if (!other)
        return;
    _characters.assign(other->characters());
    // Runs are gathered through runsInRange so that a source keeping its contents elsewhere works
    // too. That fills only _runs, hence the indexing after it.
    _runs = runsInRange(other, NSMakeRange(0, other->length()));
    indexRunsFrom(0);
}

Ref<NSString> NSAttributedString::string() const { return NSString::stringWithUTF16(std::u16string(characters())); }

// Gives the runs clipped to the range, so their lengths add up to its length. Runs of 3 and 4 with
// the range at 2 of length 3 give lengths 1 and 2.
std::vector<NSAttributedString::Run> NSAttributedString::runsInRange(const NSAttributedString* string, NSRange range) {
    std::vector<Run> runs;
    if (string->keepsContentsElsewhere()) {
        // Advances by whole runs, not by characters. The length is measured from index because the
        // first run may begin before the range.
        for (NSUInteger index = range.location; index < NSMaxRange(range);) {
            NSRange run;
            NSDictionary* attributes = string->attributesAtIndex_effectiveRange(index, &run);
            NSUInteger end = std::min(NSMaxRange(run), NSMaxRange(range));
            runs.push_back(Run{end - index, attributes});
            index = end;
        }
        return runs;
    }
    NSUInteger start = 0;
    for (const Run& run : string->_runs) {
        NSUInteger first = std::max(start, range.location);
        NSUInteger last = std::min(start + run.length, NSMaxRange(range));
        if (first < last)
            runs.push_back(Run{last - first, run.attributes});
        start += run.length;
    }
    return runs;
}

size_t NSAttributedString::runIndexAt(NSUInteger index, NSUInteger* runStart) const {
    // Finds the first end greater than index. With ends 3 and 7, index 2 is in run 0 and index 3
    // in run 1, which starts at 3. An index equal to the length finds none and raises, as does any
    // index into an empty string.
    auto end = std::upper_bound(_runEnds.begin(), _runEnds.end(), index);
    if (end == _runEnds.end())
        NSException::raise_format(NSRangeException, NS("-[%s attributesAtIndex:]: index %u out of bounds; length %u"),
                                  objectClass()->name(), index, length());
    size_t run = static_cast<size_t>(end - _runEnds.begin());
    *runStart = run > 0 ? _runEnds[run - 1] : 0;
    return run;
}

// Recomputes the ends from the given run on; those before it must still be right. Lengths 3, 4 and
// 2 give ends 3, 7 and 9.
void NSAttributedString::indexRunsFrom(size_t first) {
    _runEnds.resize(_runs.size());
    NSUInteger end = first > 0 ? _runEnds[first - 1] : 0;
    for (size_t i = first; i < _runs.size(); ++i) {
        end += _runs[i].length;
        _runEnds[i] = end;
    }
}

// The dictionary stays owned by its run, so a caller that edits the string while using it must
// hold its own reference.
NSDictionary* NSAttributedString::attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const {
    NSUInteger start = 0;
    size_t run = runIndexAt(index, &start);
    if (effectiveRange)
        *effectiveRange = NSMakeRange(start, _runs[run].length);
    return _runs[run].attributes;
}

NSDictionary* NSAttributedString::attributesAtIndex_longestEffectiveRange_inRange(NSUInteger index,
                                                                                  NSRange* effectiveRange,
                                                                                  NSRange rangeLimit) const {
    NSCheckRange(this, "attributesAtIndex:longestEffectiveRange:inRange:", rangeLimit, length());
    NSRange run;
    NSDictionary* attributes = attributesAtIndex_effectiveRange(index, &run);
    if (effectiveRange) {
        // Clips the run to the limit. An index outside the limit can leave nothing: a run of 0 to
        // 3 with a limit starting at 5 gives start 5 and end 3, and the test answers length 0
        // instead of letting the unsigned difference wrap.
        NSUInteger start = std::max(run.location, rangeLimit.location);
        NSUInteger end = std::min(NSMaxRange(run), NSMaxRange(rangeLimit));
        *effectiveRange = NSMakeRange(start, end > start ? end - start : 0);
    }
    return attributes;
}

Ref<NSAttributedString> NSAttributedString::attributedSubstringFromRange(NSRange range) const {
    NSCheckRange(this, "attributedSubstringFromRange:", range, length());
    auto substring = make<NSAttributedString>();
    // Filling an empty string through replaceRange builds its runs and their index together.
    substring->replaceRange(NSMakeRange(0, 0), characters().substr(range.location, range.length),
                            runsInRange(this, range));
    return substring;
}

// Joins a run to the last one when their attributes are equal, so lengths 3 and 4 become one run
// of 7. Dropping empty runs keeps the ends strictly rising, which the binary search needs to give
// each character one run.
void NSAttributedString::appendRun(std::vector<Run>& runs, const Run& run) {
    if (run.length == 0)
        return;
    if (!runs.empty() && sameAttributes(runs.back().attributes, run.attributes))
        runs.back().length += run.length;
    else
        runs.push_back(run);
}

void NSAttributedString::replaceRange(NSRange range, std::u16string_view text, std::vector<Run> runs) {
    // The runs go first: spliceRuns compares the range with the old length of _characters. The
    // lengths of the new runs must add up to the length of the text.
    spliceRuns(range, std::move(runs));
    _characters.replace(range.location, range.length, text);
}

// Replaces the runs under the range and leaves the characters alone. Take A of 5 and B of 5, with
// the range at 3 of length 4 replaced by C of 2. Both runs are touched, and the result is A 3, C
// 2, B 3 with ends 3, 5 and 8.
void NSAttributedString::spliceRuns(NSRange range, std::vector<Run> runs) {
    // Appending, the edit of a string being built piece by piece, touches only the runs it adds:
    // building a string stays linear in its length.
    if (range.length == 0 && range.location == _characters.size()) {
        // The last run may grow by merging with the first one added.
        size_t changed = _runs.empty() ? 0 : _runs.size() - 1;
        for (const Run& run : runs)
            appendRun(_runs, run);
        indexRunsFrom(changed);
        return;
    }
    // Only the runs the range touches are rebuilt, with the run before it and the run after it:
    // those keep a piece on each side with their attributes unchanged, so nothing outside them
    // can merge. Styling a long text run by run stays linear in its runs rather than quadratic.
    size_t first = 0;
    NSUInteger start = 0;
    // Looking up the character before the range brings in the preceding run even when the range
    // begins on a boundary, so that equal attributes can merge there. The call also sets start to
    // where that run begins.
    if (range.location > 0)
        first = runIndexAt(range.location - 1, &start);
    size_t last = _runs.size();
    // The bound is exclusive and includes the run after the range. A range reaching the end has no
    // such character, and looking it up would raise, so last stays at the number of runs.
    if (NSMaxRange(range) < _characters.size()) {
        NSUInteger afterStart = 0;
        last = runIndexAt(NSMaxRange(range), &afterStart) + 1;
    }
    std::vector<Run> result;
    auto append = [&result](const Run& run) { appendRun(result, run); };
    bool inserted = false;
    auto insert = [&] {
        for (const Run& run : runs)
            append(run);
        inserted = true;
    };
    // Each old run gives up to two pieces, one before the range and one after it, with the new
    // runs placed between them. A run that lies wholly inside the range gives none.
    for (size_t i = first; i < last; ++i) {
        const Run& run = _runs[i];
        NSUInteger end = start + run.length;
        if (start < range.location)
            append(Run{std::min(end, range.location) - start, run.attributes});
        // The flag lets the new runs in once, at the first old run that reaches the range,
        // although later runs meet the condition too.
        if (!inserted && end >= range.location)
            insert();
        if (end > NSMaxRange(range))
            append(Run{end - std::max(start, NSMaxRange(range)), run.attributes});
        start = end;
    }
    if (!inserted)
        insert();
    // The new runs take the old ones' places; only a difference in their number moves the runs
    // after them.
    size_t kept = std::min(result.size(), last - first);
    auto at = [this](size_t index) { return _runs.begin() + static_cast<std::ptrdiff_t>(index); };
    std::move(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(kept), at(first));
    // If new runs are left over, every old slot was filled, so first + kept equals last and the
    // rest goes in there. Otherwise the unused old slots are erased, which is an empty span when
    // the numbers match.
    if (result.size() > kept)
        _runs.insert(at(first + kept), std::make_move_iterator(result.begin() + static_cast<std::ptrdiff_t>(kept)),
                     std::make_move_iterator(result.end()));
    else
        _runs.erase(at(first + kept), at(last));
    // Runs before first were not touched, so their ends still hold.
    indexRunsFrom(first);
}

bool NSAttributedString::isEqualToAttributedString(NSAttributedString* other) const {
    if (!other || other->characters() != characters())
        return false;
    // Runs are compared pairwise by length and attributes. A run of 5 does not equal runs of 2 and
    // 3 with the same attributes, so the result rests on equal neighbours having been merged.
    std::vector<Run> runs = runsInRange(this, NSMakeRange(0, length()));
    std::vector<Run> otherRuns = runsInRange(other, NSMakeRange(0, other->length()));
    if (runs.size() != otherRuns.size())
        return false;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].length != otherRuns[i].length || !sameAttributes(runs[i].attributes, otherRuns[i].attributes))
            return false;
    }
    return true;
}

Ref<NSString> NSAttributedString::description() {
    auto text = NSMutableString::string();
    std::u16string_view characters = this->characters();
    NSUInteger start = 0;
    // Writes each run's text followed by its dictionary. An empty string has no runs and gives
    // empty text.
    for (const Run& run : runsInRange(this, NSMakeRange(0, length()))) {
        text->appendString(NSString::stringWithUTF16(std::u16string(characters.substr(start, run.length))));
        text->appendFormat(NS("%@"), run.attributes);
        start += run.length;
    }
    return text;
}

bool NSAttributedString::isEqual(NSObject* other) {
    auto* string = cast<NSAttributedString>(other);
    return string && isEqualToAttributedString(string);
}

// Returns the same object; the mutable subclass overrides this to make a separate string.
id NSAttributedString::copy() { return this; }

id NSAttributedString::mutableCopy() { return make<NSMutableAttributedString>(this); }

// The new text takes the attributes of the first character replaced. An insertion takes those of
// the character before it, or of the first character when made at the start. With A of 3 then B of
// 4, replacing from 3 takes B, while inserting at 3 or at 0 takes A.
void NSMutableAttributedString::replaceCharactersInRange_withString(NSRange range, NSString* string) {
    NSCheckRange(this, "replaceCharactersInRange:withString:", range, length());
    // The counted reference keeps the dictionary alive while the edit replaces the run it came
    // from.
    Ref<NSDictionary> attributes;
    if (range.length > 0)
        attributes = attributesAtIndex_effectiveRange(range.location, nullptr);
    else if (range.location > 0)
        attributes = attributesAtIndex_effectiveRange(range.location - 1, nullptr);
    else if (length() > 0)
        attributes = attributesAtIndex_effectiveRange(0, nullptr);
    else
        attributes = NSDictionary::dictionary();
    std::u16string_view text = string ? string->characters() : std::u16string_view();
    // With null or empty text the run has length 0 and is dropped, so the call only deletes.
    replaceRange(range, text, {Run{NSUIntegerFromSize(text.size()), attributes}});
}

void NSMutableAttributedString::replaceCharactersInRange_withAttributedString(NSRange range, NSAttributedString* string) {
    NSCheckRange(this, "replaceCharactersInRange:withAttributedString:", range, length());
    // Copied first, so that a string replacing part of itself reads its old text.
    std::u16string text(string ? string->characters() : std::u16string_view());
    // Collected before the edit for the same reason as the text. A null string gives no runs and
    // deletes the range.
    std::vector<Run> runs = string ? runsInRange(string, NSMakeRange(0, string->length())) : std::vector<Run>();
    if (!keepsContentsElsewhere()) {
        replaceRange(range, text, std::move(runs));
        return;
    }
    // Through the primitives, as one batch: the characters, then the attributes run by run.
    beginEditing();
    // The characters must go in first, because the ranges below refer to the new text. Inserting
    // at 5 with runs of 2 and 3 then styles 2 characters at 5 and 3 at 7.
    replaceCharactersInRange_withString(range, NSString::stringWithUTF16(text));
    NSUInteger location = range.location;
    for (const Run& run : runs) {
        setAttributes_range(run.attributes, NSMakeRange(location, run.length));
        location += run.length;
    }
    endEditing();
}

// An empty range at the end makes this an insertion, which for stored contents takes the appending
// path of spliceRuns.
void NSMutableAttributedString::appendAttributedString(NSAttributedString* string) {
    replaceCharactersInRange_withAttributedString(NSMakeRange(length(), 0), string);
}

void NSMutableAttributedString::deleteCharactersInRange(NSRange range) {
    NSCheckRange(this, "deleteCharactersInRange:", range, length());
    // Contents kept elsewhere are not in the fields replaceRange edits, so the deletion goes
    // through the primitive with an empty string.
    if (keepsContentsElsewhere())
        replaceCharactersInRange_withString(range, NSString::string());
    else
        replaceRange(range, {}, {});
}

void NSMutableAttributedString::setAttributes_range(NSDictionary* attributes, NSRange range) {
    NSCheckRange(this, "setAttributes:range:", range, length());
    // The new run is as long as the range, so the total still matches the unchanged text. Null
    // attributes leave the range with an empty dictionary.
    spliceRuns(range, {Run{range.length, frozenAttributes(attributes)}});
}

void NSMutableAttributedString::endEditing() {
    // Checked before the decrement, so the depth never drops below zero here; each call must close
    // an editing level opened earlier.
    if (_editingDepth == 0)
        NSException::raise(NSInternalInconsistencyException, NS("-[NSMutableAttributedString endEditing]: not editing"));
    --_editingDepth;
}

// Makes a separate string instead of returning itself, so later edits do not show in the copy.
id NSMutableAttributedString::copy() { return make<NSAttributedString>(this); }
