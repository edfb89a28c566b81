#pragma once
// What a font file says of itself, read through the text engine's font for the face: its tables
// and the facts the font interface answers from them.
#include "platform/CoreText/CTFontDescriptor.h"
#include "platform/Foundation/NSData.h"
#include "platform/TextEngine/FontFace.h"

namespace vorn_ct {

struct FaceFacts {
    unsigned unitsPerEm = 1000;
    CGFloat underlinePosition = 0;  // negative: below the baseline
    CGFloat underlineThickness = 0;
    CGRect boundingBox{};
    // Condensed, expanded and monospace, as the file's 'OS/2' and 'post' tables say.
    CTFontSymbolicTraits traits = 0;
};

FaceFacts faceFacts(const vorn_text::FontFace& face);
Ref<NSData> copyFontTable(const vorn_text::FontFace& face, uint32_t tag);

}  // namespace vorn_ct
