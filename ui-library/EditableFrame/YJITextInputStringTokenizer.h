#pragma once
// The tokenizer the editable frame hands to the input system: lines are the frame's laid-out
// lines, every other unit is the platform tokenizer's.
#include "platform/UIKit/UITextInputStringTokenizer.h"

class YJIEditableFrame;

class YJITextInputStringTokenizer : public UITextInputStringTokenizer {
    VORN_DECLARE_CLASS(YJITextInputStringTokenizer)
public:
    // The frame is not held; it holds its tokenizer.
    explicit YJITextInputStringTokenizer(YJIEditableFrame* textInput);
    static Ref<YJITextInputStringTokenizer> initWithTextInput(YJIEditableFrame* textInput) {
        return make<YJITextInputStringTokenizer>(textInput);
    }

    Ref<UITextRange> rangeEnclosingPosition_withGranularity_inDirection(UITextPosition* position,
                                                                       UITextGranularity granularity,
                                                                       UITextDirection direction) override;
    bool isPosition_atBoundary_inDirection(UITextPosition* position, UITextGranularity granularity,
                                           UITextDirection direction) override;
    Ref<UITextPosition> positionFromPosition_toBoundary_inDirection(UITextPosition* position,
                                                                   UITextGranularity granularity,
                                                                   UITextDirection direction) override;

private:
    YJIEditableFrame* _nonretainedTextInput;
};
