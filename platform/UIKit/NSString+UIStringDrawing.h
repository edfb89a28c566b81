#pragma once
// Measuring and drawing plain text in one font into the current graphics context, with its fill
// colour. Sizes come back rounded up to whole points. On one line (the forms without a height),
// line breaks count as spaces; a wrapping mode there keeps the words (or characters) that fit,
// a truncating one puts an ellipsis where text is left out, clipping cuts at the width.
#include "platform/Foundation/CGGeometry.h"
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/UIFont.h"

CGSize sizeWithFont(NSString* string, UIFont* font);
CGSize sizeWithFont_forWidth_lineBreakMode(NSString* string, UIFont* font, CGFloat width, NSLineBreakMode mode);
// Scales the font down towards the minimum size until the text fits the width, then breaks it as
// the mode says; actualFontSize (when given) answers the size used.
CGSize sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(NSString* string, UIFont* font,
                                                                     CGFloat minFontSize, CGFloat* actualFontSize,
                                                                     CGFloat width, NSLineBreakMode mode);
// Wrapped to the width; only the lines that fit the height, the last truncated as the mode says.
CGSize sizeWithFont_constrainedToSize(NSString* string, UIFont* font, CGSize size);
CGSize sizeWithFont_constrainedToSize_lineBreakMode(NSString* string, UIFont* font, CGSize size, NSLineBreakMode mode);

// The point is the top-left corner of the line in a flipped context. Each answers the size drawn.
CGSize drawAtPoint_withFont(NSString* string, CGPoint point, UIFont* font);
CGSize drawAtPoint_forWidth_withFont_lineBreakMode(NSString* string, CGPoint point, CGFloat width, UIFont* font,
                                                  NSLineBreakMode mode);
CGSize drawAtPoint_forWidth_withFont_minFontSize_actualFontSize_lineBreakMode_baselineAdjustment(
    NSString* string, CGPoint point, CGFloat width, UIFont* font, CGFloat minFontSize, CGFloat* actualFontSize,
    NSLineBreakMode mode, UIBaselineAdjustment adjustment);
CGSize drawInRect_withFont(NSString* string, CGRect rect, UIFont* font);
CGSize drawInRect_withFont_lineBreakMode(NSString* string, CGRect rect, UIFont* font, NSLineBreakMode mode);
CGSize drawInRect_withFont_lineBreakMode_alignment(NSString* string, CGRect rect, UIFont* font, NSLineBreakMode mode,
                                                  NSTextAlignment alignment);
