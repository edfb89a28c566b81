#pragma once
// A named image loaded together with its size.
#include "platform/UIKit/UIImage.h"

struct YJIImageWithSize {
    Ref<UIImage> image;
    float width = 0;
    float height = 0;
};

// The named image and its size; no image and size (0, 0) when there is none of that name.
void YJILoadImageWithSize(NSString* name, YJIImageWithSize* record);
