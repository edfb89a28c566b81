#pragma once
// The inspector's push button: stretchable background images for its states, the label colours
// with a light emboss, and an embossed picture.
#include "platform/UIKit/UIButton.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"

class YJIInspectorButton : public UIButton, public YJIBorderEdgeInsets {
    VORN_DECLARE_CLASS(YJIInspectorButton)
public:
    static constexpr CGFloat Height = 46;

    YJIInspectorButton() : YJIInspectorButton(CGRectZero) {}
    explicit YJIInspectorButton(CGRect frame);

    UIImage* image() const { return _image; }
    // Shown embossed in the normal state.
    void setImage(UIImage* image);
    UIEdgeInsets borderEdgeInsets() const override { return UIEdgeInsetsMake(0, 0, 2, 0); }
    // The given width, the button's height.
    CGSize sizeThatFits(CGSize size) override { return CGSizeMake(size.width, Height); }

private:
    Ref<UIImage> _image;
};
