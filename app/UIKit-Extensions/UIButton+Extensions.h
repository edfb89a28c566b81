#pragma once
// The font and shadow offset of a button's title label.
#include "platform/UIKit/UIButton.h"

// Null and a zero size for a button without a title label.
UIFont* titleLabelFont(UIButton* button);
void setTitleLabelFont(UIButton* button, UIFont* font);
CGSize titleLabelShadowOffset(UIButton* button);
void setTitleLabelShadowOffset(UIButton* button, CGSize offset);
