#include "app/Classes/ZoomViewController.h"

VORN_DEFINE_CLASS(ZoomViewController, VornViewController)

ZoomViewController::~ZoomViewController() { setZoomView(nullptr); }

Ref<UIView> ZoomViewController::zoomView() const {
    std::lock_guard<std::mutex> hold(_zoomViewMutex);
    return _zoomView;
}

void ZoomViewController::setZoomView(UIView* view) {
    std::lock_guard<std::mutex> hold(_zoomViewMutex);
    _zoomView = view;
}

// Borrowed from the screen, which keeps the zoom view while the scroll view asks.
UIView* ZoomViewController::viewForZoomingInScrollView(UIScrollView*) {
    std::lock_guard<std::mutex> hold(_zoomViewMutex);
    return _zoomView.get();
}
