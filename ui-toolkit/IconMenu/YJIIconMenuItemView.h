#pragma once
// One icon of the menu, at its image's natural size and 0.9 alpha. A quick press (0.05 s) is
// followed by its recognizer, one press in the whole menu at a time: the controller learns of
// it, the item's delegate hears every phase, and the tooltip floats above the icon meanwhile.
#include "platform/UIKit/UIImageView.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItem.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"

class YJIIconMenuController;
class UILongPressGestureRecognizer;

class YJIIconMenuItemView : public UIImageView, public UIGestureRecognizerDelegate {
    VORN_DECLARE_CLASS(YJIIconMenuItemView)
public:
    static constexpr NSTimeInterval QuickPressDuration = 0.05;
    static constexpr CGFloat TooltipLift = 20;

    YJIIconMenuItemView(CGRect frame, YJIIconMenuController* controller);

    YJIIconMenuItem* menuItem() const { return _menuItem.get(); }
    // Shows the item's image too.
    void setMenuItem(YJIIconMenuItem* item);
    YJIOverlayView* textOverlay() const { return _textOverlay.get(); }
    void setTextOverlay(YJIOverlayView* overlay) { _textOverlay = overlay; }
    UILongPressGestureRecognizer* quickPressGestureRecognizer() const { return _quickPressGR; }

    void showTooltip();
    void hideTooltip();
    void sendDelegateWillHandleGesture(UIGestureRecognizer* recognizer);
    void handleQuickPressGesture(UIGestureRecognizer* recognizer);
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

private:
    YJIIconMenuController* _controller;
    Ref<YJIIconMenuItem> _menuItem;
    Ref<YJIOverlayView> _textOverlay;
    // Owned through the view's recognizers.
    UILongPressGestureRecognizer* _quickPressGR = nullptr;
    CGPoint _firstTouchPoint = CGPointZero;
};
