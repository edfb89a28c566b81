#pragma once
// The toolbar buttons' looks for plain bar button items, through the item's own background
// images rather than a custom view.
#include "platform/UIKit/UIBarButtonItem.h"

// Type 0 leaves the item as it is; types 1 to 5 give the type's images (the back button's as
// back-button backgrounds), resizable between caps of 7 points (14 on the back button's left);
// any other type clears both backgrounds.
void applyAppearanceWithBackgroundType(UIBarButtonItem* item, NSInteger type);
