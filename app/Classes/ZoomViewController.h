#pragma once
// A screen whose scroll view zooms one view: it is the scroll view's delegate and hands it the
// zoom view. It is never archived.
#include <mutex>

#include "app/Classes/VornViewController.h"
#include "platform/UIKit/UIScrollView.h"

class ZoomViewController : public VornViewController, public UIScrollViewDelegate {
    VORN_DECLARE_CLASS(ZoomViewController)
public:
    ZoomViewController() = default;
    ~ZoomViewController() override;

    // May be read and set from any thread.
    Ref<UIView> zoomView() const;
    void setZoomView(UIView* view);

    UIView* viewForZoomingInScrollView(UIScrollView* scrollView) override;
    Ref<NSMutableDictionary> archiveDictionary() override { return nullptr; }

private:
    mutable std::mutex _zoomViewMutex;
    Ref<UIView> _zoomView;
};
