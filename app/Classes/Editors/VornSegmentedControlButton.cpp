/*
 * Draws one segment with artwork chosen by its position and reports a touch the moment it begins.
 * The constructor sets title colours and shadows for tablet or phone and applies the first
 * artwork; a later change of position swaps the images. Changing the selected state asks the
 * superview for layout, which is how the control learns to reorder its segments.
 */
#include "app/Classes/Editors/VornSegmentedControlButton.h"

#include <algorithm>

#include "app/UIKit-Extensions/UIButton+Extensions.h"
#include "platform/UIKit/UIDevice.h"

VORN_DEFINE_CLASS(VornSegmentedControlButton, UIButton)

namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// Plain pointers without ownership; segmentImage gives up its reference so that they stay valid
// for the whole run.
struct SegmentArtwork {
    UIImage* normal;
    UIImage* selected;
};

UIImage* segmentImage(NSString* name) {
    Ref<UIImage> image = UIImage::imageNamed(name);
    // The left 10 points are a cap that keeps its width while the image stretches sideways. An
    // image that is not found gives null.
    return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(10, 0).leakRef() : nullptr;
}

// Loaded once for the class, left end, middle and right end.
const SegmentArtwork& artworkForPosition(NSInteger position) {
    // Filled on the first call, when the first button is constructed. The rows must keep the order
    // of the Position values, which index them.
    static const SegmentArtwork artwork[] = {
        {segmentImage(NS("VornBarSegmentLeftEndNormal.png")), segmentImage(NS("VornBarSegmentLeftEndSelected.png"))},
        {segmentImage(NS("VornBarSegmentMiddleNormal.png")), segmentImage(NS("VornBarSegmentMiddleSelected.png"))},
        {segmentImage(NS("VornBarSegmentRightEndNormal.png")), segmentImage(NS("VornBarSegmentRightEndSelected.png"))},
    };
    return artwork[std::clamp<NSInteger>(position, 0, 2)];
}

}  // namespace

VornSegmentedControlButton::VornSegmentedControlButton(CGRect frame) : UIButton(frame) {
    setTitleLabelFont(this, UIFont::boldSystemFontOfSize(TitleFontSize).get());
    if (isPad()) {
        setTitleColor_forState(UIColor::darkGrayColor().get(), UIControlStateNormal);
        setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateSelected);
        setTitleColor_forState(UIColor::lightGrayColor().get(), UIControlStateDisabled);
        setTitleShadowColor_forState(UIColor::colorWithWhite_alpha(1, 0.5).get(), UIControlStateNormal);
        setTitleShadowColor_forState(UIColor::colorWithWhite_alpha(0, 0.5).get(), UIControlStateSelected);
        setTitleLabelShadowOffset(this, CGSizeMake(0, 1));
    } else {
        setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
        setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateSelected);
        setTitleColor_forState(UIColor::colorWithWhite_alpha(1, 0.5).get(), UIControlStateDisabled);
        setTitleShadowColor_forState(UIColor::colorWithWhite_alpha(0, 0.4).get(), UIControlStateNormal);
        setTitleShadowColor_forState(UIColor::clearColor().get(), UIControlStateDisabled);
        setTitleLabelShadowOffset(this, CGSizeMake(0, -1));
    }
    // Needed here because setButtonPosition returns early for the left end, the initial position,
    // and would leave a first segment without artwork.
    updateBackgroundImages();
}

void VornSegmentedControlButton::setButtonPosition(NSInteger position) {
    // Only the upper side is limited here. A position of 5 is stored as 2, while -3 is stored as
    // it is and drawn as the left end by the clamp in artworkForPosition.
    position = std::min<NSInteger>(position, RightEnd);
    if (position == _buttonPosition)
        return;
    _buttonPosition = position;
    updateBackgroundImages();
}

void VornSegmentedControlButton::updateBackgroundImages() {
    const SegmentArtwork& artwork = artworkForPosition(_buttonPosition);
    setBackgroundImage_forState(artwork.normal, UIControlStateNormal);
    setBackgroundImage_forState(artwork.selected, UIControlStateSelected);
}

void VornSegmentedControlButton::setSelected(bool selected) {
    UIButton::setSelected(selected);
    // On tablets the normal title has a light shadow below it and the selected one a dark shadow
    // above, so the offset turns with the state. Phones keep the one offset from the constructor.
    if (isPad())
        setTitleLabelShadowOffset(this, selected ? CGSizeMake(0, -1) : CGSizeMake(0, 1));
    // There is no superview until the control's first layout has added the button.
    if (UIView* control = superview())
        control->setNeedsLayout();
}

void VornSegmentedControlButton::touchesBegan_withEvent(NSSet*, UIEvent* event) {
    // The base implementation is not called, so touch-down is the only event sent from here, and a
    // disabled segment sends none.
    if (isEnabled())
        sendActionsForEvent(UIControlEventTouchDown, event);
}
