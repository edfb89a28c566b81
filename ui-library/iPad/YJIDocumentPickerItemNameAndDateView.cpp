/*
 * Measures a text once, when it is set, and keeps the size for both fitting and drawing. The
 * setters ask for a redraw but not for a layout, so the owner must lay the label out when its
 * height may have changed. Drawing cuts the bounds into a name strip at the top and a date strip
 * below, and places name and badge as one centred pair when a badge is set.
 */
#include "ui-library/iPad/YJIDocumentPickerItemNameAndDateView.h"

#include <algorithm>
#include <cmath>

#include "file-store/DocumentStore/TQSDocumentStoreItem.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(YJIDocumentPickerItemNameAndDateView, UIView)

namespace {

// Between the name and its badge.
constexpr CGFloat badgeGap = 4;

UIColor* textShadowColor() {
    static UIColor* const color = immortal(UIColor::colorWithWhite_alpha(0, 0.66));
    return color;
}

CGSize measured(NSString* text, UIFont* font) { return text ? sizeWithFont(text, font) : CGSizeZero; }

}  // namespace

UIFont* YJIDocumentPickerItemNameAndDateView::nameFont() {
    static UIFont* const font = immortal(UIFont::boldSystemFontOfSize(17));
    return font;
}

UIFont* YJIDocumentPickerItemNameAndDateView::dateFont() {
    static UIFont* const font = immortal(UIFont::boldSystemFontOfSize(12));
    return font;
}

YJIDocumentPickerItemNameAndDateView::YJIDocumentPickerItemNameAndDateView(CGRect frame) : UIView(frame) {
    setOpaque(false);
}

void YJIDocumentPickerItemNameAndDateView::setName(NSString* name) {
    if (TQSDocumentStoreObjectsEqual(_name.get(), name))
        return;
    // The copy keeps a mutable string that is edited later from drifting away from the measured
    // size.
    _name = name ? cast<NSString>(name->copy()) : nullptr;
    _nameSize = measured(_name.get(), nameFont());
    setNeedsDisplay();
}

void YJIDocumentPickerItemNameAndDateView::setDateString(NSString* dateString) {
    if (TQSDocumentStoreObjectsEqual(_dateString.get(), dateString))
        return;
    _dateString = dateString ? cast<NSString>(dateString->copy()) : nullptr;
    _dateSize = measured(_dateString.get(), dateFont());
    setNeedsDisplay();
}

void YJIDocumentPickerItemNameAndDateView::setNameBadgeImage(UIImage* image) {
    if (TQSDocumentStoreObjectsEqual(_nameBadgeImage.get(), image))
        return;
    _nameBadgeImage = image;
    setNeedsDisplay();
}

CGSize YJIDocumentPickerItemNameAndDateView::sizeThatFits(CGSize) {
    // Heights round up line by line before the shared point comes off: 20.3 and 14.2 give 21 + 15
    // - 1 = 35.
    return CGSizeMake(std::ceil(std::max(_nameSize.width, _dateSize.width)),
                      std::ceil(_nameSize.height) + std::ceil(_dateSize.height) - 1);
}

void YJIDocumentPickerItemNameAndDateView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The shadow falls on badge and texts alike; restoring the state at the end keeps it out of
    // later drawing in this context.
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 0.5, textShadowColor()->CGColor());

    CGRect bounds = this->bounds();
    CGRect nameRect;
    CGRect dateRect;
    CGRect rest;
    CGRectDivide(bounds, &nameRect, &rest, std::ceil(_nameSize.height), CGRectMinYEdge);
    // In a 35 point high label the name takes 21 and leaves 14, so a date asking for 15 gets 14.
    CGRectDivide(rest, &dateRect, &rest, std::ceil(_dateSize.height), CGRectMaxYEdge);

    UIColor::colorWithWhite_alpha(1, 0.9)->set();
    if (_nameBadgeImage) {
        CGSize badgeSize = _nameBadgeImage->size();
        // With bounds 200 wide, a 100 wide name and a 16 wide badge, start is 100 - 60 = 40, end
        // is 140 and the badge sits at 144. A 300 wide name would start at -60, so start becomes 0
        // and end stops at 200 - 16 - 4 = 180: the name is truncated and the badge stays whole at
        // 184.
        CGFloat start = std::max(CGRectGetMinX(bounds),
                                 std::floor(CGRectGetMidX(bounds) - (_nameSize.width + badgeGap + badgeSize.width) / 2));
        CGFloat end = std::min(std::ceil(start + _nameSize.width), CGRectGetMaxX(bounds) - badgeSize.width - badgeGap);
        nameRect.origin.x = start;
        nameRect.size.width = end - start;
        CGPoint badgeOrigin = CGPointMake(end + badgeGap, std::floor(CGRectGetMidY(nameRect) - badgeSize.height / 2));
        _nameBadgeImage->drawAtPoint_blendMode_alpha(badgeOrigin, kCGBlendModeNormal, 1);
    }
    if (_name)
        drawInRect_withFont_lineBreakMode_alignment(_name.get(), nameRect, nameFont(), NSLineBreakByTruncatingTail,
                                                    NSTextAlignmentCenter);
    UIColor::colorWithWhite_alpha(1, 0.75)->set();
    if (_dateString)
        drawInRect_withFont_lineBreakMode_alignment(_dateString.get(), dateRect, dateFont(), NSLineBreakByTruncatingTail,
                                                    NSTextAlignmentCenter);
    CGContextRestoreGState(context);
}
