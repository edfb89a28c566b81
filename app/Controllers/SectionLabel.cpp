/*
 * Keeps a line of text placed directly after an image of varying width. The image and the text may
 * be set in either order, as both setters finish in positionTextLabel, which works from the
 * current image view and text.
 */
#include "app/Controllers/SectionLabel.h"

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"

VORN_DEFINE_CLASS(SectionLabel, UIView)

SectionLabel::SectionLabel(CGRect frame) : UIView(frame) {
    // An empty view from the start lets setText place the text before there is an image.
    _imageView = make<UIImageView>(CGRectZero);
    addSubview(_imageView.get());
    _textLabel = make<UILabel>(CGRectZero);
    _textLabel->setFont(UIFont::fontWithName_size(NS("Helvetica"), 20).get());
    _textLabel->setTextColor(UIColor::blackColor().get());
    _textLabel->setShadowColor(UIColor::whiteColor().get());
    _textLabel->setShadowOffset(CGSizeMake(0, 1));
    _textLabel->setBackgroundColor(UIColor::clearColor().get());
    addSubview(_textLabel.get());
}

void SectionLabel::setTypeImage(UIImage* image) {
    _typeImage = image;
    // Without this the old picture would stay on screen beside its replacement.
    _imageView->removeFromSuperview();
    _imageView = make<UIImageView>(image);
    _imageView->setContentMode(UIViewContentModeCenter);
    _imageView->setFrame(CGRectMake(0, 0, image ? image->size().width : 0, Height));
    addSubview(_imageView.get());
    positionTextLabel();
}

void SectionLabel::setText(NSString* text) {
    _textLabel->setText(text);
    positionTextLabel();
}

// With an image 30 wide and text 50 wide this is 30 + 10 + 50 = 90.
CGFloat SectionLabel::labelWidth() const { return CGRectGetMaxX(_textLabel->frame()); }

void SectionLabel::positionTextLabel() {
    NSString* text = _textLabel->text();
    const CGFloat width = text ? sizeWithFont(text, _textLabel->font()).width : 0;
    _textLabel->setFrame(CGRectMake(CGRectGetMaxX(_imageView->frame()) + TextGap, 0, width, Height));
}
