#pragma once
// Reads back which characters a completion-match label underlined, from its drawing alone.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/CoreText/CTLine.h"
#include "ui-toolkit/Completion/TQCompletionMatchLabel.h"
#include "ui-toolkit/TestSupport/ViewBitmap.h"

namespace vorn_test {

// The label draws the match with its underlines and then the plain string; the rows where the
// first has a stretch of ink the second lacks are the underline's, and a character is
// underlined when those rows differ under the middle of its advance (middles counted from the
// line's start, as the caller measured them). Only those rows are looked at: a run split at an
// underline may shape the glyphs after it a pixel apart.
inline std::string underlinedCharacters(TQCompletionMatch* match, CGFloat width, const std::vector<CGFloat>& middles) {
    constexpr size_t Height = 30;
    Ref<TQCompletionMatchLabel> label = make<TQCompletionMatchLabel>(CGRectMake(0, 0, width, Height));
    label->setAttributedString(TQCompletionMatchLabel::attributedStringForCompletionMatch(match).get());
    auto underlined = drawnBitmap(label.get());
    label->setAttributedString(make<NSAttributedString>(match->string()).get());
    auto plain = drawnBitmap(label.get());

    // The label moves the line right by its ink's left edge, in whole points.
    Ref<NSMutableAttributedString> measured = make<NSMutableAttributedString>(match->string());
    Ref<CTFont> font = TQCompletionMatchLabel::newCTFontWithUIFont(nullptr);
    measured->setAttributes_range(NSDictionary::dictionaryWithObject_forKey(font.get(), kCTFontAttributeName).get(),
                                  NSMakeRange(0, measured->length()));
    Ref<CTLine> line = CTLineCreateWithAttributedString(measured.get());
    const CGFloat shift = std::floor(CTLineGetImageBounds(line.get(), nullptr).origin.x);

    std::vector<size_t> underlineRows;
    for (size_t y = 0; y < Height; ++y) {
        int stretch = 0, longest = 0;
        for (size_t x = 0; x < size_t(width); ++x) {
            stretch = isInk(underlined->at(x, y)) && !isInk(plain->at(x, y)) ? stretch + 1 : 0;
            longest = std::max(longest, stretch);
        }
        if (longest >= 6)
            underlineRows.push_back(y);
    }
    std::string found;
    for (CGFloat middle : middles) {
        const auto x = size_t(middle + shift);
        bool differs = false;
        for (size_t y : underlineRows) {
            const auto a = underlined->at(x, y), b = plain->at(x, y);
            differs = differs || a.r != b.r || a.g != b.g || a.b != b.b;
        }
        found += differs ? '_' : '.';
    }
    return found;
}

}  // namespace vorn_test
