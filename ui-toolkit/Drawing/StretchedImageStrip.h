#pragma once
// A stretchable image drawn again and again at one height and many widths (the overlay's box
// behind each message), made cheap: the image is drawn stretched once, into a strip as wide as
// any width asked for so far, at the alpha it is drawn with, and each drawing copies two pieces
// of that strip: the right cap, then the left part up to it. Nine scaled draws of parts become
// two copies of pixels.
//
// The pieces equal the image drawn stretched, pixel for pixel, when every column of the image's
// stretched part is alike (a plain box or bar; the strip checks its own pixels for it) and the
// rectangle lies on whole pixels of a context that is not rotated or skewed. Anything else is
// drawn stretched as before.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIImage.h"

class StretchedImageStrip {
public:
    // Draws the image into the rectangle of the context as drawInRect_blendMode_alpha does with
    // the normal blend mode.
    void drawImageInRect(CGContextRef context, UIImage* image, CGRect rect, CGFloat alpha);

private:
    // Whether the strip was made for this image at this height, scale and alpha.
    bool madeFor(UIImage* image, CGFloat height, CGFloat scale, CGFloat alpha) const;
    // Draws the image stretched into a new strip and answers whether it can stand in for the
    // image.
    bool make(UIImage* image, CGFloat width, CGFloat height, CGFloat scale, CGFloat alpha);

    // What the strip was made from.
    Ref<UIImage> _image;
    CGFloat _height = 0, _scale = 0, _alpha = 0;
    // The strip and its right cap cut from it; null when the image cannot be drawn
    // from a strip. The caps' widths are in points.
    Ref<CGImage> _strip, _rightCapImage;
    CGFloat _width = 0, _leftCap = 0, _rightCap = 0;
};
