/*
 * Builds a scroll view around one image view and keeps zoom and position in step. loadView makes
 * both views, viewWillAppear sets the zoom limits and starts at the fit scale, and after that each
 * reported zoom comes back through scrollViewDidZoom, which recentres the image and records
 * whether it still fits. Rotation reads that record to decide whether to fit the image again. The
 * two subclasses reuse all of this and differ in their buttons, titles and presentation: the
 * preview creates a full-screen viewer from its own image and name, and the viewer wraps itself in
 * a navigation controller.
 */
#include "app/Classes/Editors/Attachments/ImageAttachmentViewController.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/AppController.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ImageAttachmentViewController, UIViewController)
VORN_DEFINE_CLASS(ImageAttachmentPreviewController, ImageAttachmentViewController)
VORN_DEFINE_CLASS(ImageAttachmentFullScreenViewer, ImageAttachmentViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool imageViewerOperationsRegistered =
    registerMethod<&ImageAttachmentViewController::imageViewDoubleTapped>(ImageAttachmentViewController::classObject(),
                                                                         "imageViewDoubleTapped:") &&
    registerMethod<&ImageAttachmentPreviewController::viewFullScreen>(ImageAttachmentPreviewController::classObject(),
                                                                      "viewFullScreen:") &&
    registerMethod<&ImageAttachmentFullScreenViewer::done>(ImageAttachmentFullScreenViewer::classObject(), "done:");
// These names are the same strings that the tap recognizer and the bar buttons below are given as
// actions, so a renamed action has to change in both places.
VORN_LOAD_TIME_REGISTRATION_END

ImageAttachmentViewController::ImageAttachmentViewController(UIImage* image) : _image(image) {}

// The name is kept even when a subclass declines it as its title: the preview does so, yet still
// hands the name on to the full-screen viewer.
void ImageAttachmentViewController::setImageName(NSString* name) {
    _imageName = name;
    if (shouldUseImageNameAsControllerTitle())
        setTitle(name);
}

// The controller's own view is the scroll view that loadView installs, so there is no separate
// member to keep in step.
UIScrollView* ImageAttachmentViewController::scrollView() { return cast<UIScrollView>(view()); }

// For a 1000 x 500 image in a 320 x 480 view this is min(0.32, 0.96) = 0.32. A 100 x 100 image
// gives 3.2, which is why callers that must not enlarge the image cap the result at 1.
CGFloat ImageAttachmentViewController::sizeToFitScaleFactor() {
    const CGSize imageSize = _image ? _image->size() : CGSizeZero;
    // A missing image or one without area would divide by zero below; 1 stands for its natural
    // size.
    if (imageSize.width <= 0 || imageSize.height <= 0)
        return 1;
    const CGSize viewSize = scrollView()->bounds().size;
    return std::min(viewSize.width / imageSize.width, viewSize.height / imageSize.height);
}

void ImageAttachmentViewController::loadView() {
    Ref<UIScrollView> scroll = make<UIScrollView>(CGRectMake(0, 0, 320, 480));
    scroll->setBackgroundColor(UIColor::blackColor().get());
    scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The scroll view asks its delegate which view to scale and tells it about zooms; without this
    // line neither zooming nor recentring would work.
    scroll->setDelegate(this);
    // The image view takes its size from the image, so a zoom scale of 1 shows the image at its
    // own size.
    _imageView = make<UIImageView>(_image.get());
    scroll->addSubview(_imageView.get());
    Ref<UITapGestureRecognizer> doubleTap = make<UITapGestureRecognizer>(this, "imageViewDoubleTapped:");
    doubleTap->numberOfTapsRequired = 2;
    scroll->addGestureRecognizer(doubleTap.get());
    setView(scroll.get());
}

void ImageAttachmentViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    _imageView->setImage(_image.get());
}

// Fit factor 0.32 allows scales from 0.32 to 2. Fit factor 3.2 allows 1 to 2, so an image smaller
// than the view cannot be shrunk below its own size.
void ImageAttachmentViewController::adjustZoomScaleConstraints() {
    UIScrollView* scroll = scrollView();
    scroll->setMinimumZoomScale(std::min<CGFloat>(sizeToFitScaleFactor(), 1));
    scroll->setMaximumZoomScale(MaximumZoomScale);
}

void ImageAttachmentViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The limits come before the scale, because a scroll view holds its zoom scale within the
    // limits it has at that moment.
    adjustZoomScaleConstraints();
    scrollView()->setZoomScale_animated(std::min<CGFloat>(sizeToFitScaleFactor(), 1), false);
    // Centred explicitly, since setting a scale that is already in force need not report a zoom.
    fixupImageViewOriginAnimated(false, 0);
    if (shouldUseImageNameAsControllerTitle())
        setTitle(_imageName.get());
}

bool ImageAttachmentViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

void ImageAttachmentViewController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation,
                                                                                       NSTimeInterval duration) {
    // The view has its new bounds by now, so the limits, the centring and the fit are all worked
    // out for the new orientation.
    adjustZoomScaleConstraints();
    fixupImageViewOriginAnimated(true, duration);
    fixupZoomScaleForRotationAnimationWithDuration(duration);
}

void ImageAttachmentViewController::fixupZoomScaleForRotationAnimationWithDuration(NSTimeInterval) {
    const CGFloat fit = sizeToFitScaleFactor();
    UIScrollView* scroll = scrollView();
    // _isZoomedToFit still describes the last zoom, measured against the bounds of that time, so
    // an image that fitted before is fitted again. The second test covers an image now smaller
    // than the fit: 640 x 480 at scale 0.5 in a 320 x 480 view grows to about 0.67 in 480 x 320.
    // An image smaller than the view and shown at scale 1 meets neither test and keeps its size.
    if (_isZoomedToFit || (fit <= 1 && fit > scroll->zoomScale()))
        scroll->setZoomScale_animated(fit, true);
}

// Goes back to the scale viewWillAppear starts with, whatever the current zoom, and slides the
// image to its centred place.
void ImageAttachmentViewController::imageViewDoubleTapped(NSObject*) {
    scrollView()->setZoomScale_animated(std::min<CGFloat>(sizeToFitScaleFactor(), 1), true);
    fixupImageViewOriginAnimated(true, DoubleTapCentringDuration);
}

UIView* ImageAttachmentViewController::viewForZoomingInScrollView(UIScrollView*) { return _imageView.get(); }

void ImageAttachmentViewController::scrollViewDidZoom(UIScrollView* scroll) {
    fixupImageViewOriginAnimated(false, 0);
    // Compared with the uncapped factor: at a fit of 0.32, a scale of 0.40 counts as fitted and
    // 0.45 does not.
    _isZoomedToFit = std::fabs(scroll->zoomScale() - sizeToFitScaleFactor()) < ZoomedToFitTolerance;
}

void ImageAttachmentViewController::fixupImageViewOriginAnimated(bool animated, NSTimeInterval duration) {
    // There is nothing to place before loadView has run, and in centre mode the image view places
    // the image by itself.
    if (!_imageView || _imageView->contentMode() == UIViewContentModeCenter)
        return;
    // The frame already includes the zoom. A frame of 320 x 160 in a 320 x 480 view gets the
    // origin (0, 160); a side as long as the view or longer stays at 0, so that it can be scrolled
    // from its edge.
    const CGSize bounds = scrollView()->bounds().size;
    CGRect frame = _imageView->frame();
    frame.origin = CGPointZero;
    if (bounds.width > frame.size.width)
        frame.origin.x = std::floor((bounds.width - frame.size.width) / 2);
    if (bounds.height > frame.size.height)
        frame.origin.y = std::floor((bounds.height - frame.size.height) / 2);
    if (!animated) {
        _imageView->setFrame(frame);
        return;
    }
    UIView::beginAnimations_context(NS("_fixupImageViewOriginAnimattion"), nullptr);
    // The duration applies to the animation block opened just before, so it has to be set inside
    // it and ahead of the frame change.
    UIView::setAnimationDuration(duration);
    _imageView->setFrame(frame);
    UIView::commitAnimations();
}

// The preview.

CGSize ImageAttachmentPreviewController::popoverSizeForImage(UIImage* image) {
    const CGSize size = image ? image->size() : CGSizeZero;
    // The tighter side decides: 640 x 480 gives max(2, 1) = 2 and a preview of 320 x 240. A factor
    // below 1 enlarges a small image.
    const CGFloat factor = std::max(size.width / MaximumPreviewSize.width, size.height / MaximumPreviewSize.height);
    // An image without area previews at the smallest size rather than dividing by zero.
    if (!(factor > 0))
        return CGSizeMake(MinimumPreviewSide, MinimumPreviewSide);
    // The minimum applies to each side by itself, so a long strip loses its proportions here: 1000
    // x 100 has factor 3.125 and becomes 320 x 200 instead of 320 x 32.
    return CGSizeMake(std::max(MinimumPreviewSide, size.width / factor),
                      std::max(MinimumPreviewSide, size.height / factor));
}

void ImageAttachmentPreviewController::viewDidLoad() {
    ImageAttachmentViewController::viewDidLoad();
    setContentSizeForViewInPopover(popoverSizeForImage(image()));
}

void ImageAttachmentPreviewController::viewWillAppear(bool animated) {
    ImageAttachmentViewController::viewWillAppear(animated);
    // An image 400 points wide in a 320-point view has factor 0.8 and gets the button; one 350
    // points wide has about 0.91 and does not.
    if (sizeToFitScaleFactor() <= FullScreenButtonFitFactor) {
        Ref<UIBarButtonItem> button = make<UIBarButtonItem>();
        button->setImage(UIImage::imageNamed(NS("EnterFullScreen.png")).get());
        button->setStyle(UIBarButtonItemStylePlain);
        button->setTarget(this);
        button->setAction("viewFullScreen:");
        navigationItem()->setRightBarButtonItem(button.get());
    } else {
        // The view can appear again with other bounds, so a button from an earlier appearance is
        // removed.
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void ImageAttachmentPreviewController::viewFullScreen(NSObject*) {
    Ref<ImageAttachmentFullScreenViewer> viewer = make<ImageAttachmentFullScreenViewer>(image());
    viewer->setTitle(title());
    viewer->setImageName(imageName());
    // The viewer is presented from the split view controller and not from this preview, whose
    // popover is dismissed right after.
    if (AppController* delegate = cast<AppController>(AppController_Common::appController()))
        if (UIViewController* split = delegate->splitViewController())
            viewer->presentModalOnParentViewController_animatingFromPreviewController(split, this);
    if (_enclosingPopoverController)
        _enclosingPopoverController->dismissPopoverAnimated(true);
}

// The full-screen viewer.

ImageAttachmentFullScreenViewer::ImageAttachmentFullScreenViewer(UIImage* image) : ImageAttachmentViewController(image) {
    setModalPresentationStyle(UIModalPresentationFullScreen);
    setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
}

void ImageAttachmentFullScreenViewer::viewDidLoad() {
    ImageAttachmentViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
}

void ImageAttachmentFullScreenViewer::presentModalOnParentViewController_animatingFromPreviewController(
    UIViewController* parent, ImageAttachmentPreviewController* preview) {
    if (!parent)
        return;
    // Replaces the cover transition chosen in the constructor, and must happen before the style is
    // copied to the navigation controller below.
    if (preview)
        setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    UIApplication* application = UIApplication::sharedApplication();
    // Saved before the change, since done restores this value.
    _savedStatusBarStyle = application->statusBarStyle();
    application->setStatusBarStyle_animated(UIStatusBarStyleBlackOpaque, true);
    Ref<UINavigationController> navigation = make<UINavigationController>(this);
    navigation->navigationBar()->setBarStyle(UIBarStyleBlack);
    // The navigation controller is what gets presented, so the viewer's own styles take effect
    // only when copied to it.
    navigation->setModalPresentationStyle(modalPresentationStyle());
    navigation->setModalTransitionStyle(modalTransitionStyle());
    parent->presentModalViewController_animated(navigation.get(), true);
}

void ImageAttachmentFullScreenViewer::done(NSObject*) {
    UIApplication::sharedApplication()->setStatusBarStyle_animated(static_cast<UIStatusBarStyle>(_savedStatusBarStyle),
                                                                   true);
    dismissModalViewControllerAnimated(true);
}
