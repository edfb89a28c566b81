/*
 * Draws by handing the layer one whole picture, chosen afresh from the view's bounds and editing
 * state whenever the layer is displayed. A bounds change or setEditing marks the layer as needing
 * display, and displayLayer then swaps the picture with implicit animations off. The fade
 * therefore has to be added explicitly by setEditing, which finds both pictures through the same
 * lookup that displayLayer uses.
 */
#include "ui-library/iPad/YJIDocumentPickerBackgroundView.h"

#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(YJIDocumentPickerBackgroundView, UIView)

namespace {

Ref<UIImage> backdrop(CGSize size, bool editing) {
    return UIImage::imageNamed(YJIDocumentPickerBackgroundView::imageNameForSize_editing(size, editing));
}

}  // namespace

YJIDocumentPickerBackgroundView::YJIDocumentPickerBackgroundView(CGRect frame) : UIView(frame) {
    CALayer* backing = layer();
    backing->needsDisplayOnBoundsChange = true;
    backing->setContentsGravity(kCAGravityBottom);
    backing->setBackgroundColor(UIColor::blackColor()->CGColor());
    backing->setNeedsDisplay();
}

YJIDocumentPickerBackgroundView::~YJIDocumentPickerBackgroundView() = default;

NSString* YJIDocumentPickerBackgroundView::imageNameForSize_editing(CGSize size, bool editing) {
    // A square counts as vertical: 1024 by 768 gives the horizontal picture, 768 by 1024 and 768
    // by 768 the vertical one.
    if (size.width > size.height)
        return editing ? NS("YJIFilePickerBackground-Hardboard-Horizontal-Editing.jpg")
                       : NS("YJIFilePickerBackground-Hardboard-Horizontal.jpg");
    return editing ? NS("YJIFilePickerBackground-Hardboard-Vertical-Editing.jpg")
                   : NS("YJIFilePickerBackground-Hardboard-Vertical.jpg");
}

bool YJIDocumentPickerBackgroundView::displayLayer(CALayer* backing) {
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    Ref<UIImage> image = backdrop(bounds().size, _editing);
    backing->setContents(image ? image->CGImage() : nullptr);
    // With no picture the contents are cleared, so the black background shows and the old scale
    // stays.
    if (image)
        backing->setContentsScale(image->scale());
    CATransaction::commit();
    return true;
}

void YJIDocumentPickerBackgroundView::setEditing(bool editing) {
    if (editing == _editing)
        return;
    if (!CATransaction::disableActions()) {
        Ref<CABasicAnimation> fade = CABasicAnimation::animationWithKeyPath(NS("contents"));
        // _editing still holds the old state here and so names the outgoing picture; it may change
        // only after this block.
        Ref<UIImage> from = backdrop(bounds().size, _editing);
        Ref<UIImage> to = backdrop(bounds().size, editing);
        fade->fromValue = from ? from->CGImage() : nullptr;
        fade->toValue = to ? to->CGImage() : nullptr;
        fade->fillMode = kCAFillModeForwards;
        fade->duration = CATransaction::animationDuration();
        layer()->addAnimation_forKey(fade.get(), YJIDocumentPickerBackgroundViewEditingAnimationKey);
    }
    _editing = editing;
    layer()->setNeedsDisplay();
}
