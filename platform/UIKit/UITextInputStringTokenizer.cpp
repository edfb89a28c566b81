/*
 * Answers questions about characters, words, sentences, paragraphs and the whole document around a
 * position, using the input's text and no layout. Each query reads the text anew and clamps the
 * position to it, so edits between calls need no notice. Finding the enclosing unit is the base:
 * the word boundary test asks it about both sides of a position, and moving to a word boundary
 * repeats that test until it succeeds or the text ends. Words need this extra care because the
 * gaps between them have boundaries too.
 */
#include "platform/UIKit/UITextInputStringTokenizer.h"

#include <algorithm>

#include "platform/UIKit/TextBoundaries.h"

VORN_DEFINE_CLASS(UITextInputStringTokenizer, NSObject)

using vorn_uikit::TextUnit;

namespace {

bool isBackward(UITextDirection direction) {
    return direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft ||
           direction == UITextLayoutDirectionUp;
}

// The document granularity would fall to Character here, so callers deal with it before asking.
TextUnit unitFor(UITextGranularity granularity) {
    switch (granularity) {
    case UITextGranularityWord: return TextUnit::Word;
    case UITextGranularitySentence: return TextUnit::Sentence;
    // Lines of the text are its paragraphs: the tokenizer knows no layout.
    case UITextGranularityParagraph:
    case UITextGranularityLine: return TextUnit::Paragraph;
    default: return TextUnit::Character;
    }
}

// Negative offsets are raised to 0 before the unsigned cast, and a null position counts as 0. In a
// text of five units, -2 gives 0 and 9 gives 5.
size_t offsetIn(std::u16string_view text, UITextPosition* position) {
    return std::min(static_cast<size_t>(std::max<NSInteger>(0, position ? position->offset() : 0)), text.size());
}

// Whether the unit from start to end holds something of its kind (a word a letter or digit).
bool holdsUnit(std::u16string_view text, size_t start, size_t end, UITextGranularity granularity) {
    if (start >= end)
        return false;
    if (granularity != UITextGranularityWord)
        return true;
    // Spaces and punctuation also lie between word boundaries. The span counts only if the word
    // found there matches it exactly, so the space in "go on", 2 to 3, is turned down.
    const std::optional<vorn_uikit::TextSpan> word = vorn_uikit::wordAround(text, start);
    return word && word->start == start && word->end == end;
}

}  // namespace

std::u16string_view UITextInputStringTokenizer::text() const {
    NSString* text = _input->textInputText();
    return text ? text->characters() : std::u16string_view();
}

bool UITextInputStringTokenizer::isPosition_atBoundary_inDirection(UITextPosition* position,
                                                                   UITextGranularity granularity,
                                                                   UITextDirection direction) {
    std::u16string_view text = this->text();
    const size_t index = offsetIn(text, position);
    if (granularity == UITextGranularityDocument)
        return isBackward(direction) ? index == 0 : index == text.size();
    if (!vorn_uikit::isBoundary(text, index, unitFor(granularity)))
        return false;
    if (granularity != UITextGranularityWord)
        return true;
    // A word's boundary in a direction is its end going forward, its start going backward.
    Ref<UITextRange> before = rangeEnclosingPosition_withGranularity_inDirection(position, granularity,
                                                                                 UITextStorageDirectionBackward);
    // A side that holds no word gives null. In "go on", offset 2 has "go" before it and a space
    // after, so it is a boundary going forward but not backward; offset 3 is the reverse.
    Ref<UITextRange> after = rangeEnclosingPosition_withGranularity_inDirection(position, granularity,
                                                                                UITextStorageDirectionForward);
    if (isBackward(direction))
        return after && after->start()->offset() == static_cast<NSInteger>(index);
    return before && before->end()->offset() == static_cast<NSInteger>(index);
}

// At an edge the direction picks the side: offset 2 in "go on" is within a word going backward,
// but not going forward.
bool UITextInputStringTokenizer::isPosition_withinTextUnit_inDirection(UITextPosition* position,
                                                                       UITextGranularity granularity,
                                                                       UITextDirection direction) {
    Ref<UITextRange> range = rangeEnclosingPosition_withGranularity_inDirection(position, granularity, direction);
    return range != nullptr;
}

Ref<UITextPosition> UITextInputStringTokenizer::positionFromPosition_toBoundary_inDirection(
    UITextPosition* position, UITextGranularity granularity, UITextDirection direction) {
    std::u16string_view text = this->text();
    const size_t index = offsetIn(text, position);
    const bool backward = isBackward(direction);
    // Already at the edge of the text there is nowhere to go, so the answer is null and not the
    // same position.
    if (backward ? index == 0 : index == text.size())
        return nullptr;
    if (granularity == UITextGranularityDocument)
        return UITextPosition::positionWithOffset(backward ? 0 : static_cast<NSInteger>(text.size()));
    const TextUnit unit = unitFor(granularity);
    // For words this may stop at a gap's edge. In "go on", forward from 2 first reaches 3, where
    // no word ends, so the loop goes on to 5. It also stops at either end of the text, word or
    // not.
    size_t next = backward ? vorn_uikit::previousBoundary(text, index, unit) : vorn_uikit::nextBoundary(text, index, unit);
    if (granularity == UITextGranularityWord) {
        // Past spaces and punctuation to the next word's edge.
        while (next > 0 && next < text.size() &&
               !isPosition_atBoundary_inDirection(UITextPosition::positionWithOffset(static_cast<NSInteger>(next)).get(),
                                                  granularity, direction))
            next = backward ? vorn_uikit::previousBoundary(text, next, unit) : vorn_uikit::nextBoundary(text, next, unit);
    }
    return UITextPosition::positionWithOffset(static_cast<NSInteger>(next));
}

Ref<UITextRange> UITextInputStringTokenizer::rangeEnclosingPosition_withGranularity_inDirection(
    UITextPosition* position, UITextGranularity granularity, UITextDirection direction) {
    std::u16string_view text = this->text();
    // Comes before the document case, so an empty text has no enclosing range of any granularity.
    if (text.empty())
        return nullptr;
    if (granularity == UITextGranularityDocument)
        return make<UITextRange>(0, static_cast<NSInteger>(text.size()));
    const TextUnit unit = unitFor(granularity);
    size_t index = offsetIn(text, position);
    // At a boundary, the unit looked at is the one on the direction's side.
    if (isBackward(direction)) {
        if (index == 0)
            return nullptr;
        // One character back puts the index inside the unit behind the position. Going backward
        // from 2 in "go on" looks at 1, and so finds "go", 0 to 2.
        index = vorn_uikit::previousBoundary(text, index, TextUnit::Character);
    } else if (index == text.size()) {
        return nullptr;
    }
    // An index already on a boundary is itself the start; asking for the previous boundary there
    // would take in the unit before as well.
    const size_t start = vorn_uikit::isBoundary(text, index, unit) ? index : vorn_uikit::previousBoundary(text, index, unit);
    const size_t end = vorn_uikit::nextBoundary(text, index, unit);
    if (!holdsUnit(text, start, end, granularity))
        return nullptr;
    return make<UITextRange>(static_cast<NSInteger>(start), static_cast<NSInteger>(end));
}
