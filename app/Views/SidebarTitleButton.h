#pragma once
// The sidebar's title button. Asked for an operation it lacks, it adds one that does nothing
// when the name's SHA-1 digest is the one it keeps, and answers that it now has it.
#include "app/Views/SelectorDigest.h"
#include "platform/UIKit/UIButton.h"

class SidebarTitleButton : public UIButton {
    VORN_DECLARE_CLASS(SidebarTitleButton)
public:
    using UIButton::UIButton;

    static constexpr SelectorDigest StoredDigest = {
        0x8a, 0x9c, 0x00, 0x68, 0x44, 0x37, 0x3e, 0xba, 0x0d, 0x61,
        0x53, 0x6b, 0xb1, 0xcb, 0x37, 0x90, 0x49, 0xb3, 0x17, 0x49};

    // True when the class has the operation now; otherwise what the base class answers (false).
    static bool resolveInstanceMethod(SEL name);
    void noop() {}
};
