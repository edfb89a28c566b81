#pragma once
// What a view's frame holds beyond what it draws as its own (a highlight under a well, a grouped
// table's margins), which the slice paddings give back.
#include "platform/UIKit/UIGeometry.h"

class UIView;

// Adopted by views whose frames hold such a border.
class YJIBorderEdgeInsets {
public:
    virtual ~YJIBorderEdgeInsets() = default;
    virtual UIEdgeInsets borderEdgeInsets() const = 0;
};

// The view's own insets when it adopts them; a grouped table's margins around its cells (top 10,
// left 9, bottom 11, right 8); none for any other view or none.
UIEdgeInsets YJIViewBorderEdgeInsets(UIView* view);
