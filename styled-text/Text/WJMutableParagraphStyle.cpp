/*
 * Makes mutable styles from the shared default and copies them back into immutable ones.
 */
#include "styled-text/Text/WJMutableParagraphStyle.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(WJMutableParagraphStyle, WJParagraphStyle)

Ref<WJMutableParagraphStyle> WJMutableParagraphStyle::defaultParagraphStyle() {
    return make<WJMutableParagraphStyle>(WJParagraphStyle::defaultParagraphStyle());
}

void WJMutableParagraphStyle::setTabStops(NSArray* tabStops) {
    // Setting the array already held returns early, so the pointer from tabStops() stays the same.
    if (tabStops == _tabStops.get())
        return;
    _tabStops = tabStops ? cast<NSArray>(tabStops->copy()) : nullptr;
}

id WJMutableParagraphStyle::copy() { return make<WJParagraphStyle>(this); }
