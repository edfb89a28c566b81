/*
 * Draws one segment by picking its background images from its style and its place in the row.
 * Style and position are stored state, and a change to either runs updateBackgroundImages, which
 * resolves a file name, loads the image and makes it resizable for both the normal and selected
 * states. The foreground image is embossed once, when it is set, so the style should be set before
 * it.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControlButton.h"

#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

VORN_DEFINE_CLASS(YJIInspectorSegmentedControlButton, UIButton)

namespace {

// The position indexes the table directly and must be 0, 1 or 2; callers bring other values into
// range first.
NSString* backgroundImageName(bool dark, int position, bool selected) {
    static NSString* const names[2][3][2] = {
        {{NS("YJISegmentLeftEndNormal.png"), NS("YJISegmentLeftEndSelected.png")},
         {NS("YJISegmentMiddleNormal.png"), NS("YJISegmentMiddleSelected.png")},
         {NS("YJISegmentRightEndNormal.png"), NS("YJISegmentRightEndSelected.png")}},
        {{NS("YJIDarkSegmentLeftEndNormal.png"), NS("YJIDarkSegmentLeftEndSelected.png")},
         {NS("YJIDarkSegmentMiddleNormal.png"), NS("YJIDarkSegmentMiddleSelected.png")},
         {NS("YJIDarkSegmentRightEndNormal.png"), NS("YJIDarkSegmentRightEndSelected.png")}},
    };
    return names[dark ? 1 : 0][position][selected ? 1 : 0];
}

// Stretched across the middle: a 13-point image evenly, an end image keeping its rounded end.
Ref<UIImage> stretched(UIImage* image, int position) {
    if (!image)
        return nullptr;
    CGFloat left = 6, right = 6;
    // Caps of 6 and 6 leave one point of a 13-point image to stretch. For other widths the
    // 12-point cap lies on the rounded side: left 12 and right 7 for a left end, the reverse for a
    // right end.
    if (image->size().width != 13) {
        const bool leftEnd = position == YJIInspectorSegmentedControlButtonPositionLeft;
        left = leftEnd ? 12 : 7;
        right = leftEnd ? 7 : 12;
    }
    return image->resizableImageWithCapInsets(UIEdgeInsetsMake(0, left, 0, right));
}

}  // namespace

YJIInspectorSegmentedControlButton::YJIInspectorSegmentedControlButton(CGRect frame) : UIButton(frame) {
    setTitleColor_forState(YJIInspector::labelTextColor(), UIControlStateNormal);
    setTitleColor_forState(YJIInspector::disabledLabelTextColor(), UIControlStateDisabled);
    setTitleShadowColor_forState(YJIEmbossShadowColor(true), UIControlStateNormal);
    titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    // A new button already counts as a left end, and setButtonPosition returns early for an
    // unchanged position, so the first backgrounds have to be set here.
    updateBackgroundImages();
}

void YJIInspectorSegmentedControlButton::setButtonPosition(int position) {
    if (position > YJIInspectorSegmentedControlButtonPositionRight)
        position = YJIInspectorSegmentedControlButtonPositionCenter;
    if (position == _buttonPosition)
        return;
    _buttonPosition = position;
    updateBackgroundImages();
}

void YJIInspectorSegmentedControlButton::setImage(UIImage* image) {
    if (image == _image.get())
        return;
    _image = image;
    // The emboss takes the opposite of the dark flag. A null image clears the one shown.
    setImage_forState(image ? YJIMakeEmbossedImage(image, !_dark).get() : nullptr, UIControlStateNormal);
}

void YJIInspectorSegmentedControlButton::setDark(bool dark) {
    _dark = dark;
    updateBackgroundImages();
}

void YJIInspectorSegmentedControlButton::addTarget_action(NSObject* target, SEL action) {
    addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
}

void YJIInspectorSegmentedControlButton::updateBackgroundImages() {
    // setButtonPosition stores a negative position as it is; here it is drawn as a left end, which
    // keeps the table index valid.
    const int position = _buttonPosition < 0 ? YJIInspectorSegmentedControlButtonPositionLeft : _buttonPosition;
    for (bool selected : {false, true}) {
        Ref<UIImage> image = UIImage::imageNamed(backgroundImageName(_dark, position, selected));
        setBackgroundImage_forState(stretched(image, position), selected ? UIControlStateSelected : UIControlStateNormal);
    }
}
