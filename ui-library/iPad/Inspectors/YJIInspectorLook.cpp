/*
 * Gives labels, lines and images the inspector's embossed edge. Two shared half-transparent
 * colours, white and black, feed a shadow one point off, which labels take through their shadow
 * properties and drawn content through the graphics state. YJIContextSetEmbossShadow only changes
 * the current state, so its caller saves and restores around it; YJIBeginEmbossShadow and
 * YJIEndEmbossShadow do that themselves and must be called in pairs. The pattern fills stand apart
 * from the emboss and restore the state they change.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

VORN_DEFINE_CLASS(YJIInspectorLabel, UILabel)
VORN_DEFINE_CLASS(YJIInspectorDividerLine, UIView)

namespace {

// Made once and kept: every embossed edge of the inspector uses them.
UIColor* embossColor(bool light) {
    static Ref<UIColor> lightColor = UIColor::colorWithWhite_alpha(1, 0.5);
    static Ref<UIColor> darkColor = UIColor::colorWithWhite_alpha(0, 0.5);
    // The statics own the colours, so the plain pointer stays valid for the caller.
    return light ? lightColor.get() : darkColor.get();
}

}  // namespace

YJIInspectorLabel::YJIInspectorLabel(CGRect frame) : UILabel(frame) {
    setTextColor(YJIInspector::labelTextColor());
    setShadowColor(YJIEmbossShadowColor(true));
    // Equal to YJIEmbossShadowOffset(true) but written out, here and in applyStyle: change them
    // together.
    setShadowOffset(CGSizeMake(0, 1));
}

YJIInspectorDividerLine::YJIInspectorDividerLine(CGRect frame) : UIView(frame) {
    // Only the top point is painted, so the view must not claim to cover its bounds.
    setOpaque(false);
    setBackgroundColor(nullptr);
    setClearsContextBeforeDrawing(true);
}

void YJIInspectorDividerLine::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    YJIContextSetEmbossShadow(context, true);
    YJIInspector::labelTextColor()->setFill();
    const CGRect bounds = this->bounds();
    // The shadow falls on the second row, so the light edge shows in full only when the view is at
    // least two points tall.
    CGContextFillRect(context, CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, 1));
    CGContextRestoreGState(context);
}

void applyStyle(UILabel* label, NSInteger style) {
    if (!label)
        return;
    label->setOpaque(false);
    label->setBackgroundColor(nullptr);
    label->setTextColor(YJIInspectorWell::classTextColor());
    label->setShadowColor(YJIEmbossShadowColor(true));
    label->setShadowOffset(CGSizeMake(0, 1));
    if (style == YJILabelStyleBold)
        label->setFont(UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), 17));
    else if (style == YJILabelStyleRegular)
        label->setFont(UIFont::fontWithName_size(NS("HelveticaNeue"), 16));
}

CGSize YJIEmbossShadowOffset(bool light) {
    return CGSizeMake(0, light ? 1 : -1);
}

Ref<UIColor> YJIEmbossShadowColor(bool light) {
    return embossColor(light);
}

CGRect YJIEmbossShadowRect(CGRect rect, bool light) {
    // Opposite in sign to the shadow's offset: a top at 10 goes to 9 for light and to 11 for dark.
    return CGRectOffset(rect, 0, light ? -1 : 1);
}

void YJIContextSetEmbossShadow(CGContextRef context, bool light) {
    // No blur, which keeps the edge sharp.
    CGContextSetShadowWithColor(context, YJIEmbossShadowOffset(light), 0, embossColor(light)->CGColor());
}

void YJIBeginEmbossShadow(CGContextRef context, bool light) {
    CGContextSaveGState(context);
    YJIContextSetEmbossShadow(context, light);
    // The layer takes the shadow set just before it and is shaded as one picture when it ends, so
    // overlapping shapes inside cast none on each other.
    CGContextBeginTransparencyLayer(context, nullptr);
}

void YJIEndEmbossShadow(CGContextRef context) {
    CGContextEndTransparencyLayer(context);
    CGContextRestoreGState(context);
}

Ref<UIImage> YJIMakeEmbossedImage(UIImage* image, bool light) {
    if (!image)
        return nullptr;
    const CGSize size = image->size();
    Ref<UIImage> embossed;
    if (YJIGraphicsBeginImageContext(CGSizeMake(size.width, size.height + 2))) {
        CGContextRef context = UIGraphicsGetCurrentContext();
        YJIBeginEmbossShadow(context, light);
        image->drawAtPoint(CGPointMake(0, light ? 1 : -1));
        YJIEndEmbossShadow(context);
        embossed = UIGraphicsGetImageFromCurrentImageContext();
    }
    YJIGraphicsEndImageContext();
    return embossed;
}

void YJIDrawPatternBackground(CGContextRef context, NSString* imageName, CGRect rect, CGSize phase) {
    Ref<UIImage> image = UIImage::imageNamed(imageName);
    if (!image)
        return;
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    // The pattern starts at the origin of the user space: move that origin to the phase.
    CGContextTranslateCTM(context, phase.width, phase.height);
    UIColor::colorWithPatternImage(image)->setFill();
    // The translation would carry the rectangle along, so it is moved back: with a phase of 3, a
    // left edge at 10 is filled from 7 and lands on 10.
    CGContextFillRect(context, CGRectOffset(rect, -phase.width, -phase.height));
    CGContextRestoreGState(context);
}

void YJIDrawTransparencyCheckerboard(CGContextRef context, CGRect rect, CGSize phase) {
    YJIDrawPatternBackground(context, NS("YJITransparencyCheckerboardBackground-24"), rect, phase);
}
