#pragma once
// String measuring and drawing the screens share, and plain text turned into HTML with live
// links.
#include "platform/Foundation/NSArray.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/UIKit/UIFont.h"

struct NSString_Extensions {
    // The widest of the strings on one line in the font; 0 for none.
    static CGFloat widthOfWidestStringFromArray_withFont(NSArray* strings, UIFont* font);
    // The tallest of the strings laid out in the font within the size.
    static CGFloat heightOfTallestStringFromArray_withFont_constrainedToSize(NSArray* strings, UIFont* font,
                                                                             CGSize size);
};

// Draws the string word-wrapped in the rectangle, centred vertically, in the font or in smaller
// sizes of it (2 points at a time, not below the minimum) until it fits; the font it drew in
// comes back through the parameter. Answers the rectangle drawn into.
CGRect drawVerticallyCenteredInRect_withFont_minFontSize(NSString* string, CGRect rect, Ref<UIFont>* font,
                                                        CGFloat minFontSize);

// The text quoted for HTML ("&", "<", ">", quotes; line feeds as "<br/>"), its web and mail
// addresses (http, https, ftp and mailto, or none written) as links. Addresses of any other
// scheme stay quoted text: a note's text comes from anywhere.
Ref<NSString> htmlString(NSString* string);
