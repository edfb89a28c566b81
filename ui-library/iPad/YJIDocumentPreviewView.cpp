/*
 * Shows a document's preview with a shadow or selection border, a badge and a progress bar.
 * Setters record state and ask for layout, and layoutSubviews turns that state into frames,
 * contents and shadow. The insets tie sizing to layout: previewRectInFrame adds them around a
 * document's image and imageBounds takes them off again, so a frame worked out before the selected
 * or dragging state changes no longer fits the image exactly.
 */
#include "ui-library/iPad/YJIDocumentPreviewView.h"

#include <cmath>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/CoreGraphics/CGPath.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(YJIDocumentPreviewView, UIView)

namespace {

// Room around the image for the selection border, and for the shadow otherwise.
constexpr CGFloat selectionInset = 11;
// A group's frame inside the frame it is given.
constexpr CGFloat groupInset = 16;

// The reverse of UIEdgeInsetsInsetRect: 186 x 140 at (57, 80) with insets of 2, 2, 3 and 2 (top,
// left, bottom, right) becomes 190 x 145 at (55, 78).
CGRect outset(CGRect rect, UIEdgeInsets insets) {
    return CGRectMake(rect.origin.x - insets.left, rect.origin.y - insets.top, rect.size.width + insets.left + insets.right,
                      rect.size.height + insets.top + insets.bottom);
}

}  // namespace

// The image layer is made here and kept for the view's life, so other methods use it without a
// null check; the selection layer, badge and bar exist only while they are wanted.
YJIDocumentPreviewView::YJIDocumentPreviewView(CGRect frame) : UIView(frame) {
    _imageLayer = make<YJIDocumentPreviewImageLayer>();
    _imageLayer->setOpaque(true);
    layer()->addSublayer(_imageLayer.get());
}

YJIDocumentPreviewView::~YJIDocumentPreviewView() = default;

// State

void YJIDocumentPreviewView::setNeedsLayoutHereAndAbove() {
    // Orientation, selection and a new preview can change what previewRectInFrame returns, so the
    // superview is asked to lay out too and can give this view a new frame.
    if (superview())
        superview()->setNeedsLayout();
    setNeedsLayout();
}

void YJIDocumentPreviewView::setLandscape(bool landscape) {
    if (_landscape == landscape)
        return;
    _landscape = landscape;
    setNeedsLayoutHereAndAbove();
}

void YJIDocumentPreviewView::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    if (_selected && !_selectionLayer) {
        YJIWithoutAnimating([&] {
            _selectionLayer = make<CALayer>();
            _selectionLayer->setName(NS("selection"));
            if (Ref<UIImage> border = UIImage::imageNamed(NS("YJIDocumentPreviewViewSelectedBorder.png"))) {
                CGSize size = border->size();
                _selectionLayer->setContents(border->CGImage());
                _selectionLayer->setContentsScale(border->scale());
                // Keeps the outer 11 points unstretched and lets only the middle grow. The rect is
                // in fractions of the image: one 44 points wide gives x 0.25 and width 0.5. The
                // image must be larger than 22 points each way to leave a middle.
                _selectionLayer->setContentsCenter(CGRectMake(selectionInset / size.width, selectionInset / size.height,
                                                              (size.width - 2 * selectionInset) / size.width,
                                                              (size.height - 2 * selectionInset) / size.height));
            }
            // Goes below the image layer, so the image covers the middle of the border and only
            // the rim around it shows.
            layer()->insertSublayer_below(_selectionLayer.get(), _imageLayer.get());
        });
    } else if (!_selected && _selectionLayer) {
        _selectionLayer->removeFromSuperlayer();
        _selectionLayer = nullptr;
    }
    setNeedsLayoutHereAndAbove();
}

// Setting a flag to the value it already has causes no layout. A change marks this view alone, not
// its superview.
#define YJI_PREVIEW_VIEW_FLAG_SETTER(setter, field) \
    void YJIDocumentPreviewView::setter(bool value) { \
        if (field == value)                            \
            return;                                    \
        field = value;                                 \
        setNeedsLayout();                              \
    }
YJI_PREVIEW_VIEW_FLAG_SETTER(setGroup, _group)
YJI_PREVIEW_VIEW_FLAG_SETTER(setDraggingSource, _draggingSource)
YJI_PREVIEW_VIEW_FLAG_SETTER(setHighlighted, _highlighted)
YJI_PREVIEW_VIEW_FLAG_SETTER(setDownloadRequested, _downloadRequested)
YJI_PREVIEW_VIEW_FLAG_SETTER(setDownloading, _downloading)
#undef YJI_PREVIEW_VIEW_FLAG_SETTER

void YJIDocumentPreviewView::applyRasterization() {
    // The rasterization scale follows the main screen because the default of 1 would make the
    // cached bitmap look blurred on a screen of scale 2.
    layer()->setValue_forKey(NSNumber::numberWithBool(_needsAntialiasingBorder).get(), NS("shouldRasterize"));
    layer()->setValue_forKey(NSNumber::numberWithDouble(UIScreen::mainScreen()->scale()).get(), NS("rasterizationScale"));
}

void YJIDocumentPreviewView::setNeedsAntialiasingBorder(bool needsAntialiasingBorder) {
    if (_needsAntialiasingBorder == needsAntialiasingBorder)
        return;
    _needsAntialiasingBorder = needsAntialiasingBorder;
    applyRasterization();
    setNeedsLayout();
}

void YJIDocumentPreviewView::addPreview(YJIDocumentPreview* preview) {
    if (!_previews)
        _previews = NSMutableArray::array();
    // The group flag is read at this moment, so setGroup(true) has to come before a group's
    // previews are added; until then each new preview replaces the last.
    if (!_group)
        _previews->removeAllObjects();
    _previews->addObject(preview);
    setNeedsLayoutHereAndAbove();
}

// Asks for no layout, so the image layer keeps its contents until the next layout pass. The
// emptied array stays, so previews() is then empty and not null.
void YJIDocumentPreviewView::discardPreviews() {
    if (_previews)
        _previews->removeAllObjects();
}

// Order matters: addSubview puts the view's layer among the sublayers, and adding that same layer
// again moves it to the end of the list, on top.
void YJIDocumentPreviewView::addOverlaySubview(UIView* view) {
    addSubview(view);
    // The view's layer goes where the view goes among the subviews, which is below the image
    // layer; the badge and the bar show over the image.
    layer()->addSublayer(view->layer());
}

void YJIDocumentPreviewView::setStatusImage(UIImage* image) {
    // Compares pointers, and also covers null when there is no badge, since statusImage() is null
    // then.
    if (image == statusImage())
        return;
    if (image) {
        if (!_statusImageView) {
            _statusImageView = make<UIImageView>(CGRectZero);
            addOverlaySubview(_statusImageView.get());
        }
        _statusImageView->setImage(image);
    } else if (_statusImageView) {
        _statusImageView->removeFromSuperview();
        _statusImageView = nullptr;
    }
    applyRasterization();
    setNeedsLayout();
}

void YJIDocumentPreviewView::setShowsProgress(bool showsProgress) {
    // Each showing makes a new bar, so progress set before the bar was last hidden is not carried
    // over.
    if (showsProgress && !_transferProgressView) {
        _transferProgressView = make<UIProgressView>(UIProgressViewStyleDefault);
        addOverlaySubview(_transferProgressView.get());
    } else if (!showsProgress && _transferProgressView) {
        _transferProgressView->removeFromSuperview();
        _transferProgressView = nullptr;
    }
    applyRasterization();
    setNeedsLayout();
}

// Does nothing while no bar shows, so setShowsProgress(true) has to come first.
void YJIDocumentPreviewView::setProgress(float progress) {
    if (_transferProgressView)
        _transferProgressView->setProgress(progress);
}

// Geometry

UIEdgeInsets YJIDocumentPreviewView::_edgeInsets() const {
    // Selection wins over dragging when both are set. The plain case has one more point at the
    // bottom, where the shadow is offset downwards.
    if (_selected)
        return UIEdgeInsetsMake(selectionInset, selectionInset, selectionInset, selectionInset);
    if (_draggingSource)
        return UIEdgeInsetsMake(0, 0, 0, 0);
    return UIEdgeInsetsMake(2, 2, 3, 2);
}

// Returns null both before the first preview and after discardPreviews. The pointer is borrowed
// from _previews and holds only while the preview stays there.
YJIDocumentPreview* YJIDocumentPreviewView::lastPreview() const {
    return _previews && _previews->count() ? cast<YJIDocumentPreview>(_previews->lastObject()) : nullptr;
}

CGSize YJIDocumentPreviewView::previewSize() const {
    YJIDocumentPreview* preview = lastPreview();
    if (preview && preview->type() == YJIDocumentPreviewTypeRegular) {
        CGFloat scale = YJIDocumentPreview::previewImageScale();
        CGSize pixels = preview->size();
        // Rounds down to whole points: at a scale of 2, 373 pixels give 186.
        return CGSizeMake(std::floor(pixels.width / scale), std::floor(pixels.height / scale));
    }
    return YJIDocumentPreview::maximumPreviewSizeForLandscape(_landscape);
}

CGRect YJIDocumentPreviewView::previewRectInFrame(CGRect frame) {
    if (_group)
        return CGRectInset(frame, groupInset, groupInset);
    CGSize size = previewSize();
    // Flooring keeps the image's origin on whole points. A 174 x 225 preview in a 300 x 300 frame
    // starts at y 150 - 112.5 = 37.5, which becomes 37; the insets then move the view's top to 35.
    CGRect rect = CGRectMake(std::floor(CGRectGetMidX(frame) - size.width / 2), std::floor(CGRectGetMidY(frame) - size.height / 2),
                             size.width, size.height);
    return outset(rect, _edgeInsets());
}

CGRect YJIDocumentPreviewView::fitPreviewRectInFrame(CGRect frame) {
    if (_group)
        return CGRectInset(frame, groupInset, groupInset);
    YJIDocumentPreview* preview = lastPreview();
    CGSize size = preview && preview->type() == YJIDocumentPreviewTypeRegular
                      ? preview->size()
                      : YJIDocumentPreview::maximumPreviewSizeForLandscape(_landscape);
    // The insets are added after fitting, so the result can stick out of the frame: an image
    // fitted to a width of 186 gives a view 190 wide, starting 2 points to the left.
    return outset(HVCenterOrFitSizeInRect(frame, size), _edgeInsets());
}

CGRect YJIDocumentPreviewView::imageBounds() { return UIEdgeInsetsInsetRect(bounds(), _edgeInsets()); }

void YJIDocumentPreviewView::layoutSubviews() {
    // Taking the insets off empty bounds would give the image a negative size, -4 x -5 in the
    // plain case.
    if (CGRectEqualToRect(bounds(), CGRectZero))
        return;
    CGRect imageRect = imageBounds();
    // A new frame changes bounds and position, two of the keys the image layer supplies its own
    // animations for.
    YJIWithLayerActionsMatchingViewAnimations([&] { _imageLayer->setFrame(imageRect); });
    if (!_group) {
        YJIDocumentPreview* preview = lastPreview();
        _imageLayer->setContents(preview ? preview->image() : nullptr);
    }
    _imageLayer->setOpacity(_highlighted || _downloadRequested ? 0.5f : 1.0f);
    YJIWithLayerActionsMatchingViewAnimations([&] {
        if (_selected || _draggingSource) {
            _imageLayer->setValue_forKey(nullptr, NS("shadowPath"));
            _imageLayer->setShadowColor(nullptr);
            _imageLayer->setShadowOpacity(0);
        } else {
            // The path is in the image layer's own coordinates, so it starts at 0, 0 and not at
            // the origin of imageRect. It depends on the size, so each layout builds it again.
            _imageLayer->setValue_forKey(
                CGPathCreateWithRect(CGRectMake(0, 0, imageRect.size.width, imageRect.size.height), nullptr).get(),
                NS("shadowPath"));
            _imageLayer->setShadowOpacity(1);
            _imageLayer->setShadowRadius(1.25);
            _imageLayer->setShadowOffset(CGSizeMake(0, 1));
            _imageLayer->setShadowColor(UIColor::colorWithWhite_alpha(0, 0.75)->CGColor());
        }
    });
    if (_selectionLayer)
        YJIWithoutLayerActions([&] {
            // While selected, this undoes the insets imageBounds took off, so the border fills the
            // view's bounds exactly.
            _selectionLayer->setFrame(CGRectInset(imageRect, -selectionInset, -selectionInset));
        });
    // A badge image can only come from _statusImageView, so that view is not null inside this
    // block.
    if (UIImage* badge = statusImage()) {
        CGSize size = badge->size();
        YJIWithoutAnimating([&] {
            _statusImageView->setFrame(CGRectMake(CGRectGetMaxX(imageRect) - size.width, CGRectGetMinY(imageRect), size.width,
                                                  size.height));
        });
    }
    if (_transferProgressView) {
        CGRect inner = CGRectInset(imageRect, 16, 16);
        CGSize size = _transferProgressView->sizeThatFits(inner.size);
        YJIWithoutAnimating([&] {
            // Only the height comes from sizeThatFits; the width is that of the inner rect. For an
            // image of 186 x 140 at (2, 2), the bar starts at x 18, is 154 wide and ends at y 126.
            _transferProgressView->setFrame(
                CGRectMake(inner.origin.x, CGRectGetMaxY(inner) - size.height, inner.size.width, size.height));
        });
    }
}

Ref<UIImage> YJIDocumentPreviewView::snapshotImage() {
    if (_group) {
        static bool reported = false;
        // The static flag is shared by all views, so the report is made once per process.
        if (!std::exchange(reported, true))
            KZFinishPortingLater("Want a special case for this?");
        // The leading :: is needed because the member of the same name hides the free function.
        return ::snapshotImage(this);
    }
    if (_draggingSource)
        return ::snapshotImage(this);
    YJIDocumentPreview* preview = lastPreview();
    if (!preview || preview->type() == YJIDocumentPreviewTypeRegular) {
        // Hands out the preview's own bitmap, without shadow, border or badge. At scale 1 its size
        // in points equals its size in pixels.
        if (preview && preview->image())
            return UIImage::imageWithCGImage_scale_orientation(preview->image(), 1, UIImageOrientationUp);
        // Callers have to expect null: with no preview, or a regular one without an image, there
        // is nothing to show.
        return nullptr;
    }
    return ::snapshotImage(this);
}
