#pragma once
// One segment of the inspector's segmented control: a button with end or middle background
// images in a light or dark style, an embossed image or a title, and the value it stands for.
#include "platform/UIKit/UIButton.h"

enum YJIInspectorSegmentedControlButtonPosition : int {
    YJIInspectorSegmentedControlButtonPositionLeft = 0,
    YJIInspectorSegmentedControlButtonPositionCenter = 1,
    YJIInspectorSegmentedControlButtonPositionRight = 2,
};

class YJIInspectorSegmentedControlButton : public UIButton {
    VORN_DECLARE_CLASS(YJIInspectorSegmentedControlButton)
public:
    YJIInspectorSegmentedControlButton() : YJIInspectorSegmentedControlButton(CGRectZero) {}
    explicit YJIInspectorSegmentedControlButton(CGRect frame);

    int buttonPosition() const { return _buttonPosition; }
    // A position beyond the right end counts as the middle.
    void setButtonPosition(int position);
    UIImage* image() const { return _image.get(); }
    // Shown embossed for the style the button has now.
    void setImage(UIImage* image);
    NSObject* representedObject() const { return _representedObject.get(); }
    void setRepresentedObject(NSObject* object) { _representedObject = object; }
    bool isDark() const { return _dark; }
    void setDark(bool dark);
    // The action on touch-up-inside.
    void addTarget_action(NSObject* target, SEL action);

private:
    void updateBackgroundImages();

    int _buttonPosition = YJIInspectorSegmentedControlButtonPositionLeft;
    Ref<UIImage> _image;
    Ref<NSObject> _representedObject;
    bool _dark = false;
};
