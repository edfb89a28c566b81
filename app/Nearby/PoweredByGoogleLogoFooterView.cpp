/*
 * Keeps one image at its own size against the right edge, so a wider view moves the logo without
 * stretching it. Measuring and layout both read the current image and count a missing one as zero
 * by zero.
 */
#include "app/Nearby/PoweredByGoogleLogoFooterView.h"

VORN_DEFINE_CLASS(PoweredByGoogleLogoFooterView, UIView)

PoweredByGoogleLogoFooterView::PoweredByGoogleLogoFooterView(CGRect frame) : UIView(frame) {
    _poweredByGoogleLogoImageView = make<UIImageView>(UIImage::imageNamed(NS("powered-by-google-on-white.png")).get());
    addSubview(_poweredByGoogleLogoImageView.get());
}

CGSize PoweredByGoogleLogoFooterView::sizeThatFits(CGSize) {
    UIImage* image = _poweredByGoogleLogoImageView->image();
    const CGSize own = image ? image->size() : CGSizeZero;
    return CGSizeMake(own.width + 2 * RightInset, own.height + 2 * TopInset);
}

void PoweredByGoogleLogoFooterView::layoutSubviews() {
    UIView::layoutSubviews();
    UIImage* image = _poweredByGoogleLogoImageView->image();
    const CGSize own = image ? image->size() : CGSizeZero;
    // In a view 320 wide, a logo 100 wide starts at 320 - 10 - 100 = 210.
    _poweredByGoogleLogoImageView->setFrame(
        CGRectMake(bounds().size.width - RightInset - own.width, TopInset, own.width, own.height));
}
