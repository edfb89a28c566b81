// The editable frame's side of the text-input protocol that changes no text: positions, moves in
// storage and layout directions, line ranges, geometry, hit testing, styling and traits. Geometry
// is worked out in the layout snapshot's indexes and handed out in the text's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTLine.h"
#include "platform/CoreText/CTRun.h"
#include "platform/Foundation/NSLog.h"
#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/UIFont.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/EditableFrame/YJITextInputStringTokenizer.h"
#include "ui-library/TextLayout/YJIRangeRects.h"

namespace {

// A half-open span: start is the first index in the run and end is one past its last, so a run of
// three characters at 6 is 6 to 9.
struct RunSpan {
    NSUInteger start, end;  // snapshot indexes
    bool rightToLeft;
};

// The line's glyph runs that hold characters, in visual order.
std::vector<RunSpan> runsOf(CTLine* line) {
    std::vector<RunSpan> runs;
    NSArray* glyphRuns = CTLineGetGlyphRuns(line);
    for (NSUInteger i = 0; glyphRuns && i < glyphRuns->count(); ++i) {
        auto* run = cast<CTRun>(glyphRuns->objectAtIndex(i));
        const CFRange range = CTRunGetStringRange(run);
        // Empty runs are dropped because the callers take a run's last character from its end,
        // which for an empty run would lie outside it.
        if (range.length > 0)
            runs.push_back({NSUInteger(range.location), NSUInteger(range.location + range.length),
                            bool(CTRunGetStatus(run) & kCTRunStatusRightToLeft)});
    }
    return runs;
}

}  // namespace

// The table is indexed by the direction's own value, so its order has to match the numbering of
// the storage directions followed by the layout directions. A value outside 0 to 5 is shown as its
// number, such as "<9>".
Ref<NSString> YJIEditableFrame::nameOfDirection(UITextDirection direction) {
    static const char* const names[] = {"Forward", "Backward", "Right", "Left", "Up", "Down"};
    if (direction >= 0 && direction < 6)
        return NSString::stringWithUTF8String(names[direction]);
    return NSString::stringWithFormat(NS("<%d>"), int(direction));
}

// MARK: Positions and ranges

Ref<YJEFTextPosition> YJIEditableFrame::ownPosition(UITextPosition* position) const {
    // The frame's own class is handed back as the same object, which keeps its affinity and
    // generation. The position must not be null here; callers test for that first.
    if (auto* own = cast<YJEFTextPosition>(position))
        return own;
    // The keyboard's own moves hand in plain offsets.
    return newPosition(NSUInteger(std::max<NSInteger>(position->offset(), 0)));
}

Ref<YJEFTextPosition> YJIEditableFrame::beginningOfDocument() { return newPosition(0); }

Ref<YJEFTextPosition> YJIEditableFrame::endOfDocument() { return newPosition(length()); }

Ref<YJEFTextRange> YJIEditableFrame::textRangeFromPosition_toPosition(YJEFTextPosition* from, YJEFTextPosition* to) {
    // A missing end gives an empty range at 0 rather than null, so the result can be used without
    // a test.
    if (!from || !to)
        return newRange(NSMakeRange(0, 0));
    return YJEFTextRange::initWithStart_end(from, to);
}

// The sign carries the direction: a negative offset moves backward, and the result is null when
// that would pass the start of the text.
Ref<UITextPosition> YJIEditableFrame::positionFromPosition_offset(UITextPosition* position, NSInteger offset) {
    return positionFromPosition_inDirection_offset(position, UITextStorageDirectionForward, offset);
}

NSComparisonResult YJIEditableFrame::comparePosition_toPosition(YJEFTextPosition* a, YJEFTextPosition* b) const {
    // If either position is missing, the two count as equal.
    return a && b ? a->compare(b) : NSOrderedSame;
}

NSInteger YJIEditableFrame::offsetFromPosition_toPosition(YJEFTextPosition* from, YJEFTextPosition* to) const {
    // Both indexes are made signed before subtracting, so going from 7 to 4 gives -3 instead of
    // wrapping round.
    return from && to ? NSInteger(to->index()) - NSInteger(from->index()) : 0;
}

NSRange YJIEditableFrame::characterRangeForTextRange(UITextRange* range) const {
    // Only the frame's own range class carries indexes it can read; a range of another class
    // counts as empty at 0.
    auto* textRange = cast<YJEFTextRange>(range);
    return textRange ? textRange->range() : NSMakeRange(0, 0);
}

UITextInputStringTokenizer* YJIEditableFrame::tokenizer() {
    // Made on first use and kept by the frame, which owns it; callers get a plain pointer.
    if (!_tokenizer)
        _tokenizer = YJITextInputStringTokenizer::initWithTextInput(this);
    return _tokenizer.get();
}

int32_t YJIEditableFrame::selectionAffinity() const {
    // Affinity matters only for a caret. With a stretch of text selected, or with no selection,
    // the answer is 0, the forward direction.
    return _selection && _selection->isEmpty() ? _selection->start()->affinity() : 0;
}

// MARK: Moves

Ref<UITextPosition> YJIEditableFrame::positionFromPosition_inDirection_offset(UITextPosition* position,
                                                                              UITextDirection direction,
                                                                              NSInteger offset) {
    if (!position)
        return nullptr;
    // ownPosition may have made a new object, so this reference keeps it alive while the plain
    // pointer below is in use.
    Ref<YJEFTextPosition> held = ownPosition(position);
    YJEFTextPosition* from = held.get();
    // Passed to the helpers so that the moved position carries the same generation as the one it
    // started from.
    const uint32_t generation = from->generation();
    if (offset == 0)
        return from;
    // Moves in storage order only do arithmetic on indexes and work without a layout. The layout
    // directions need lines and runs, so they give null when no layout can be made.
    const bool storageDirection = direction == UITextStorageDirectionForward || direction == UITextStorageDirectionBackward;
    if (!storageDirection && !ensureLayout())
        return nullptr;
    switch (direction) {
    case UITextStorageDirectionForward:
    case UITextStorageDirectionBackward:
        // Backward, up and left are turned into negative offsets, so each helper handles both ways
        // along its axis: backward by 2 becomes forward by -2.
        return forwardPosition(from, direction == UITextStorageDirectionBackward ? -offset : offset, generation);
    case UITextLayoutDirectionUp:
    case UITextLayoutDirectionDown:
        return verticalPosition(from, direction == UITextLayoutDirectionUp ? -offset : offset, generation);
    case UITextLayoutDirectionRight:
    case UITextLayoutDirectionLeft:
        return visualPosition(from, direction == UITextLayoutDirectionLeft ? -offset : offset, generation);
    default:
        // An unknown direction is logged and leaves the position where it was, unlike a failed
        // move, which gives null.
        NSLog(NS("Unimplemented movement direction %@"), nameOfDirection(direction).get());
        return from;
    }
}

Ref<YJEFTextPosition> YJIEditableFrame::forwardPosition(const YJEFTextPosition* position, NSInteger offset,
                                                        uint32_t generation) {
    // The sum is made in a signed 64-bit type so that it can fall below zero: index 2 moved by -5
    // is -3, which gives null.
    const long long target = static_cast<long long>(clippedIndex(position)) + offset;
    if (target < 0)
        return nullptr;
    // The two ends differ: a move past the end stops at the end of the text, while one past the
    // start has no result.
    Ref<YJEFTextPosition> moved = YJEFTextPosition::initWithIndex(uint32_t(std::min<long long>(target, length())));
    moved->setGeneration(generation);
    return moved;
}

Ref<YJEFTextPosition> YJIEditableFrame::verticalPosition(const YJEFTextPosition* position, NSInteger offset,
                                                         uint32_t generation) {
    // Lines and carets are measured in the snapshot's indexes, so the text index is converted here
    // and the hit is converted back at the end.
    const NSUInteger index = _indexMap.displayIndex(clippedIndex(position));
    NSArray* frameLines = lines();
    const YJILineLookup found =
        YJIFindLineContainingIndex(frameLines, index, position->affinity() == UITextStorageDirectionBackward);
    if (found.lineIndex < 0)
        return nullptr;
    const long long target = static_cast<long long>(found.lineIndex) + offset;
    if (target < 0 || target >= static_cast<long long>(frameLines->count()))
        return nullptr;
    // The caret's x in the frame's coordinates: the line's own origin plus the distance along the
    // line. It is worked out afresh from the position on each call; no column is remembered
    // between moves.
    const CGFloat caretX =
        lineOrigin(NSUInteger(found.lineIndex)).x + CTLineGetOffsetForStringIndex(found.line, CFIndex(found.index), nullptr);
    // Only the target line is tested, so a move of two lines takes its x straight from the
    // starting line, whatever the length of the line between. Using the target's baseline as the
    // point's y leaves x alone to decide.
    const CGPoint targetOrigin = lineOrigin(NSUInteger(target));
    bool beyond = false;
    const CFIndex hit = _characterIndexOfPoint_inLine_lineOrigin_stringRange_lookingForTappedGlyph_outWasBeyondLineBounds(
        CGPointMake(caretX, targetOrigin.y), cast<CTLine>(frameLines->objectAtIndex(NSUInteger(target))), targetOrigin,
        NSMakeRange(0, _immutableContent->length() - 1), false, &beyond);
    // A negative hit is raised to 0 before it becomes unsigned, and the result is held to the
    // text's length because the snapshot can reach further than the text.
    const NSUInteger textIndex = std::min<NSUInteger>(_indexMap.textIndex(NSUInteger(std::max<CFIndex>(hit, 0))), length());
    Ref<YJEFTextPosition> moved = YJEFTextPosition::initWithIndex(uint32_t(textIndex));
    moved->setGeneration(generation);
    // A hit past the end of the line is marked backward, and a later vertical move hands that mark
    // to its line lookup. Without it, the end of a wrapped line could not be told from the start
    // of the next, which has the same index.
    moved->setAffinity(beyond ? UITextStorageDirectionBackward : UITextStorageDirectionForward);
    return moved;
}

// Walks character by character through the line's runs as they stand on screen, so a move can jump
// in the text where the writing direction changes. It stays within one line; only a walk that gets
// nowhere falls back on storage order.
Ref<YJEFTextPosition> YJIEditableFrame::visualPosition(const YJEFTextPosition* position, NSInteger offset,
                                                       uint32_t generation) {
    const bool left = offset < 0;
    const NSUInteger index = _indexMap.displayIndex(clippedIndex(position));
    const YJILineLookup found = YJIFindLineContainingIndex(lines(), index, left);
    if (found.lineIndex < 0)
        return nullptr;
    std::u16string_view shown = _immutableContent->characters();
    const std::vector<RunSpan> runs = runsOf(found.line);
    // The current character, as a span of snapshot indexes.
    NSUInteger charStart = vorn_uikit::characterBoundaryAtOrBefore(shown, index);
    // From here on, charStart and charEnd enclose one whole character, so each step moves by
    // characters and not by UTF-16 units.
    NSUInteger charEnd = vorn_uikit::nextBoundary(shown, charStart);
    const NSUInteger startIndex = charStart;
    const auto holdsCharacter = [&](const RunSpan& run) { return run.start < charEnd && charStart < run.end; };
    // If no run holds the character, this is runs.size(): the loop is skipped and the fallback
    // below answers.
    size_t runIndex = std::find_if(runs.begin(), runs.end(), holdsCharacter) - runs.begin();
    for (NSInteger step = 0; step < std::abs(offset) && runIndex < runs.size(); ++step) {
        const RunSpan& run = runs[runIndex];
        // Logically onward within the run: moving right in a left-to-right run, left in a right-to-left one.
        const bool onward = left == run.rightToLeft;
        const NSUInteger nextStart = onward ? charEnd : vorn_uikit::previousBoundary(shown, charStart);
        // In a left-to-right run 0 to 5, moving right from character 3 gives 4, still inside. From
        // 4 the next start is 5, the run's end, so the walk has to go on to the neighbouring run.
        if (onward ? nextStart < run.end : charStart > run.start) {
            charStart = nextStart;
            charEnd = vorn_uikit::nextBoundary(shown, charStart);
            continue;
        }
        // Into the visually adjacent run, skipping runs wholly inside the current character.
        size_t next = runIndex;
        do
            next = left ? next - 1 : next + 1;
        while (next < runs.size() && runs[next].start >= charStart && runs[next].end <= charEnd);
        // Stepping left from run 0 wraps the unsigned index to its largest value, so this one test
        // catches both ends of the line.
        if (next >= runs.size())
            break;
        runIndex = next;
        const RunSpan& entered = runs[next];
        // From the left a left-to-right run is entered at its first character, from the right at its last.
        const bool atFirst = left == entered.rightToLeft;
        // The end is exclusive, so the last character is one boundary before it: a right-to-left
        // run 6 to 9 entered from the left is entered at 8, if its characters are single units.
        const NSUInteger landing = atFirst ? entered.start : vorn_uikit::previousBoundary(shown, entered.end);
        // A character can be split over two runs. Landing in the same character is no move, so the
        // step is given back and the walk goes on from the entered run.
        if (landing >= charEnd || landing < charStart) {
            charStart = landing;
            charEnd = vorn_uikit::nextBoundary(shown, charStart);
        } else {
            --step;  // search the entered run as within a run
        }
    }
    // Nothing moved, as at the edge of the line. Storage order then takes over, which is how a
    // move right from the last character of a left-to-right line gets to the next line. A longer
    // move that made some steps stops at the last character it reached.
    if (charStart == startIndex)
        return forwardPosition(position, offset, generation);
    // The caret goes to the side of the character the move came to: after it moving onward in
    // logical order, before it otherwise.
    const NSUInteger textIndex = std::min<NSUInteger>(_indexMap.textIndex(charStart), length());
    Ref<YJEFTextPosition> moved = YJEFTextPosition::initWithIndex(uint32_t(textIndex));
    moved->setGeneration(generation);
    return moved;
}

Ref<YJEFTextPosition> YJIEditableFrame::positionWithinRange_farthestInDirection(YJEFTextRange* range,
                                                                                UITextDirection direction) {
    // The storage directions are answered by the range's own ends, with no need of a layout.
    if (direction == UITextStorageDirectionBackward)
        return range ? Ref<YJEFTextPosition>(range->start()) : nullptr;
    if (direction == UITextStorageDirectionForward)
        return range ? Ref<YJEFTextPosition>(range->end()) : nullptr;
    if (!range || !ensureLayout())
        return nullptr;
    const NSRange shown = _indexMap.displayRange(clippedRange(range->range()));
    const NSRange lineRange = YJILineRangeForStringRange(_drawnFrame.get(), shown);
    if (lineRange.length == 0)
        return nullptr;
    // Up and down have no answer here: they are logged and give null.
    if (direction != UITextLayoutDirectionRight && direction != UITextLayoutDirectionLeft) {
        NSLog(NS("Unimplemented movement direction %@"), nameOfDirection(direction).get());
        return nullptr;
    }
    const bool right = direction == UITextLayoutDirectionRight;
    // The index of the snapshot's last character, which is where a caret after all the text
    // stands.
    const NSUInteger textEnd = _immutableContent->length() - 1;
    bool found = false;
    NSUInteger best = 0;
    CGFloat bestX = 0;
    for (NSUInteger l = lineRange.location; l < NSMaxRange(lineRange); ++l) {
        auto* line = cast<CTLine>(lines()->objectAtIndex(l));
        const CGFloat originX = lineOrigin(l).x;
        for (const RunSpan& run : runsOf(line)) {
            const bool overlaps = run.start < NSMaxRange(shown) && shown.location < run.end;
            // Lets in the run made of that last character alone. For an empty range at the very
            // end, say 10+0 with textEnd 10, the overlap test asks whether 10 is less than 10 and
            // fails, though this run is the one that holds the caret.
            const bool endRun = run.start == textEnd && run.end == textEnd + 1;
            if (!overlaps && !endRun)
                continue;
            // The rightmost character is the last of a left-to-right run but the first of a
            // right-to-left one, and the other way round for the leftmost.
            const bool first = right == run.rightToLeft;
            NSUInteger candidate = first ? run.start : run.end - 1;
            if (candidate < shown.location || candidate >= NSMaxRange(shown)) {
                candidate = run.start < shown.location ? shown.location : NSMaxRange(shown) - (shown.length ? 1 : 0);
                // A candidate that falls outside this run cannot be measured as part of it, so the
                // run is passed over.
                if (candidate < run.start || candidate >= run.end)
                    continue;
            }
            const CGFloat x = originX + CTLineGetOffsetForStringIndex(line, CFIndex(candidate), nullptr);
            // Candidates from all the lines of the range are compared by x alone. The first is
            // taken whatever its x, so the initial bestX is never compared. On equal x, the
            // earlier one stays when looking right and the later one wins when looking left.
            if (!found || (right ? x > bestX : x <= bestX)) {
                found = true;
                best = candidate;
                bestX = x;
            }
        }
    }
    if (!found)
        return nullptr;
    const NSUInteger textIndex = _indexMap.textIndex(best);
    // Handing back the range's own start object keeps its affinity and generation.
    if (textIndex == range->start()->index())
        return range->start();
    return newPosition(std::min<NSUInteger>(textIndex, length()));
}

Ref<YJEFTextRange> YJIEditableFrame::rangeOfLineContainingPosition(UITextPosition* position) {
    if (!position || !ensureLayout())
        return nullptr;
    const NSUInteger index = _indexMap.displayIndex(clippedIndex(ownPosition(position).get()));
    NSArray* frameLines = lines();
    // The lines are in string order: a binary search for the one whose range holds the index.
    NSUInteger low = 0, high = frameLines->count();
    while (low < high) {
        const NSUInteger middle = (low + high) / 2;
        const CFRange range = CTLineGetStringRange(cast<CTLine>(frameLines->objectAtIndex(middle)));
        if (index < NSUInteger(range.location))
            high = middle;
        else if (index >= NSUInteger(range.location + range.length))
            low = middle + 1;
        else {
            // Converted back to text indexes and clipped, as the last line may take in snapshot
            // characters beyond the text.
            const NSRange text = _indexMap.textRange(NSMakeRange(NSUInteger(range.location), NSUInteger(range.length)));
            return newRange(clippedRange(text));
        }
    }
    return nullptr;
}

void YJIEditableFrame::_moveInDirection(UITextDirection direction) {
    if (!_selection)
        return;
    Ref<UITextPosition> target;
    if (_selection->isEmpty()) {
        target = positionFromPosition_inDirection_offset(_selection->start(), direction, 1);
    } else {
        // A selected stretch collapses to one of its ends instead of moving from it: with 6 to 10
        // selected, left gives 6 and right gives 10. Up and down do the same and do not change
        // line.
        const bool toStart = direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft ||
                             direction == UITextLayoutDirectionUp;
        target = toStart ? _selection->start() : _selection->end();
    }
    auto* position = cast<YJEFTextPosition>(target.get());
    // The target is settled before anything is changed, so a move that leads nowhere leaves both
    // the selection and the marked text alone.
    if (!position)
        return;
    unmarkText();
    _setSolidCaret(0);
    // The same position at both ends makes a caret, and the delegate is told.
    _setSelectedTextRange_notifyDelegate(YJEFTextRange::initWithStart_end(position, position).get(), true);
}

// MARK: Geometry

CGRect YJIEditableFrame::firstRectForRange(UITextRange* range) {
    if (!ensureLayout())
        return CGRectNull;
    const NSRange shown = _indexMap.displayRange(clippedRange(characterRangeForTextRange(range)));
    const CGRect first = YJIFirstRectForRangeInFrame(_drawnFrame.get(), shown.location, shown.length);
    // A null rectangle is returned untouched, so callers can still recognise it with CGRectIsNull.
    if (CGRectIsNull(first))
        return first;
    // The layout origin is added before the change to view coordinates. CGRectIntegral then grows
    // the rectangle to whole units: x from 10.3 to 20.6 becomes 10 to 21.
    return CGRectIntegral(rectangleToView(CGRectOffset(first, _layoutOrigin.x, _layoutOrigin.y)));
}

CGRect YJIEditableFrame::caretRectForPosition(UITextPosition* position) {
    if (!position || !ensureLayout())
        return CGRectNull;
    Ref<YJEFTextPosition> at = ownPosition(position);
    const CGRect caret = _caretRectForPosition_affinity_bloomScale(at.get(), at->affinity(), 0);
    return CGRectIsNull(caret) ? caret : rectangleToView(caret);
}

Ref<NSArray> YJIEditableFrame::selectionRectsForRange(UITextRange*) { return make<NSArray>(); }

// MARK: Hit testing

Ref<UITextPosition> YJIEditableFrame::closestPositionToPoint(CGPoint point) {
    return closestPositionToPoint_withinRange(point, nullptr);
}

Ref<YJEFTextPosition> YJIEditableFrame::closestPositionToPoint_withinRange(CGPoint point, YJEFTextRange* range) {
    return _closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(point, range, false, nullptr);
}

Ref<YJEFTextPosition> YJIEditableFrame::_closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(
    CGPoint point, YJEFTextRange* range, bool lookingForTappedGlyph, bool* wasBeyondLineBounds) {
    if (!ensureLayout())
        return nullptr;
    // With no range the whole text is the limit. Either way it is held in snapshot indexes, like
    // the line ranges it is compared with.
    const NSRange limit =
        _indexMap.displayRange(range ? clippedRange(range->range()) : NSMakeRange(0, length()));
    NSArray* frameLines = lines();
    const NSRange considered = range ? YJILineRangeForStringRange(_drawnFrame.get(), limit)
                                     : NSMakeRange(0, frameLines->count());
    if (considered.length == 0)
        return nullptr;
    // The reverse of the path rectangles take: out of view coordinates first, then the layout
    // origin is taken off, so that the point can be compared with line origins.
    CGPoint p = convertPointFromRenderingSpace(point);
    p.x -= _layoutOrigin.x;
    p.y -= _layoutOrigin.y;
    std::vector<CGPoint> origins(considered.length);
    // Origins are fetched for the considered lines only, so origins[i] belongs to line
    // considered.location + i.
    CTFrameGetLineOrigins(_drawnFrame.get(), CFRangeMake(CFIndex(considered.location), CFIndex(considered.length)),
                          origins.data());
    // These values stand if no line takes the point: the end of the limit, reported as beyond the
    // line.
    NSUInteger index = NSMaxRange(limit);
    bool beyond = true;
    // The first line from the top whose baseline is at or below the point; below the last
    // baseline the point is past the end.
    for (NSUInteger i = 0; i < considered.length; ++i) {
        // Here y grows upward. With baselines at 270, 240 and 210, a point at 250 passes over the
        // first line and takes the second.
        if (origins[i].y > p.y)
            continue;
        auto* line = cast<CTLine>(frameLines->objectAtIndex(considered.location + i));
        index = NSUInteger(
            _characterIndexOfPoint_inLine_lineOrigin_stringRange_lookingForTappedGlyph_outWasBeyondLineBounds(
                p, line, origins[i], limit, lookingForTappedGlyph, &beyond));
        break;
    }
    if (wasBeyondLineBounds)
        *wasBeyondLineBounds = beyond;
    return newPosition(std::min<NSUInteger>(_indexMap.textIndex(index), length()));
}

CFIndex YJIEditableFrame::_characterIndexOfPoint_inLine_lineOrigin_stringRange_lookingForTappedGlyph_outWasBeyondLineBounds(
    CGPoint point, CTLine* line, CGPoint lineOrigin, NSRange stringRange, bool lookingForTappedGlyph,
    bool* wasBeyondLineBounds) {
    const NSUInteger loc = stringRange.location, len = stringRange.length;
    // Both ends are allowed, since a caret may stand after the last character of the range.
    const auto inLimit = [&](NSUInteger index) { return index >= loc && index <= loc + len; };
    CGFloat ascent = 0, descent = 0;
    const double width = CTLineGetTypographicBounds(line, &ascent, &descent, nullptr);
    // A point above or below the glyphs is pulled to the line's own height, so only its x can put
    // it outside the line.
    const CGFloat dy = std::clamp<CGFloat>(point.y - lineOrigin.y, -descent, ascent);
    const CGFloat dx = point.x - lineOrigin.x;
    const CFRange lineRange = CTLineGetStringRange(line);
    const NSUInteger first = NSUInteger(lineRange.location);
    const NSUInteger lineEnd = NSUInteger(lineRange.location + lineRange.length);
    NSUInteger index;
    bool beyond;
    // Left of the line the caret goes to its first index. This counts as beyond only when a glyph
    // is wanted, because no glyph was touched, while for a caret it is an ordinary place.
    if (dx <= 0 && inLimit(first)) {
        index = first;
        beyond = lookingForTappedGlyph;
    } else if (dx >= width && inLimit(lineEnd)) {
        index = lineEnd;
        beyond = true;
    } else {
        CFIndex hit = CTLineGetStringIndexForPosition(line, CGPointMake(dx, dy));
        // Core Text answers with a negative index when it finds none; the line's first index takes
        // its place before the value becomes unsigned.
        if (hit < 0)
            hit = CFIndex(first);
        index = NSUInteger(hit);
        // Core Text gives the nearer caret gap, which for the right half of a glyph is the one
        // after it. If character 4 spans x 40 to 50, a point at 47 gives 5; since 47 lies between
        // the two offsets, the index goes back to 4. Asking for an index above loc also keeps
        // index - 1 from passing zero.
        if (lookingForTappedGlyph && index > loc) {
            const CGFloat before = CTLineGetOffsetForStringIndex(line, CFIndex(index - 1), nullptr);
            const CGFloat at = CTLineGetOffsetForStringIndex(line, CFIndex(index), nullptr);
            if (dx >= before && dx < at)
                --index;
        }
        beyond = false;
        // A hit outside the allowed range is moved to its nearer end and reported as beyond.
        if (index < loc) {
            index = loc;
            beyond = true;
        } else if (index > loc + len) {
            index = loc + len;
            beyond = true;
        }
    }
    const std::u16string_view shown = _immutableContent ? _immutableContent->characters() : std::u16string_view();
    // A caret past the end of a line that closes with a newline goes before the newline, or it
    // would show on the next line. For "alpha beta" and a newline, the line ends at 11 and the
    // caret goes to 10. The bounds tests must come before the character is read.
    if (!lookingForTappedGlyph && beyond && index > 0 && index <= shown.size() && shown[index - 1] == u'\n')
        --index;
    if (wasBeyondLineBounds)
        *wasBeyondLineBounds = beyond;
    return CFIndex(index);
}

Ref<YJEFTextRange> YJIEditableFrame::characterRangeAtPoint(CGPoint point) {
    // The character under the point, not the one after the nearer caret gap.
    Ref<YJEFTextPosition> position =
        _closestPositionToPoint_withinRange_lookingForTappedGlyph_wasBeyondLineBounds(point, nullptr, true, nullptr);
    // A point past the end of the text touches no character, so there is no range to give.
    if (!position || position->index() >= length())
        return nullptr;
    // Widened to whole characters, so the range can be longer than one UTF-16 unit.
    const vorn_uikit::TextSpan span =
        vorn_uikit::wholeCharacters(textStorage()->characters(), position->index(), position->index() + 1);
    return newRange(NSMakeRange(span.start, span.end - span.start));
}

// MARK: Styling

Ref<NSDictionary> YJIEditableFrame::textStylingAtPosition_inDirection(UITextPosition* position,
                                                                      UITextStorageDirection direction) {
    if (!position)
        return nullptr;
    Ref<YJEFTextPosition> at = ownPosition(position);
    Ref<NSDictionary> source;
    const NSUInteger index = clippedIndex(at.get());
    // At the caret, or with no selection, the style is the one that typing would use. Elsewhere it
    // is that of a neighbouring character: backward from 5 reads character 4, but at 0 there is
    // none before, so character 0 is read.
    if (!_selection || (_selection->isEmpty() && _selection->start()->index() == at->index()))
        source = typingAttributes();
    else
        source = attributesOfCharacterAt(direction == UITextStorageDirectionBackward && index > 0 ? index - 1 : index);
    // Worked on as a copy, so the keys added below do not get into the text's own attributes. With
    // no attributes found it starts empty.
    Ref<NSMutableDictionary> styling =
        source ? NSMutableDictionary::dictionaryWithDictionary(source.get()) : make<NSMutableDictionary>();
    if (auto* font = cast<CTFont>(styling->objectForKey(kCTFontAttributeName))) {
        // The Core Text font holds the unscaled size: 12 at a scale of 2 is reported as 24.
        const CGFloat size = CTFontGetSize(font) * scale();
        Ref<UIFont> platformFont = UIFont::fontWithName_size(CTFontCopyPostScriptName(font).get(), size);
        if (!platformFont)
            platformFont = UIFont::fontWithName_size(NS("Helvetica Neue"), size);
        // If the fallback font cannot be made either, the font key is left out.
        if (platformFont)
            styling->setObject_forKey(platformFont.get(), UITextInputTextFontKey);
    }
    if (NSObject* color = styling->objectForKey(kCTForegroundColorAttributeName))
        styling->setObject_forKey(UIColor::colorWithCGColor(static_cast<CGColorRef>(color)).get(), UITextInputTextColorKey);
    // The background comes from the frame itself, not from the text's attributes.
    if (UIColor* background = backgroundColor())
        styling->setObject_forKey(background, UITextInputTextBackgroundColorKey);
    return styling;
}
