/*
 * Draws and sizes the bubble pin. Setting an annotation or a dot image leads to remeasure, which
 * caches the texts with their sizes and fits the frame to them; drawRect then paints from those
 * cached values, while layoutSubviews places the two image views. Both rely on the frame having
 * been sized first.
 */
#include "app/Nearby/NearbyContextAnnotationView.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(NearbyContextAnnotationView, MKAnnotationView)

const NearbyContextAnnotationView::Artwork& NearbyContextAnnotationView::artwork() {
    static const Artwork* const shared = [] {
        auto* made = new Artwork;
        made->titleFont = UIFont::fontWithName_size(NS("Helvetica-Bold"), 16);
        made->subtitleFont = UIFont::fontWithName_size(NS("Helvetica"), 12);
        made->left = UIImage::imageNamed(NS("MapAnnotationBubble-Left.png"));
        made->body = UIImage::imageNamed(NS("MapAnnotationBubble-Body.png"));
        made->callout = UIImage::imageNamed(NS("MapAnnotationBubble-Callout.png"));
        made->right = UIImage::imageNamed(NS("MapAnnotationBubble-Right.png"));
        const CGFloat leftWidth = made->left ? made->left->size().width : 0;
        const CGFloat rightWidth = made->right ? made->right->size().width : 0;
        // With caps 10 points wide each, the allowance is 28, which leaves 200 - 28 - 4 = 168
        // points for the title and 320 - 28 - 4 = 288 for the counts. A missing image counts as
        // width 0.
        made->capAllowance = leftWidth + rightWidth + 8;
        made->textWidthLimit = MaximumWidth - made->capAllowance - 4;
        made->countsWidthLimit = MaximumCountsWidth - made->capAllowance - 4;
        return made;
    }();
    return *shared;
}

NearbyContextAnnotationView::NearbyContextAnnotationView(NSObject* annotation, NSString* reuseIdentifier)
    : MKAnnotationView(annotation, reuseIdentifier) {
    setFrame(CGRectMake(0, 0, MinimumWidth, BubbleHeight));
    setEnabled(true);
    setCanShowCallout(false);
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    // The offset is -29 and ignores the dot's height on purpose of the geometry: with a 20 point
    // dot the view is 77 high, its bottom lies 9.5 points below the coordinate, and the dot's
    // middle falls within half a point of it.
    setCenterOffset(CGPointMake(0, -std::ceil(BubbleHeight / 2)));
    // The background image may be larger than the dot and reach past the view's bottom edge, where
    // clipping would cut it off.
    setClipsToBounds(false);
    // Added before the dot's view, so it lies behind it.
    addSubview(_annotationBackgroundImageView.get());
    addSubview(_annotationImageView.get());
    remeasure();
}

namespace {

// Two nulls are the same text; a null and a string are not.
bool sameText(NSString* a, NSString* b) { return a == b || (a && b && a->isEqualToString(b)); }

}  // namespace

void NearbyContextAnnotationView::measureTexts() {
    const Artwork& art = artwork();
    _titleSize = _title ? sizeWithFont_forWidth_lineBreakMode(_title.get(), art.titleFont.get(), art.textWidthLimit,
                                                              NSLineBreakByTruncatingTail)
                        : CGSizeZero;
    _numberContainedSize = _subtitle ? sizeWithFont_forWidth_lineBreakMode(_subtitle.get(), art.subtitleFont.get(),
                                                                           art.countsWidthLimit,
                                                                           NSLineBreakByTruncatingTail)
                                     : CGSizeZero;
}

CGSize NearbyContextAnnotationView::measuredSize() {
    if (!annotation())
        return CGSizeMake(MinimumWidth, BubbleHeight);
    const CGFloat width = std::ceil(std::max(
        MinimumWidth, std::max(_titleSize.width, _numberContainedSize.width) + artwork().capAllowance));
    UIImage* dot = annotationImage();
    return CGSizeMake(width, BubbleHeight + (dot ? dot->size().height : 0));
}

bool NearbyContextAnnotationView::remeasure() {
    MKAnnotation* adopted = MKAnnotationOf(annotation());
    Ref<NSString> title = adopted ? adopted->title() : nullptr;
    Ref<NSString> subtitle = adopted ? adopted->subtitle() : nullptr;
    // A map refresh gives the views back to pins of the same contexts: texts measured before
    // are not laid out again.
    const bool changed = !sameText(title.get(), _title.get()) || !sameText(subtitle.get(), _subtitle.get());
    _title = title;
    _subtitle = subtitle;
    if (changed)
        measureTexts();
    // The size is checked even when the texts are unchanged, because a new dot image alters the
    // height alone. The frame is set only on a real difference, and its origin is kept.
    const CGSize size = measuredSize();
    const CGRect frame = this->frame();
    if (frame.size.width != size.width || frame.size.height != size.height)
        setFrame(CGRectMake(frame.origin.x, frame.origin.y, size.width, size.height));
    return changed;
}

CGSize NearbyContextAnnotationView::sizeThatFits(CGSize) { return measuredSize(); }

void NearbyContextAnnotationView::setAnnotation(NSObject* annotation) {
    // Has to be read before the base class replaces the annotation. Gaining or losing an
    // annotation needs a redraw even if both texts stay null, since drawRect paints nothing
    // without one.
    const bool hadAnnotation = this->annotation() != nullptr;
    MKAnnotationView::setAnnotation(annotation);
    if (remeasure() || hadAnnotation != (annotation != nullptr))
        setNeedsDisplay();
}

void NearbyContextAnnotationView::setAnnotationImage(UIImage* image) {
    if (image == annotationImage())
        return;
    _annotationImageView->setImage(image);
    setNeedsDisplay();
    setNeedsLayout();
    // Runs after the new image is in place, because the measured height reads it from there.
    remeasure();
}

void NearbyContextAnnotationView::setAnnotationBackgroundImage(UIImage* image) {
    // The map clears the image on every view it hands out: most have none to clear.
    if (image == annotationBackgroundImage())
        return;
    _annotationBackgroundImageView->setImage(image);
    setNeedsLayout();
}

// Only the drawn bubble depends on this flag; the dot and its background are subviews and stay
// visible.
void NearbyContextAnnotationView::setBodyHidden(bool hidden) {
    if (hidden == _bodyHidden)
        return;
    _bodyHidden = hidden;
    setNeedsDisplay();
}

void NearbyContextAnnotationView::layoutSubviews() {
    MKAnnotationView::layoutSubviews();
    const CGRect bounds = this->bounds();
    const CGSize dot = annotationImage() ? annotationImage()->size() : CGSizeZero;
    const CGRect dotFrame = CGRectMake(std::floor(CGRectGetMidX(bounds) - dot.width / 2),
                                       CGRectGetMaxY(bounds) - dot.height, dot.width, dot.height);
    _annotationImageView->setFrame(dotFrame);
    const CGSize background = annotationBackgroundImage() ? annotationBackgroundImage()->size() : CGSizeZero;
    // The background is centred on the dot's middle. In bounds 77 high, a 20 point dot spans 57 to
    // 77, and a 40 point background spans 47 to 87, both around 67.
    _annotationBackgroundImageView->setFrame(
        CGRectMake(std::floor(CGRectGetMidX(dotFrame) - background.width / 2),
                   std::floor(CGRectGetMaxY(bounds) - background.height / 2 - dot.height / 2), background.width,
                   background.height));
}

void NearbyContextAnnotationView::drawRect(CGRect) {
    if (!annotation() || _bodyHidden)
        return;
    const Artwork& art = artwork();
    const CGFloat width = bounds().size.width;
    const CGFloat leftWidth = art.left ? art.left->size().width : 0;
    const CGFloat rightWidth = art.right ? art.right->size().width : 0;
    const CGFloat calloutWidth = art.callout ? art.callout->size().width : 0;
    // The body is stretched over the gaps on either side of the pointer. At width 150 with 10
    // point caps and a 30 point pointer, the pointer starts at 60 and the body fills 10 to 60 and
    // 90 to 140.
    const CGFloat calloutX = std::floor(width / 2 - calloutWidth / 2);
    if (art.left)
        art.left->drawAtPoint(CGPointZero);
    if (art.callout)
        art.callout->drawAtPoint(CGPointMake(calloutX, 0));
    if (art.right)
        art.right->drawAtPoint(CGPointMake(width - rightWidth, 0));
    if (art.body) {
        const CGFloat bodyHeight = art.body->size().height;
        art.body->drawInRect(CGRectMake(leftWidth, 0, calloutX - leftWidth, bodyHeight));
        const CGFloat afterCallout = calloutX + calloutWidth;
        art.body->drawInRect(CGRectMake(afterCallout, 0, width - rightWidth - afterCallout, bodyHeight));
    }

    CGContextRef context = UIGraphicsGetCurrentContext();
    // The shadow is set after the artwork is drawn, so it falls only under the texts, and
    // restoring the state keeps it from later drawing.
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 1, UIColor::blackColor()->CGColor());
    CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
    const CGFloat textX = leftWidth + TextInset;
    if (_title)
        drawInRect_withFont_lineBreakMode(_title.get(), CGRectMake(textX, TextInset, _titleSize.width, _titleSize.height),
                                          art.titleFont.get(), NSLineBreakByTruncatingTail);
    // The subtitle starts below the measured title; without a title that height is 0 and it moves
    // up to the top inset.
    if (_subtitle)
        drawInRect_withFont_lineBreakMode(
            _subtitle.get(),
            CGRectMake(textX, _titleSize.height + TextInset, _numberContainedSize.width, _numberContainedSize.height),
            art.subtitleFont.get(), NSLineBreakByTruncatingTail);
    CGContextRestoreGState(context);
}
