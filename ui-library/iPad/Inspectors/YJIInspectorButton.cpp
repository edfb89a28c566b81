/*
 * Registers a push button's backgrounds and title colours per control state at construction,
 * leaving UIButton to switch between them, and embosses the picture when it is set.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorButton.h"

#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

VORN_DEFINE_CLASS(YJIInspectorButton, UIButton)

namespace {

// Stretching between halves of its width, the full height kept.
Ref<UIImage> backgroundImage(NSString* name) {
    Ref<UIImage> image = UIImage::imageNamed(name);
    // A missing picture leaves that state without a background of its own instead of reading the
    // size of null.
    if (!image)
        return nullptr;
    // The cast drops the fraction: a picture 21 wide gets a left cap of 10, so the single column
    // after it stretches and 10 remain on the right.
    return image->stretchableImageWithLeftCapWidth_topCapHeight(static_cast<NSInteger>(image->size().width / 2), 0);
}

}  // namespace

YJIInspectorButton::YJIInspectorButton(CGRect frame) : UIButton(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
    setClearsContextBeforeDrawing(true);
    setBackgroundImage_forState(backgroundImage(NS("YJIInspectorButton-Normal.png")), UIControlStateNormal);
    setBackgroundImage_forState(backgroundImage(NS("YJIInspectorButton-Selected.png")), UIControlStateSelected);
    setBackgroundImage_forState(backgroundImage(NS("YJIInspectorButton-Highlighted.png")), UIControlStateHighlighted);
    setTitleColor_forState(YJIInspector::labelTextColor(), UIControlStateNormal);
    setTitleColor_forState(YJIInspector::disabledLabelTextColor(), UIControlStateDisabled);
    setTitleShadowColor_forState(YJIEmbossShadowColor(true), UIControlStateNormal);
    titleLabel()->setShadowOffset(CGSizeMake(0, 1));
}

void YJIInspectorButton::setImage(UIImage* image) {
    // Compares identity, so setting the same picture again doesn't emboss it twice.
    if (image == _image.get())
        return;
    // Keeps the plain picture, which image() returns and the test above needs; the embossed one
    // goes to the button alone.
    _image = image;
    setImage_forState(YJIMakeEmbossedImage(image, true), UIControlStateNormal);
}
