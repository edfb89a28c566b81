#pragma once
// A table cell's background colour by its state, for lists that draw their own selection (the
// inspectors' tables, the frame's version list) instead of the platform's highlight.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UITableViewCell.h"

// One colour as hue, saturation, brightness and alpha.
struct YJIHSBAColor {
    CGFloat hue, saturation, brightness, alpha;
};
// The colours of a cell in its three states.
struct YJITableViewCellBackgroundColors {
    YJIHSBAColor normal, selected, highlighted;
};

// The colour of the cell's state: highlighted before selected, else normal.
Ref<UIColor> YJITableViewCellBackgroundColorForState(const YJITableViewCellBackgroundColors& colors,
                                                     UITableViewCell* cell);
