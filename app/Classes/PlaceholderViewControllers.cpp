/*
 * Draws the two placeholder screens, one for the content area and one for the sidebar. The content
 * screen picks its image by orientation when it loads, before it appears and after a rotation; the
 * sidebar screen stretches a single strip and needs no update.
 */
#include "app/Classes/PlaceholderViewControllers.h"

#include "app/UIKit-Extensions/UIImage+Stretchable.h"

#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"

void OutlinePlaceholderViewController::loadView() {
    Ref<UIView> view = make<UIView>(CGRectZero);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The view has to be set first, as the update below works on view().
    setView(view.get());
    _updateBackgroundForCurrentOrientation();
}

void OutlinePlaceholderViewController::_updateBackgroundForCurrentOrientation() {
    const bool landscape = UIInterfaceOrientationIsLandscape(interfaceOrientation());
    Ref<UIImage> image = UIImage::imageNamed(landscape ? NS("ContentBackground-Landscape.png")
                                                       : NS("ContentBackground-Portrait.png"));
    UIView* background = view();
    // A missing image clears the contents, so the picture of the other orientation doesn't stay.
    background->layer()->setContents(image ? image->CGImage() : nullptr);
    background->layer()->setContentsScale(image ? image->scale() : 1);
    background->setContentMode(UIViewContentModeCenter);
}

void OutlinePlaceholderViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation from) {
    ArchivingViewController::didRotateFromInterfaceOrientation(from);
    _updateBackgroundForCurrentOrientation();
}

void OutlinePlaceholderViewController::viewWillAppear(bool animated) {
    ArchivingViewController::viewWillAppear(animated);
    // The device may have been turned while this screen was off the window, when no rotation call
    // reached it.
    _updateBackgroundForCurrentOrientation();
}

void HomePlaceholderViewController::loadView() {
    Ref<UIView> view = make<UIView>(CGRectZero);
    SetStretchedLayerContents(view.get(), StretchableImageNamed(NS("SidebarBackgroundStrip.png"), 0, 1).get());
    setView(view.get());
}

VORN_DEFINE_CLASS(OutlinePlaceholderViewController, ArchivingViewController)
VORN_REGISTER_RESTORABLE_SCREEN(OutlinePlaceholderViewController)
VORN_DEFINE_CLASS(HomePlaceholderViewController, ArchivingViewController)
VORN_REGISTER_RESTORABLE_SCREEN(HomePlaceholderViewController)
