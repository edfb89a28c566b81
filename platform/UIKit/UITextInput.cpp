/*
 * Works out most of a text responder's document side from a few primitives the responder supplies:
 * its text, its selection, an edit that can be refused, caret rectangles and hit testing.
 * Positions are plain UTF-16 offsets wrapped in objects, and ranges are ordered pairs of them.
 * Ranges that read, replace, select or measure text pass through wholeCharacterRange first, so
 * edits and selections fall on character edges. Text is fetched afresh from the responder when
 * needed, and the state kept here is chiefly the marked range and a tokenizer made on demand.
 * Setting marked text edits first, then records the marked range, then moves the selection, and
 * each step relies on the one before.
 */
#include "platform/UIKit/UITextInput.h"

#include <algorithm>

#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITextInputStringTokenizer.h"

VORN_DEFINE_CLASS(UITextPosition, NSObject)
VORN_DEFINE_CLASS(UITextRange, NSObject)

bool UITextPosition::isEqual(NSObject* other) {
    // An object of another class casts to null and so compares unequal. Equality rests on the
    // offset alone, as hash does, so equal positions hash alike.
    auto* position = cast<UITextPosition>(other);
    return position && position->_offset == _offset;
}

// The ends may come in either order: 5 and 2 make the range 2 to 5. Code that clamps to a range or
// subtracts its ends relies on this.
UITextRange::UITextRange(NSInteger start, NSInteger end)
    : _start(UITextPosition::positionWithOffset(std::min(start, end))),
      _end(UITextPosition::positionWithOffset(std::max(start, end))) {}

Ref<UITextRange> UITextRange::rangeWithNSRange(NSRange range) {
    return make<UITextRange>(static_cast<NSInteger>(range.location), static_cast<NSInteger>(range.max()));
}

// Negative offsets are cut to 0 before the unsigned cast, which would otherwise turn them into
// huge numbers. So -3 to 4 gives location 0, length 4, and -5 to -2 gives an empty range at 0.
NSRange UITextRange::nsRange() const {
    const NSInteger start = std::max<NSInteger>(0, _start->offset());
    return NSMakeRange(static_cast<NSUInteger>(start),
                       static_cast<NSUInteger>(std::max<NSInteger>(0, _end->offset() - start)));
}

bool UITextRange::isEqual(NSObject* other) {
    auto* range = cast<UITextRange>(other);
    return range && range->_start->isEqual(_start.get()) && range->_end->isEqual(_end.get());
}

UITextInput::~UITextInput() = default;

namespace {

// Counted in UTF-16 units and signed, so it compares directly with position offsets. A null text
// counts as empty.
NSInteger textLength(const UITextInput* input) {
    NSString* text = input->textInputText();
    return text ? static_cast<NSInteger>(text->length()) : 0;
}

// The view owns no characters, so take a new one after an edit instead of keeping it.
std::u16string_view charactersOf(const UITextInput* input) {
    NSString* text = input->textInputText();
    return text ? text->characters() : std::u16string_view();
}

}  // namespace

// Turns location and length into start and end for the boundary code, then back. If one character
// fills offsets 1 and 2, the range {2, 1} comes back as {1, 2}.
NSRange UITextInput::wholeCharacterRange(NSRange range) const {
    const vorn_uikit::TextSpan span =
        vorn_uikit::wholeCharacters(charactersOf(this), range.location, size_t(range.location) + range.length);
    return NSMakeRange(static_cast<NSUInteger>(span.start), static_cast<NSUInteger>(span.end - span.start));
}

Ref<NSString> UITextInput::textInRange(UITextRange* range) const {
    if (!range)
        return nullptr;
    // The clamping matters here, since substr throws when its start lies past the end of the text.
    const NSRange whole = wholeCharacterRange(range->nsRange());
    return NSString::stringWithUTF16(std::u16string(charactersOf(this).substr(whole.location, whole.length)));
}

// A null text deletes the range, while a null range does nothing. The edit goes through the
// responder's primitive, so it can be refused, and the caller isn't told.
void UITextInput::replaceRange_withText(UITextRange* range, NSString* text) {
    if (range)
        replaceCharactersFromInput(wholeCharacterRange(range->nsRange()), text ? text : NS(""));
}

// A snapshot: later changes of the selection don't alter the range returned.
Ref<UITextRange> UITextInput::selectedTextRange() const { return UITextRange::rangeWithNSRange(selectedRange()); }

void UITextInput::setSelectedTextRange(UITextRange* range) {
    if (range)
        setSelectedRange(wholeCharacterRange(range->nsRange()));
}

Ref<UITextPosition> UITextInput::beginningOfDocument() const { return UITextPosition::positionWithOffset(0); }

Ref<UITextPosition> UITextInput::endOfDocument() const { return UITextPosition::positionWithOffset(textLength(this)); }

Ref<UITextRange> UITextInput::markedTextRange() const {
    return hasMarkedText() ? UITextRange::rangeWithNSRange(_markedRange) : nullptr;
}

void UITextInput::setMarkedText_selectedRange(NSString* markedText, NSRange selectedRange) {
    Ref<NSString> marked = markedText ? markedText : NS("");
    // Marked text replaces the earlier marked text if there is any, otherwise the selection. With
    // the caret at 2, marking "ni" inserts at 2 and marks {2, 2}; marking "nih" next replaces
    // those two units and marks {2, 3}.
    const NSRange replaced = hasMarkedText() ? wholeCharacterRange(_markedRange) : this->selectedRange();
    // A refused edit leaves the old marked range in place, since the text it describes is still
    // there.
    if (!replaceCharactersFromInput(replaced, marked.get()))
        return;
    _markedRange = marked->length() ? NSMakeRange(replaced.location, marked->length())
                                    : NSRange{static_cast<NSUInteger>(NSNotFound), 0};
    // The selection inside the marked text, clamped to it.
    const NSUInteger start = std::min(selectedRange.location, marked->length());
    // The start is clamped first, so this unsigned subtraction can't wrap. With three marked
    // units, a requested {5, 2} becomes start 3, length 0.
    const NSUInteger length = std::min(selectedRange.length, marked->length() - start);
    // The requested range counts from the start of the marked text, so the replaced location is
    // added to place it in the document.
    setSelectedRange(wholeCharacterRange(NSMakeRange(replaced.location + start, length)));
}

// Committing only forgets the range; the characters are already in the text and stay there.
void UITextInput::unmarkText() {
    _markedRange = NSRange{static_cast<NSUInteger>(NSNotFound), 0};
}

Ref<UITextRange> UITextInput::textRangeFromPosition_toPosition(UITextPosition* from, UITextPosition* to) const {
    if (!from || !to)
        return nullptr;
    return make<UITextRange>(from->offset(), to->offset());
}

Ref<UITextPosition> UITextInput::positionFromPosition_offset(UITextPosition* position, NSInteger offset) const {
    if (!position)
        return nullptr;
    // Added in long long so that the sum can't overflow where NSInteger is narrower. The end of
    // the text is a valid position: in five units, 3 plus 2 gives 5, but 3 plus 3 gives null. This
    // counts UTF-16 units, not whole characters.
    const long long target = static_cast<long long>(position->offset()) + offset;
    if (target < 0 || target > textLength(this))
        return nullptr;
    return UITextPosition::positionWithOffset(static_cast<NSInteger>(target));
}

Ref<UITextPosition> UITextInput::positionFromPosition_inDirection_offset(UITextPosition* position,
                                                                         UITextDirection direction, NSInteger offset) {
    if (!position)
        return nullptr;
    if (direction == UITextLayoutDirectionUp || direction == UITextLayoutDirectionDown) {
        // Lines away: the caret's rectangle moved by its height, then the closest position there.
        CGRect caret = caretRectForPosition(position);
        // For a caret 20 high with its middle at 50, two lines up aims at 10. The x stays the
        // same, so the caret keeps its column as nearly as the layout allows.
        const CGFloat step = caret.size.height * offset * (direction == UITextLayoutDirectionUp ? -1 : 1);
        return closestPositionToPoint(CGPointMake(caret.origin.x, CGRectGetMidY(caret) + step));
    }
    const bool backward = direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft;
    // Whole characters at a time, so that no step lands inside one.
    std::u16string_view text = charactersOf(this);
    // An offset inside a character is first moved back to that character's start, so the steps are
    // counted from an edge.
    size_t index = vorn_uikit::characterBoundaryAtOrBefore(text, static_cast<size_t>(std::max<NSInteger>(0, position->offset())));
    for (NSInteger i = 0; i < offset; ++i) {
        const size_t next = backward ? vorn_uikit::previousBoundary(text, index) : vorn_uikit::nextBoundary(text, index);
        // A boundary that doesn't move means the text has run out. The whole move then fails
        // instead of stopping short: in "abc" from 2, one step forward gives 3 and two give null.
        if (next == index)
            return nullptr;
        index = next;
    }
    return UITextPosition::positionWithOffset(static_cast<NSInteger>(index));
}

// A null position counts as offset 0, the same as in offsetFromPosition_toPosition.
NSComparisonResult UITextInput::comparePosition_toPosition(UITextPosition* a, UITextPosition* b) const {
    const NSInteger left = a ? a->offset() : 0, right = b ? b->offset() : 0;
    return left < right ? NSOrderedAscending : left > right ? NSOrderedDescending : NSOrderedSame;
}

// Signed: from 5 to 2 is -3.
NSInteger UITextInput::offsetFromPosition_toPosition(UITextPosition* from, UITextPosition* to) const {
    return (to ? to->offset() : 0) - (from ? from->offset() : 0);
}

Ref<UITextPosition> UITextInput::positionWithinRange_farthestInDirection(UITextRange* range,
                                                                         UITextDirection direction) const {
    if (!range)
        return nullptr;
    const bool towardStart = direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft ||
                             direction == UITextLayoutDirectionUp;
    return towardStart ? range->start() : range->end();
}

Ref<UITextRange> UITextInput::characterRangeByExtendingPosition_inDirection(UITextPosition* position,
                                                                            UITextDirection direction) const {
    if (!position)
        return nullptr;
    std::u16string_view text = charactersOf(this);
    const size_t index = vorn_uikit::characterBoundaryAtOrBefore(text, static_cast<size_t>(std::max<NSInteger>(0, position->offset())));
    const bool backward = direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft;
    const size_t other = backward ? vorn_uikit::previousBoundary(text, index) : vorn_uikit::nextBoundary(text, index);
    // Going backward, the second offset is the smaller one; the range's constructor puts them in
    // order, so 3 and 2 become 2 to 3.
    return make<UITextRange>(static_cast<NSInteger>(index), static_cast<NSInteger>(other));
}

UITextWritingDirection UITextInput::baseWritingDirectionForPosition_inDirection(UITextPosition*,
                                                                                UITextStorageDirection) const {
    return UITextWritingDirectionLeftToRight;
}

CGRect UITextInput::firstRectForRange(UITextRange* range) {
    Ref<NSArray> rects = selectionRectsForRange(range);
    // A non-null range yields at least one rectangle below, even when empty, so with that
    // implementation CGRectNull stands for a null range.
    return rects->count() ? cast<NSValue>(rects->objectAtIndex(0))->CGRectValue() : CGRectNull;
}

Ref<NSArray> UITextInput::selectionRectsForRange(UITextRange* range) {
    auto rects = NSMutableArray::array();
    if (!range)
        return rects;
    const NSRange whole = wholeCharacterRange(range->nsRange());
    // Line by line: from the start's caret to the end of its line, or to the range's end.
    NSUInteger start = whole.location;
    // The count bounds the loop whatever geometry the responder answers. For a range 2 to 9 with
    // lines starting at 0 and 6, the first pass covers 2 to the line's end, and the second starts
    // at 6 and finishes at 9.
    for (int guard = 0; guard < 100000; ++guard) {
        const CGRect from = caretRectForPosition(UITextPosition::positionWithOffset(static_cast<NSInteger>(start)).get());
        const CGRect to = caretRectForPosition(UITextPosition::positionWithOffset(static_cast<NSInteger>(whole.max())).get());
        // Carets whose tops differ by no more than half a point share a line. This last rectangle
        // runs to the range's end, and an empty range gives one of zero width.
        if (CGRectGetMinY(to) <= CGRectGetMinY(from) + 0.5) {
            rects->addObject(NSValue::valueWithCGRect(CGRectMake(from.origin.x, from.origin.y,
                                                                 std::max<CGFloat>(0, to.origin.x - from.origin.x),
                                                                 from.size.height)).get());
            break;
        }
        // The end of the start's line: the closest position far to the right on it.
        Ref<UITextPosition> lineEnd = closestPositionToPoint(CGPointMake(1e9, CGRectGetMidY(from)));
        const CGRect endCaret = caretRectForPosition(lineEnd.get());
        rects->addObject(NSValue::valueWithCGRect(CGRectMake(from.origin.x, from.origin.y,
                                                             std::max<CGFloat>(0, endCaret.origin.x - from.origin.x),
                                                             from.size.height)).get());
        // Aims half a caret height below this line: a caret at y 0 and 20 high probes y 30, the
        // middle of a next line of equal height.
        Ref<UITextPosition> nextLine = closestPositionToPoint(CGPointMake(0, CGRectGetMaxY(from) + from.size.height / 2));
        // Without progress the next pass would add the same line again.
        if (static_cast<NSUInteger>(nextLine->offset()) <= start)
            break;
        start = static_cast<NSUInteger>(nextLine->offset());
    }
    return rects;
}

Ref<UITextPosition> UITextInput::closestPositionToPoint_withinRange(CGPoint point, UITextRange* range) {
    Ref<UITextPosition> position = closestPositionToPoint(point);
    if (!range)
        return position;
    // std::clamp needs its low bound not above its high one, which UITextRange guarantees. A
    // closest offset of 12 in the range 3 to 8 gives 8.
    const NSInteger offset = std::clamp(position->offset(), range->start()->offset(), range->end()->offset());
    return UITextPosition::positionWithOffset(offset);
}

Ref<UITextRange> UITextInput::characterRangeAtPoint(CGPoint point) {
    return characterRangeByExtendingPosition_inDirection(closestPositionToPoint(point).get(), UITextStorageDirectionForward);
}

// The base answer is an empty dictionary, not null; a responder with styling to report overrides
// this.
Ref<NSDictionary> UITextInput::textStylingAtPosition_inDirection(UITextPosition*, UITextStorageDirection) {
    return NSDictionary::dictionary();
}

UITextInputStringTokenizer* UITextInput::tokenizer() {
    if (!_tokenizer)
        _tokenizer = Ref<NSObject>(make<UITextInputStringTokenizer>(this).get());
    // The field is typed NSObject, but only the line above fills it, so the cast holds. This input
    // keeps the reference, and callers borrow the pointer.
    return static_cast<UITextInputStringTokenizer*>(_tokenizer.get());
}
