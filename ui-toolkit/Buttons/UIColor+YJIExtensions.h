#pragma once
// Colours of the UI library.
#include "platform/UIKit/UIColor.h"

struct UIColor_YJIExtensions {
    // The background behind tab views: red 0.875, green 0.886, blue 0.906; made once.
    static UIColor* tabViewBackgroundColor();
};
