/*
 * Draws a count through drawIndicatorNumber_inColor, in a colour kept behind a mutex.
 */
#include "app/Classes/Editors/SimpleBadgedCell.h"

#include "app/UIKit-Extensions/UIView+VornExtensions.h"

VORN_DEFINE_CLASS(SimpleBadgedCell, UIView)

SimpleBadgedCell::SimpleBadgedCell(CGRect frame) : UIView(frame) {
    setOpaque(false);
    // A change of size draws the badge anew instead of stretching the old image.
    setContentMode(UIViewContentModeRedraw);
}

Ref<UIColor> SimpleBadgedCell::badgeColor() const {
    std::lock_guard lock(_badgeColorLock);
    return _badgeColor;
}

void SimpleBadgedCell::setBadgeColor(UIColor* color) {
    std::lock_guard lock(_badgeColorLock);
    _badgeColor = color;
}

void SimpleBadgedCell::drawRect(CGRect) {
    if (_badgeNumber == 0)
        return;
    // This reference keeps the colour alive if another thread replaces it during the drawing.
    Ref<UIColor> colour = badgeColor();
    drawIndicatorNumber_inColor(this, static_cast<NSInteger>(_badgeNumber), colour.get());
}
