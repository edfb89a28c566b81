#pragma once
// The help paragraph that pickers show above their "Learn More" row: a header as wide as the
// table (the popover's content width on tablets) holding a centred label of any number of lines,
// 20 points from the sides, whose bottom stands 10 points above the header's.
#include "platform/UIKit/UILabel.h"

class HelpParagraphHeader {
public:
    static constexpr CGFloat HorizontalInset = 20;
    static constexpr CGFloat VerticalInset = 10;

    // Makes the header on first use, then sets the text and fits the header's height to it.
    void update(NSString* text, CGRect tableBounds, CGFloat popoverWidth);
    void reset();
    UIView* view() const { return _view.get(); }
    UILabel* label() const { return _label.get(); }

private:
    Ref<UIView> _view;
    Ref<UILabel> _label;
};
