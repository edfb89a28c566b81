#pragma once
// The sidebar's title label. Asked for an operation it lacks, it adds one that does nothing
// when the name's SHA-1 digest is the one it keeps, and answers that it now has it.
#include "app/Views/SelectorDigest.h"
#include "platform/UIKit/UILabel.h"

class SidebarTitleLabel : public UILabel {
    VORN_DECLARE_CLASS(SidebarTitleLabel)
public:
    using UILabel::UILabel;

    static constexpr SelectorDigest StoredDigest = {
        0x8b, 0x97, 0x37, 0x9e, 0x0b, 0xc6, 0x7a, 0x0b, 0x34, 0x51,
        0x3d, 0x64, 0x81, 0x6f, 0x30, 0x2a, 0x2b, 0x00, 0xdd, 0xd8};

    // True when the class has the operation now; otherwise what the base class answers (false).
    static bool resolveInstanceMethod(SEL name);
    void noop() {}
};
