#pragma once
// Darkens the whole window behind a sheet and takes the touches that miss the sheet, so nothing
// behind it can be reached. It fills its superview and places the sheet's container at every
// layout: a form sheet centred at its fixed size, a page sheet as wide as the screen is in
// portrait, centred, from below the status bar to the bottom. A form sheet rises with the
// keyboard, over the same time, so that its fields stay in sight, and comes down with it.
#include "platform/UIKit/UISheetContainerView.h"
#include "platform/UIKit/UIViewController.h"

class UIDimmingView : public UIView {
    VORN_DECLARE_CLASS(UIDimmingView)
public:
    // A form or page sheet; other styles are placed as a page sheet.
    UIDimmingView(CGRect frame, UIModalPresentationStyle style);
    ~UIDimmingView() override;

    UISheetContainerView* container() const { return _container.get(); }
    // Where the container rests in bounds of the given size, the keyboard down.
    CGRect sheetFrame(CGSize bounds) const;
    // Clear, or the dimming colour.
    void setDimmed(bool dimmed);

    void layoutSubviews() override;

private:
    UIModalPresentationStyle _style;
    Ref<UISheetContainerView> _container;
};
