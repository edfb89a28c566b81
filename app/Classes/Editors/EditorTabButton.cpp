/*
 * Lays out a custom button with its image above its title by overriding the two rectangle methods;
 * both work from the content rectangle passed in.
 */
#include "app/Classes/Editors/EditorTabButton.h"

#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(EditorTabButton, UIButton)

EditorTabButton::EditorTabButton(CGRect frame) : UIButton(frame, UIButtonTypeCustom) {
    imageView()->setContentMode(UIViewContentModeCenter);
    titleLabel()->setTextAlignment(UITextAlignmentCenter);
}

CGRect EditorTabButton::imageRectForContentRect(CGRect r) {
    Ref<UIImage> image = currentImage();
    if (!image)
        return CGRectZero;
    const CGSize size = image->size();
    // A 30 point image in a width of 75 starts at 22.5; rounding outward gives x 22 and width 31,
    // and the centre content mode keeps the image unscaled.
    return CGRectIntegral(CGRectMake(r.origin.x + (r.size.width - size.width) / 2, r.origin.y + ImageTop, size.width,
                                     size.height));
}

CGRect EditorTabButton::titleRectForContentRect(CGRect r) {
    // For 90 x 60 points the band is 30 high and starts at 60 - 3 - 30 = 27.
    const CGFloat band = r.size.width / 3;
    return CGRectIntegral(
        CGRectMake(r.origin.x, r.origin.y + r.size.height - TitleBottomMargin - band, r.size.width, band));
}
