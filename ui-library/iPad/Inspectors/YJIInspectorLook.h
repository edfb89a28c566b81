#pragma once
// The inspector's shared look: its label, its divider line, label theming, and the embossed
// one-point light or dark edge that text, lines and images take, and the pattern fills.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"

// A label in the inspector's label colour with a light embossed edge.
class YJIInspectorLabel : public UILabel {
    VORN_DECLARE_CLASS(YJIInspectorLabel)
public:
    YJIInspectorLabel() : YJIInspectorLabel(CGRectZero) {}
    explicit YJIInspectorLabel(CGRect frame);
};

// A one-point line in the label colour along the top of its bounds, with a light embossed edge.
class YJIInspectorDividerLine : public UIView {
    VORN_DECLARE_CLASS(YJIInspectorDividerLine)
public:
    YJIInspectorDividerLine() : YJIInspectorDividerLine(CGRectZero) {}
    explicit YJIInspectorDividerLine(CGRect frame);
    void drawRect(CGRect rect) override;
};

enum YJILabelStyle : NSInteger {
    YJILabelStyleBold = 0,
    YJILabelStyleRegular = 1,
};
// The well text colour with a light emboss; the font for the two styles, any other style keeping
// the label's font.
void applyStyle(UILabel* label, NSInteger style);

// The emboss: light (true) is white at alpha 0.5 one point below, dark black at alpha 0.5 one
// point above.
CGSize YJIEmbossShadowOffset(bool light);
Ref<UIColor> YJIEmbossShadowColor(bool light);
// Moved up a point for light, down for dark.
CGRect YJIEmbossShadowRect(CGRect rect, bool light);
void YJIContextSetEmbossShadow(CGContextRef context, bool light);
// Everything drawn between the two casts one shadow.
void YJIBeginEmbossShadow(CGContextRef context, bool light);
void YJIEndEmbossShadow(CGContextRef context);
// Two points taller than the image, with the emboss drawn under it; null for null.
Ref<UIImage> YJIMakeEmbossedImage(UIImage* image, bool light);

// Fill the rectangle with a named image's pattern starting at the phase.
void YJIDrawTransparencyCheckerboard(CGContextRef context, CGRect rect, CGSize phase);
void YJIDrawPatternBackground(CGContextRef context, NSString* imageName, CGRect rect, CGSize phase);
