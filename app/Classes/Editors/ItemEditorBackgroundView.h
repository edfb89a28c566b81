#pragma once
// The item editor's panel: below the 44-point navigation bar it is filled with the editor's
// background, with the tab buttons' area cut out (and a white strip along its top) when the
// tabbed editor sets a container, and it casts a soft shadow.
#include "platform/UIKit/UIView.h"

class ItemEditorBackgroundView : public UIView {
    VORN_DECLARE_CLASS(ItemEditorBackgroundView)
public:
    static constexpr CGFloat NavigationBarHeight = 44;
    static constexpr CGFloat TabStripHeight = 10;

    explicit ItemEditorBackgroundView(CGRect frame = CGRectZero);

    UIView* tabButtonContainerView() const { return _tabButtonContainerView.get(); }
    void setTabButtonContainerView(UIView* view);

    void drawRect(CGRect rect) override;

private:
    Ref<UIView> _tabButtonContainerView;
};
