#pragma once
// Darkens the whole window behind a sheet and takes the touches that miss the sheet, so nothing
// behind it can be reached. It fills its superview and places the sheet's container at every
// layout: a form sheet centred at its fixed size, a page sheet as wide as the screen is in
// portrait, centred, from below the status bar to the bottom.
#include "platform/UIKit/UISheetContainerView.h"
#include "platform/UIKit/UIViewController.h"

class UIDimmingView : public UIView {
    VORN_DECLARE_CLASS(UIDimmingView)
public:
    // A form or page sheet; other styles are placed as a page sheet.
    UIDimmingView(CGRect frame, UIModalPresentationStyle style);

    UISheetContainerView* container() const { return _container.get(); }
    // Where the container sits in bounds of the given size.
    CGRect sheetFrame(CGSize bounds) const;
    // Clear, or the dimming colour.
    void setDimmed(bool dimmed);

    void layoutSubviews() override;

private:
    UIModalPresentationStyle _style;
    Ref<UISheetContainerView> _container;
};
