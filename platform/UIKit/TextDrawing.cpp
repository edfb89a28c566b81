/*
 * Turns the platform's line-break modes, alignments and box sizes into options for the text engine
 * and builds paragraph layouts from them. oneLine and wrapped each return a new layout that the
 * caller owns, and nothing is kept between calls. Modes and alignments pass through range checks
 * on the way.
 */
#include "platform/UIKit/TextDrawing.h"

#include <cmath>

namespace vorn_uikit {

// The cast needs both enumerations to number their modes alike; a value out of range wraps by
// word.
vorn_text::LineBreakMode engineMode(NSLineBreakMode mode) {
    return mode >= NSLineBreakByWordWrapping && mode <= NSLineBreakByTruncatingMiddle
               ? static_cast<vorn_text::LineBreakMode>(mode)
               : vorn_text::LineBreakMode::WordWrap;
}

vorn_text::Alignment engineAlignment(NSTextAlignment alignment) {
    return alignment >= NSTextAlignmentLeft && alignment <= NSTextAlignmentNatural
               ? static_cast<vorn_text::Alignment>(alignment)
               : vorn_text::Alignment::Left;
}

// 20.0000001 gives 20, while 20.01 gives 21.
CGSize roundedUp(CGSize size) {
    // A hair of floating-point error does not make another point.
    return CGSize{std::ceil(size.width - 1e-6), std::ceil(size.height - 1e-6)};
}

std::unique_ptr<vorn_text::ParagraphLayout> oneLine(const vorn_text::StyledText& text, CGFloat width,
                                                    NSLineBreakMode mode) {
    vorn_text::LayoutOptions options;
    options.width = width;
    options.lineBreakMode = engineMode(mode);
    bool wraps = mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping;
    // An infinite width leaves nothing to wrap at, so it takes the single-line path.
    if (wraps && std::isfinite(width)) {
        // The first line of the text wrapped to the width: the words that fit.
        vorn_text::StyledText flat = text;
        // One unit replaces one unit, so offsets still match the caller's text.
        for (char16_t& unit : flat.text)
            if (unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029)
                unit = u' ';
        options.height = 0;
        return std::make_unique<vorn_text::ParagraphLayout>(flat, options);
    }
    options.singleLine = true;
    return std::make_unique<vorn_text::ParagraphLayout>(text, options);
}

std::unique_ptr<vorn_text::ParagraphLayout> wrapped(const vorn_text::StyledText& text, CGSize size,
                                                    NSLineBreakMode mode, NSTextAlignment alignment) {
    vorn_text::LayoutOptions options;
    options.width = size.width;
    options.height = size.height;
    options.lineBreakMode = engineMode(mode);
    options.alignment = engineAlignment(alignment);
    return std::make_unique<vorn_text::ParagraphLayout>(text, options);
}

}  // namespace vorn_uikit
