#pragma once
// The current graphics context of the calling thread, which UIKit drawing draws into: a stack
// that drawing code pushes a context on and pops it off again.
#include "platform/CoreGraphics/CGContext.h"

// Null when nothing was pushed.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();

class UIImage;
class NSMutableData;
class NSDictionary;

// An offscreen bitmap made the current context, in the flipped space of points UIKit draws in.
// A scale of 0 takes the screen's; an opaque context has no alpha. Contexts nest.
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// What the current image context holds, at its scale; null when the current context is none.
Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// A PDF document written into the data as it is drawn, its pages flipped as UIKit draws: a
// page begins at each UIGraphicsBeginPDFPage, and the document is complete at
// UIGraphicsEndPDFContext. Bounds of zero size take a US Letter page.
void UIGraphicsBeginPDFContextToData(NSMutableData* data, CGRect bounds, NSDictionary* documentInfo);
void UIGraphicsBeginPDFPage();
void UIGraphicsBeginPDFPageWithInfo(CGRect bounds, NSDictionary* pageInfo);
void UIGraphicsEndPDFContext();
