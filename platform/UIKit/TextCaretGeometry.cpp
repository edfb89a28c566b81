#include "platform/UIKit/TextCaretGeometry.h"

#include <algorithm>

namespace vorn_uikit {

namespace {

// The index where the line's caret positions end: before a hard line break that ends it.
size_t lineEnd(const vorn_text::LayoutLine& line, std::u16string_view text) {
    size_t end = std::min(line.start + line.length, text.size());
    if (end > line.start && (text[end - 1] == u'\n' || text[end - 1] == u'\r' || text[end - 1] == 0x2029))
        --end;
    return end;
}

// The line that shows the index: a caret at the end of a wrapped line goes to the next line.
size_t lineOf(const std::vector<vorn_text::LayoutLine>& lines, size_t index) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (index < lines[i].start + lines[i].length)
            return i;
    return lines.size() - 1;
}

}  // namespace

CGRect caretRect(const vorn_text::ParagraphLayout& layout, size_t index, CGFloat emptyLineHeight) {
    const auto& lines = layout.lines();
    if (lines.empty())
        return CGRectMake(0, 0, 0, emptyLineHeight);
    const size_t number = lineOf(lines, index);
    const vorn_text::LayoutLine& line = lines[number];
    CGFloat x = line.x + line.width;
    if (index < line.start + line.length) {
        // The left edge of the first glyph of the character at the index, or of the nearest one
        // after it when the index is inside a cluster.
        const std::vector<vorn_text::LayoutGlyph> glyphs = layout.glyphs(number);
        size_t bestCluster = SIZE_MAX;
        for (const auto& glyph : glyphs) {
            if (glyph.cluster >= index && glyph.cluster < bestCluster) {
                bestCluster = glyph.cluster;
                x = line.x + glyph.x;
            }
        }
    } else if (number + 1 == lines.size() && index > line.start + line.length) {
        x = line.x + line.width;
    }
    return CGRectMake(x, line.top, 0, line.height);
}

size_t indexAtPoint(const vorn_text::ParagraphLayout& layout, std::u16string_view text, CGPoint point) {
    const auto& lines = layout.lines();
    if (lines.empty())
        return 0;
    size_t number = lines.size() - 1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (point.y < lines[i].top + lines[i].height) {
            number = i;
            break;
        }
    const vorn_text::LayoutLine& line = lines[number];
    const std::vector<vorn_text::LayoutGlyph> glyphs = layout.glyphs(number);
    // Glyphs are left to right; the first whose middle is right of the point takes the caret.
    for (const auto& glyph : glyphs)
        if (point.x < line.x + glyph.x + glyph.advance / 2)
            return std::clamp(glyph.cluster, line.start, lineEnd(line, text));
    return lineEnd(line, text);
}

}  // namespace vorn_uikit
