/*
 * Picks one of three colours by the cell's state and builds it.
 */
#include "ui-toolkit/Views/YJITableViewCellBackgroundColor.h"

Ref<UIColor> YJITableViewCellBackgroundColorForState(const YJITableViewCellBackgroundColors& colors,
                                                     UITableViewCell* cell) {
    // A cell both highlighted and selected gets the highlighted colour, as that is tested first.
    const YJIHSBAColor& color =
        cell->isHighlighted() ? colors.highlighted : cell->isSelected() ? colors.selected : colors.normal;
    return UIColor::colorWithHue_saturation_brightness_alpha(color.hue, color.saturation, color.brightness,
                                                             color.alpha);
}
