#pragma once
// The main view controller's view: the backdrop, the inner controller's toolbar across the top
// (44 points) and the content view below it, which stops short of the avoided bottom height (the
// keyboard). Without a toolbar, or with a hidden one, the toolbar waits just above the view and the
// content view takes the whole height.
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/YJIDocumentPickerBackgroundView.h"

class YJIMainViewControllerBackgroundView : public YJIDocumentPickerBackgroundView {
    VORN_DECLARE_CLASS(YJIMainViewControllerBackgroundView)
public:
    static constexpr CGFloat ToolbarHeight = 44;

    YJIMainViewControllerBackgroundView() : YJIMainViewControllerBackgroundView(CGRectZero) {}
    explicit YJIMainViewControllerBackgroundView(CGRect frame);
    ~YJIMainViewControllerBackgroundView() override;

    UIToolbar* toolbar() const { return _toolbar.get(); }
    void setToolbar(UIToolbar* toolbar);
    UIView* contentView() const { return _contentView.get(); }
    CGFloat avoidedBottomHeight() const { return _avoidedBottomHeight; }
    void setAvoidedBottomHeight(CGFloat height);
    // The bounds below the toolbar's place, whatever the toolbar and the avoided height.
    CGRect contentViewFullScreenBounds() const;

    void layoutSubviews() override;

private:
    Ref<UIToolbar> _toolbar;
    Ref<UIView> _contentView;
    CGFloat _avoidedBottomHeight = 0;
};
