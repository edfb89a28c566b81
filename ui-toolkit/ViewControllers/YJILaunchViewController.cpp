/*
 * Builds an empty view together with a black toolbar as wide as that view; the toolbar isn't added
 * to it and is let go when the view unloads.
 */
#include "ui-toolkit/ViewControllers/YJILaunchViewController.h"

#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(YJILaunchViewController, YJIViewController)

void YJILaunchViewController::loadView() {
    Ref<UIView> view = make<UIView>();
    setView(view.get());
    _toolbar = make<UIToolbar>();
    _toolbar->sizeToFit();
    CGRect frame = _toolbar->frame();
    frame.size.width = view->bounds().size.width;
    _toolbar->setFrame(frame);
    _toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _toolbar->setBarStyle(UIBarStyleBlack);
}

void YJILaunchViewController::viewDidUnload() {
    YJIViewController::viewDidUnload();
    _toolbar = nullptr;
}

UIToolbar* YJILaunchViewController::toolbarForMainViewController() {
    // Called for its side effect: loading the view is what creates the toolbar.
    view();
    return _toolbar.get();
}
