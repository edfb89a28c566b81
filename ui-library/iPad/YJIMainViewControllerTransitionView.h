#pragma once
// One picture of the zoom between two screens: it shows the from-image stretched over its frame
// with the to-image above it, transparent; moving it to another frame inside an animation zooms
// and cross-fades to the to-image at once.
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class YJIMainViewControllerTransitionView : public UIView {
    VORN_DECLARE_CLASS(YJIMainViewControllerTransitionView)
public:
    YJIMainViewControllerTransitionView(UIImage* fromImage, UIImage* toImage, CGRect sourceFrame);
    // The two views' snapshots.
    YJIMainViewControllerTransitionView(UIView* fromView, UIView* toView, CGRect sourceFrame);
    ~YJIMainViewControllerTransitionView() override;

    void transitionToFrame(CGRect frame);
    UIView* innerSnapshotView() const { return _innerSnapshotView.get(); }

private:
    Ref<UIImage> _fromImage;
    Ref<UIImage> _toImage;
    Ref<UIView> _innerSnapshotView;
};
