#pragma once
// Shows an image attachment in a zoomable black scroll view that keeps the image centred, fits
// it to the view on a double tap and after rotation, and zooms from the fit size (at most 100 %)
// to twice the image's size. ImageAttachmentPreviewController shows it in a popover sized from
// the image, with a button that opens ImageAttachmentFullScreenViewer when the image is much
// larger than the preview.
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UIViewController.h"

class ImageAttachmentViewController : public UIViewController, public UIScrollViewDelegate {
    VORN_DECLARE_CLASS(ImageAttachmentViewController)
public:
    static constexpr CGFloat MaximumZoomScale = 2;
    static constexpr CGFloat ZoomedToFitTolerance = 0.1;
    static constexpr NSTimeInterval DoubleTapCentringDuration = 0.2;

    explicit ImageAttachmentViewController(UIImage* image);

    UIImage* image() const { return _image.get(); }
    NSString* imageName() const { return _imageName.get(); }
    void setImageName(NSString* name);
    virtual bool shouldUseImageNameAsControllerTitle() const { return true; }
    UIImageView* imageView() const { return _imageView.get(); }
    UIScrollView* scrollView();
    bool isZoomedToFit() const { return _isZoomedToFit; }
    // The smaller of the view's width and height over the image's.
    CGFloat sizeToFitScaleFactor();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;
    void imageViewDoubleTapped(NSObject* recognizer);

    UIView* viewForZoomingInScrollView(UIScrollView* scrollView) override;
    void scrollViewDidZoom(UIScrollView* scrollView) override;

    // Centres the image where the view is larger than it, else puts it at the origin.
    void fixupImageViewOriginAnimated(bool animated, NSTimeInterval duration);

private:
    void adjustZoomScaleConstraints();
    void fixupZoomScaleForRotationAnimationWithDuration(NSTimeInterval duration);

    Ref<UIImage> _image;
    Ref<NSString> _imageName;
    Ref<UIImageView> _imageView;
    bool _isZoomedToFit = false;
};

class ImageAttachmentPreviewController : public ImageAttachmentViewController {
    VORN_DECLARE_CLASS(ImageAttachmentPreviewController)
public:
    static constexpr CGSize MaximumPreviewSize = {320, 480};
    static constexpr CGFloat MinimumPreviewSide = 200;
    static constexpr CGFloat FullScreenButtonFitFactor = 0.8;

    using ImageAttachmentViewController::ImageAttachmentViewController;

    // The image scaled to fit 320 x 480, each side at least 200 points.
    static CGSize popoverSizeForImage(UIImage* image);
    UIPopoverController* enclosingPopoverController() const { return _enclosingPopoverController.get(); }
    void setEnclosingPopoverController(UIPopoverController* popover) { _enclosingPopoverController = popover; }
    bool shouldUseImageNameAsControllerTitle() const override { return false; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewFullScreen(NSObject* sender);

private:
    Ref<UIPopoverController> _enclosingPopoverController;
};

class ImageAttachmentFullScreenViewer : public ImageAttachmentViewController {
    VORN_DECLARE_CLASS(ImageAttachmentFullScreenViewer)
public:
    explicit ImageAttachmentFullScreenViewer(UIImage* image);

    void viewDidLoad() override;
    void presentModalOnParentViewController(UIViewController* parent) {
        presentModalOnParentViewController_animatingFromPreviewController(parent, nullptr);
    }
    void presentModalOnParentViewController_animatingFromPreviewController(UIViewController* parent,
                                                                          ImageAttachmentPreviewController* preview);
    void done(NSObject* sender);

private:
    NSInteger _savedStatusBarStyle = 0;
};
