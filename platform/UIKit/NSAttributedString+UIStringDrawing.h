#pragma once
// Measuring and drawing attributed text into the current graphics context. Text without a font
// attribute is Helvetica 12 and without a colour black; the paragraph style of the first
// character says how the lines align and break.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSAttributedString.h"

inline constexpr NSString* NSFontAttributeName = NS("NSFont");
inline constexpr NSString* NSForegroundColorAttributeName = NS("NSColor");
inline constexpr NSString* NSBackgroundColorAttributeName = NS("NSBackgroundColor");
inline constexpr NSString* NSParagraphStyleAttributeName = NS("NSParagraphStyle");

// Unlimited: line breaks in the text start new lines, nothing wraps.
CGSize size(NSAttributedString* string);
CGSize drawAtPoint(NSAttributedString* string, CGPoint point);
// Wrapped to the rectangle, as many lines as fit it.
CGSize drawInRect(NSAttributedString* string, CGRect rect);
