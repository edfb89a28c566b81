#pragma once
// Text with its styles: runs of UTF-16 units, each with a font and optional foreground and
// background colours (red, green, blue, alpha; without a foreground the context's fill colour
// draws).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextEngine/FontFace.h"

namespace vorn_text {

using RGBA = std::array<CGFloat, 4>;

struct TextStyle {
    Font font;
    std::optional<RGBA> foreground;
    std::optional<RGBA> background;
};

struct StyledRun {
    size_t length;
    TextStyle style;
};

struct StyledText {
    std::u16string text;
    // Lengths add up to the text's; a text of one style has one run.
    std::vector<StyledRun> runs;

    static StyledText plain(std::u16string text, Font font);
    // The part from `start` for `length` units, its runs cut to fit.
    StyledText slice(size_t start, size_t length) const;
    // Every font scaled by the factor.
    StyledText scaled(CGFloat factor) const;
};

}  // namespace vorn_text
