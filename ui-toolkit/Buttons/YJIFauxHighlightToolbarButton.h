#pragma once
// A button that shows a glow ("YJIToolbarButtonFauxHighlight.png") centred under the finger's
// button while a touch is tracked, hidden while the finger is outside the button.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"

class YJIFauxHighlightToolbarButton : public UIButton {
    VORN_DECLARE_CLASS(YJIFauxHighlightToolbarButton)
public:
    using UIButton::UIButton;

    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

    // The glow while a touch is tracked, else null.
    UIImageView* highlightView() const { return _highlightView.get(); }

private:
    void removeGlow();

    bool _touchesInside = false;
    Ref<UIImageView> _highlightView;
};

// Title on the left and image on the right of the content.
class YJIToolbarTitleButton : public YJIFauxHighlightToolbarButton {
    VORN_DECLARE_CLASS(YJIToolbarTitleButton)
public:
    using YJIFauxHighlightToolbarButton::YJIFauxHighlightToolbarButton;

    CGRect titleRectForContentRect(CGRect contentRect) override;
    CGRect imageRectForContentRect(CGRect contentRect) override;
};
