#pragma once
// Attributed text laid out once with CoreText within a constraint size, for text that is shown
// but not edited (labels, overlays, inspector wells): the room it used, its drawing with run
// backgrounds, attachments and superscripts, its first line's metrics and the first rectangle of
// a range. A dimension of 0 or less is unbounded; an unbounded width is laid out a second time
// at the width used, so that alignment works against the text's own width.
#include "foundation/Base/TQObject.h"
#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UIImage.h"
#include "ui-library/TextLayout/YJITextLayoutBackgrounds.h"

// Bits of the drawing options.
enum : unsigned {
    YJITextLayoutDrawNoBackgrounds = 1,
    YJITextLayoutDrawNoText = 2,
    YJITextLayoutDrawNoFlip = 4,
};

// The dimension that stands for unbounded.
inline constexpr CGFloat YJITextLayoutUnboundedDimension = 100000.0;

class YJITextLayout : public TQObject {
    VORN_DECLARE_CLASS(YJITextLayout)
public:
    // Null without a string.
    static Ref<YJITextLayout> initWithAttributedString_constraints(NSAttributedString* string, CGSize constraints);
    YJITextLayout(Ref<NSAttributedString> string, Ref<CTFrame> frame, CGSize layoutSize, CGRect usedRect);

    NSAttributedString* attributedString() const { return _attributedString.get(); }
    CGSize usedSize() const { return _usedSize.size; }
    CTFrame* frame() const { return _frame.get(); }
    CGSize layoutSize() const { return _layoutSize; }

    // Without the no-flip option the context's y grows downward and the text hangs from the
    // bounds' top; with it, the text stands in CoreText's orientation at the bounds' origin.
    void drawInContext_bounds_options_filter_extraBackgroundRangesAndColors(
        CGContextRef context, CGRect bounds, unsigned options, const YJIRunBackgroundFilter& filter,
        const YJIExtraRunBackgrounds& extraBackgrounds) const;
    void drawInContext_bounds_options_filter(CGContextRef context, CGRect bounds, unsigned options,
                                             const YJIRunBackgroundFilter& filter) const;
    void drawFlippedInContext_bounds(CGContextRef context, CGRect bounds) const;
    void drawInContext(CGContextRef context) const;

    CGFloat topTextInsetToCenterFirstLineAtY_forEdgeInsets(CGFloat y, UIEdgeInsets insets) const;
    CGFloat firstLineAscent() const;
    // The null rectangle when nothing covers the range.
    CGRect firstRectForRange(NSRange range) const;

    // Foreground blue and a single underline, made once.
    static NSDictionary* defaultLinkTextAttributes();
    // The string's display copy laid out within 300 by 300 points, drawn at the screen's scale.
    static Ref<UIImage> imageFromAttributedString(NSAttributedString* string);

private:
    Ref<NSAttributedString> _attributedString;
    Ref<CTFrame> _frame;
    CGSize _layoutSize;
    // In CoreText coordinates; usedSize is its size.
    CGRect _usedSize;
};
