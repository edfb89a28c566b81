/*
 * Reads and writes go straight to the button's title label and nothing is stored here; with a null
 * button or no label, a getter returns its fallback and a setter drops the value.
 */
#include "app/UIKit-Extensions/UIButton+Extensions.h"

UIFont* titleLabelFont(UIButton* button) {
    UILabel* label = button ? button->titleLabel() : nullptr;
    return label ? label->font() : nullptr;
}

void setTitleLabelFont(UIButton* button, UIFont* font) {
    if (UILabel* label = button ? button->titleLabel() : nullptr)
        label->setFont(font);
}

CGSize titleLabelShadowOffset(UIButton* button) {
    UILabel* label = button ? button->titleLabel() : nullptr;
    return label ? label->shadowOffset() : CGSizeZero;
}

void setTitleLabelShadowOffset(UIButton* button, CGSize offset) {
    if (UILabel* label = button ? button->titleLabel() : nullptr)
        label->setShadowOffset(offset);
}
