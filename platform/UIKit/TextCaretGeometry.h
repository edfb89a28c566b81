#pragma once
// Where a caret stands in laid-out text and which index a point falls on: the two questions an
// editable text asks its layout. Points are in the layout's box, top-left at the origin; indexes
// are UTF-16 units of the text laid out.
#include <string_view>

#include "platform/TextEngine/ParagraphLayout.h"

namespace vorn_uikit {

// The caret before the index: a line of no width at the left edge of the character, as tall as
// its line; an empty layout gives a caret of the font's line height at the origin.
CGRect caretRect(const vorn_text::ParagraphLayout& layout, size_t index, CGFloat emptyLineHeight);
// The index nearest the point: the line at its height (the first above, the last below), then
// the side of the character it is nearer.
size_t indexAtPoint(const vorn_text::ParagraphLayout& layout, std::u16string_view text, CGPoint point);
// One rectangle a line for the text from start to end: a selection's or an underline's.
std::vector<CGRect> rangeRects(const vorn_text::ParagraphLayout& layout, size_t start, size_t end);

}  // namespace vorn_uikit
