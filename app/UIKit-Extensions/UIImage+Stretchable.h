#pragma once
// The named image made stretchable with the caps, or null when the bundle has no such image.
#include "platform/UIKit/UIImage.h"

Ref<UIImage> StretchableImageNamed(NSString* name, NSInteger leftCapWidth, NSInteger topCapHeight);

class UIView;
// The image, stretched over the view's bounds, becomes the content of the view's layer (nothing
// changes without an image).
void SetStretchedLayerContents(UIView* view, UIImage* image);
