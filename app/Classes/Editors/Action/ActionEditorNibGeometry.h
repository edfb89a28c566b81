#pragma once
// Sizes of the action editor's interface files: the panel, its tab area and the tab pages.
#include "platform/CoreGraphics/CGGeometry.h"

struct ActionEditorNibGeometry {
    static constexpr CGFloat PanelWidth = 620;
    static constexpr CGFloat PanelHeight = 380;
    static constexpr CGFloat TabAreaTop = 94;
    static constexpr CGFloat TabColumnWidth = 104;
    static constexpr CGFloat BorderHeight = 10;

    static constexpr CGFloat tabAreaHeight() { return PanelHeight - TabAreaTop; }
    static constexpr CGRect tabPageFrame() { return {{0, 0}, {PanelWidth - TabColumnWidth, tabAreaHeight()}}; }
};
