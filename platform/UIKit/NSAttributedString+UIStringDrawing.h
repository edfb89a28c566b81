#pragma once
// Measuring and drawing attributed text into the current graphics context. Text without a font
// attribute is Helvetica 12 and without a colour black; the paragraph style of the first
// character says how the lines align and break.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSAttributedString.h"

inline NSString* const NSFontAttributeName = NS("NSFont");
inline NSString* const NSForegroundColorAttributeName = NS("NSColor");
inline NSString* const NSBackgroundColorAttributeName = NS("NSBackgroundColor");
inline NSString* const NSParagraphStyleAttributeName = NS("NSParagraphStyle");

// Unlimited: line breaks in the text start new lines, nothing wraps.
CGSize size(NSAttributedString* string);
CGSize drawAtPoint(NSAttributedString* string, CGPoint point);
// Wrapped to the rectangle, as many lines as fit it.
CGSize drawInRect(NSAttributedString* string, CGRect rect);
