#pragma once
// The disclosure button of the sidebar rows that drill down. While a finger is on it, it is
// "pressed": in a selected row it then shows the highlighted image with the platform's touch
// glow, elsewhere a soft glow drawn behind the normal image. With the widening option its touch
// area reaches half its width further to the left, so a finger beside the arrow still hits it.
#include "platform/UIKit/UIButton.h"

enum SidebarDisclosureButtonOptions : NSUInteger {
    SidebarDisclosureButtonOptionWidenTouchArea = 1 << 0,
};

class SidebarDisclosureButton : public UIButton {
    VORN_DECLARE_CLASS(SidebarDisclosureButton)
public:
    explicit SidebarDisclosureButton(NSUInteger options = 0) : SidebarDisclosureButton(CGRectZero, options) {}
    SidebarDisclosureButton(CGRect frame, NSUInteger options);

    // Shared by every button for the life of the process.
    static UIImage* normalImage();
    static UIImage* highlightedImage();
    static UIImage* pressedGlowImage();

    NSUInteger options() const { return _options; }
    bool isPressed() const { return _pressed; }
    void setPressed(bool pressed);

    bool pointInside_withEvent(CGPoint point, UIEvent* event) override;
    void drawRect(CGRect rect) override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;

    // The button's own control-event actions.
    void SidebarDisclosureButton_touchDown(NSObject* sender);
    void SidebarDisclosureButton_touchUp(NSObject* sender);

private:
    NSUInteger _options = 0;
    bool _pressed = false;
};
