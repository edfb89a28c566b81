#pragma once
// What the string drawing functions share: the platform's modes in the engine's terms, one-line
// and wrapped layouts, and sizes rounded up as the platform reports them.
#include <memory>

#include "platform/TextEngine/ParagraphLayout.h"
#include "platform/UIKit/NSText.h"

namespace vorn_uikit {

vorn_text::LineBreakMode engineMode(NSLineBreakMode mode);
vorn_text::Alignment engineAlignment(NSTextAlignment alignment);
CGSize roundedUp(CGSize size);

// One line of at most the width (infinite: the whole text).
std::unique_ptr<vorn_text::ParagraphLayout> oneLine(const vorn_text::StyledText& text, CGFloat width,
                                                    NSLineBreakMode mode);
// Lines wrapped to the size's width, as many as fit its height.
std::unique_ptr<vorn_text::ParagraphLayout> wrapped(const vorn_text::StyledText& text, CGSize size,
                                                    NSLineBreakMode mode, NSTextAlignment alignment);

}  // namespace vorn_uikit
