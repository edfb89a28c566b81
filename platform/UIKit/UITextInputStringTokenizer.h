#pragma once
// Finds the units of a text input's text (characters, words, sentences, paragraphs, lines, the
// document) with ICU's break iterators: whether a position is at the boundary of a unit or within
// one, the next boundary in a direction, and the unit around a position. Lines are the lines of
// the text (hard breaks), not of its layout. A class may subclass it to change how its units end.
#include "platform/UIKit/UITextInput.h"

class UITextInputStringTokenizer : public NSObject {
    VORN_DECLARE_CLASS(UITextInputStringTokenizer)
public:
    // The input is not held; it holds its tokenizer.
    explicit UITextInputStringTokenizer(UITextInput* input) : _input(input) {}

    virtual bool isPosition_atBoundary_inDirection(UITextPosition* position, UITextGranularity granularity,
                                                   UITextDirection direction);
    virtual bool isPosition_withinTextUnit_inDirection(UITextPosition* position, UITextGranularity granularity,
                                                       UITextDirection direction);
    // The next boundary of the unit in the direction; null at the document's edge.
    virtual Ref<UITextPosition> positionFromPosition_toBoundary_inDirection(UITextPosition* position,
                                                                           UITextGranularity granularity,
                                                                           UITextDirection direction);
    // The unit that holds the position, looking in the direction when it is at a boundary; null
    // when there is none there (a word asked for in spaces).
    virtual Ref<UITextRange> rangeEnclosingPosition_withGranularity_inDirection(UITextPosition* position,
                                                                               UITextGranularity granularity,
                                                                               UITextDirection direction);

private:
    std::u16string_view text() const;

    UITextInput* _input;
};
