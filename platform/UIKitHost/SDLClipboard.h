#pragma once
// The desktop's clipboard through SDL, for the general pasteboard: plain text copied in the
// application is offered to other programs, and text they copied is read when the pasteboard is.
// Needs SDL's video to be up (an open SDL window).
#include "platform/UIKit/UIPasteboard.h"

class SDLClipboard : public UIPasteboardSystemClipboard {
public:
    std::optional<std::string> text() override;
    void setText(const std::string& utf8) override;
};
