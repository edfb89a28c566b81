#pragma once
// One piece of plain text in one font laid out for a box, kept until something it depends on
// changes: a label, a button's title or a string drawn again and again lays its text out once.
// Asking for the layout with other text, font, box or modes lays it out afresh; invalidate
// drops what is kept.
#include <memory>
#include <string>

#include "platform/TextEngine/ParagraphLayout.h"
#include "platform/UIKit/NSText.h"

namespace vorn_uikit {

struct TextBoxKey {
    std::u16string text;
    vorn_text::Font font;
    // One line (line breaks count as spaces; a wrapping mode keeps the words that fit the
    // width), or lines wrapped to the width, as many as fit the height.
    bool oneLine = true;
    CGFloat width = 0;
    CGFloat height = 0;
    NSLineBreakMode mode = NSLineBreakByTruncatingTail;
    NSTextAlignment alignment = NSTextAlignmentLeft;

    bool operator==(const TextBoxKey& other) const;
};

class TextBox;
std::shared_ptr<const vorn_text::ParagraphLayout> recentLayout(const TextBoxKey& key);

class TextBox {
public:
    const vorn_text::ParagraphLayout& layout(const TextBoxKey& key);
    void invalidate() { _layout.reset(); }

private:
    friend std::shared_ptr<const vorn_text::ParagraphLayout> recentLayout(const TextBoxKey& key);
    TextBoxKey _key;
    std::shared_ptr<const vorn_text::ParagraphLayout> _layout;
};

// The layout for the key from the few laid out last on this thread, for the string-drawing
// functions, which keep no state of their own: a string measured and then drawn, or drawn at
// every display, is laid out once.
std::shared_ptr<const vorn_text::ParagraphLayout> recentLayout(const TextBoxKey& key);

}  // namespace vorn_uikit
