/*
 * Answers questions about lines from the frame's own laid-out lines and leaves the other
 * granularities to UITextInputStringTokenizer. The boundary test is built on the enclosing-range
 * query: it asks for the range around a position and compares offsets with one end of it. Moving
 * to a line boundary asks the frame for the line directly. The frame pointer is not owned, so the
 * frame must be alive whenever one of these methods needs a line.
 */
#include "ui-library/EditableFrame/YJITextInputStringTokenizer.h"

#include "ui-library/EditableFrame/YJIEditableFrame.h"

VORN_DEFINE_CLASS(YJITextInputStringTokenizer, UITextInputStringTokenizer)

YJITextInputStringTokenizer::YJITextInputStringTokenizer(YJIEditableFrame* textInput)
    : UITextInputStringTokenizer(textInput), _nonretainedTextInput(textInput) {}

Ref<UITextRange> YJITextInputStringTokenizer::rangeEnclosingPosition_withGranularity_inDirection(
    UITextPosition* position, UITextGranularity granularity, UITextDirection direction) {
    if (!position)
        return nullptr;
    if (granularity == UITextGranularityLine)
        return _nonretainedTextInput->rangeOfLineContainingPosition(position);
    return UITextInputStringTokenizer::rangeEnclosingPosition_withGranularity_inDirection(position, granularity,
                                                                                          direction);
}

bool YJITextInputStringTokenizer::isPosition_atBoundary_inDirection(UITextPosition* position,
                                                                     UITextGranularity granularity,
                                                                     UITextDirection direction) {
    // Up and down count as neither way, so a boundary test in those directions goes to the
    // platform tokenizer even for lines.
    const bool towardEnd = direction == UITextStorageDirectionForward || direction == UITextLayoutDirectionRight;
    const bool towardStart = direction == UITextStorageDirectionBackward || direction == UITextLayoutDirectionLeft;
    if (!towardEnd && !towardStart)
        return UITextInputStringTokenizer::isPosition_atBoundary_inDirection(position, granularity, direction);
    // This calls the override above, so lines are measured as the frame laid them out. A null
    // position gives a null range, and the early return then keeps position->offset() from being
    // reached. For a range from 10 to 20, offset 20 is a boundary toward the end and offset 10 one
    // toward the start.
    Ref<UITextRange> range = rangeEnclosingPosition_withGranularity_inDirection(position, granularity, direction);
    if (!range)
        return false;
    return (towardEnd ? range->end() : range->start())->offset() == position->offset();
}

Ref<UITextPosition> YJITextInputStringTokenizer::positionFromPosition_toBoundary_inDirection(
    UITextPosition* position, UITextGranularity granularity, UITextDirection direction) {
    if (granularity != UITextGranularityLine)
        return UITextInputStringTokenizer::positionFromPosition_toBoundary_inDirection(position, granularity,
                                                                                       direction);
    if (!position)
        return nullptr;
    Ref<YJEFTextRange> line = _nonretainedTextInput->rangeOfLineContainingPosition(position);
    if (!line)
        return nullptr;
    // Down and up stay within the line: they give its end and its start, not a place in a
    // neighbouring line. For right and left the frame picks the position, so the answer need not
    // follow storage order.
    switch (direction) {
    case UITextStorageDirectionForward:
    case UITextLayoutDirectionDown:
        return line->end();
    case UITextStorageDirectionBackward:
    case UITextLayoutDirectionUp:
        return line->start();
    case UITextLayoutDirectionRight:
    case UITextLayoutDirectionLeft:
        return _nonretainedTextInput->positionWithinRange_farthestInDirection(line.get(), direction);
    default:
        return nullptr;
    }
}
