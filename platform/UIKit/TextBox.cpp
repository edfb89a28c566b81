#include "platform/UIKit/TextBox.h"

#include <array>

#include "platform/UIKit/TextDrawing.h"

namespace vorn_uikit {

namespace {

// Faces are made afresh on each request; the same name and size is the same face.
bool sameFace(const vorn_text::Font& a, const vorn_text::Font& b) {
    return a == b || (a && b && a->pointSize() == b->pointSize() && a->fontName() == b->fontName() &&
                      a->isBold() == b->isBold() && a->isItalic() == b->isItalic());
}

std::shared_ptr<const vorn_text::ParagraphLayout> layOut(const TextBoxKey& key) {
    const vorn_text::StyledText text = vorn_text::StyledText::plain(key.text, key.font);
    if (key.oneLine)
        return oneLine(text, key.width, key.mode);
    return wrapped(text, CGSizeMake(key.width, key.height), key.mode, key.alignment);
}

}  // namespace

bool TextBoxKey::operator==(const TextBoxKey& other) const {
    return oneLine == other.oneLine && width == other.width && height == other.height && mode == other.mode &&
           alignment == other.alignment && sameFace(font, other.font) && text == other.text;
}

const vorn_text::ParagraphLayout& TextBox::layout(const TextBoxKey& key) {
    if (!_layout || !(_key == key)) {
        _layout = layOut(key);
        _key = key;
    }
    return *_layout;
}

std::shared_ptr<const vorn_text::ParagraphLayout> recentLayout(const TextBoxKey& key) {
    // A handful covers a screen's strings drawn in turn; the oldest goes first.
    thread_local std::array<TextBox, 16> boxes;
    thread_local size_t next = 0;
    for (TextBox& box : boxes)
        if (box._layout && box._key == key)
            return box._layout;
    TextBox& box = boxes[next];
    next = (next + 1) % boxes.size();
    box.layout(key);
    return box._layout;
}

}  // namespace vorn_uikit
