#pragma once
// A style that stands for another without its links: it holds, as local values, every value the
// other style had when it was flattened (defaults aside), and has no inherited or cascade styles,
// so later changes of the styles the other one links to leave it alone.
#include "styled-text/Style/RKStyle.h"

class RKFlattenedStyle : public RKStyle {
    VORN_DECLARE_CLASS(RKFlattenedStyle)
public:
    RKFlattenedStyle() = default;
};
