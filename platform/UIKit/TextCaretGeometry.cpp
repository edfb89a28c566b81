#include "platform/UIKit/TextCaretGeometry.h"

#include <algorithm>

namespace vorn_uikit {

namespace {

// The last index a caret on the line may take: a line wrapped after a space ends before it, so
// that the caret stays on the line rather than at the next line's start.
size_t lineEnd(const std::vector<vorn_text::LayoutLine>& lines, size_t number, std::u16string_view text) {
    const vorn_text::LayoutLine& line = lines[number];
    size_t end = std::min(line.start + line.length, text.size());
    if (number + 1 < lines.size() && end == lines[number + 1].start && end > line.start && text[end - 1] == u' ')
        --end;
    return end;
}

// The line that shows the index: the last that starts at or before it, so that a caret at a
// wrapped line's end goes to the next line. Lines leave out the line breaks that end them.
size_t lineOf(const std::vector<vorn_text::LayoutLine>& lines, size_t index) {
    size_t number = 0;
    while (number + 1 < lines.size() && lines[number + 1].start <= index)
        ++number;
    return number;
}

// The left edge of the first glyph of the character at the index on the line, or of the nearest
// one after it; the line's end when there is none.
CGFloat xOnLine(const vorn_text::ParagraphLayout& layout, size_t number, size_t index) {
    const vorn_text::LayoutLine& line = layout.lines()[number];
    CGFloat x = line.x + line.width;
    if (index >= line.start + line.length)
        return x;
    size_t bestCluster = SIZE_MAX;
    for (const auto& glyph : layout.glyphs(number)) {
        if (glyph.cluster >= index && glyph.cluster < bestCluster) {
            bestCluster = glyph.cluster;
            x = line.x + glyph.x;
        }
    }
    return x;
}

}  // namespace

CGRect caretRect(const vorn_text::ParagraphLayout& layout, size_t index, CGFloat emptyLineHeight) {
    const auto& lines = layout.lines();
    if (lines.empty())
        return CGRectMake(0, 0, 0, emptyLineHeight);
    const size_t number = lineOf(lines, index);
    const vorn_text::LayoutLine& line = lines[number];
    const CGFloat x = xOnLine(layout, number, index);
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
            return std::clamp(glyph.cluster, line.start, lineEnd(lines, number, text));
    return lineEnd(lines, number, text);
}

}  // namespace vorn_uikit

namespace vorn_uikit {

std::vector<CGRect> rangeRects(const vorn_text::ParagraphLayout& layout, size_t start, size_t end) {
    std::vector<CGRect> rects;
    const auto& lines = layout.lines();
    for (size_t number = 0; number < lines.size(); ++number) {
        const vorn_text::LayoutLine& line = lines[number];
        const size_t lineEnd = number + 1 < lines.size() ? lines[number + 1].start : line.start + line.length;
        if (end <= line.start || start >= std::max(lineEnd, line.start + 1))
            continue;
        const CGFloat from = xOnLine(layout, number, std::max(start, line.start));
        const CGFloat to = end >= lineEnd ? line.x + line.width : xOnLine(layout, number, end);
        rects.push_back(CGRectMake(from, line.top, std::max<CGFloat>(0, to - from), line.height));
    }
    return rects;
}

}  // namespace vorn_uikit
