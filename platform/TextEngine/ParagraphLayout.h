#pragma once
// Lays styled text out in lines: wrapped at words (or characters) to a width, limited to the
// lines that fit a height, the last line truncated at its head, middle or tail with an ellipsis
// when text is left over, or one line alone. Indexes are UTF-16 units of the text. Lines stack
// from the top down, as a flipped (y-down) space draws, each as tall as its fonts' line height
// (ascent, descent and the line gap below them).
#include <limits>
#include <memory>
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/TextEngine/StyledText.h"

namespace vorn_text {

// The platform's numbers.
enum class LineBreakMode : int32_t {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

enum class Alignment : int32_t { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

struct LayoutOptions {
    // Infinite: lines are as long as their text.
    CGFloat width = std::numeric_limits<CGFloat>::infinity();
    // Lines that do not fit whole are dropped; the first line always stays.
    CGFloat height = std::numeric_limits<CGFloat>::infinity();
    // One line: line breaks in the text count as spaces, nothing wraps.
    bool singleLine = false;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    Alignment alignment = Alignment::Left;
};

struct LayoutLine {
    // The text the line stands for; a truncated last line stands for all the rest.
    size_t start = 0;
    size_t length = 0;
    CGFloat x = 0;       // from the left of the layout's box, as aligned
    CGFloat width = 0;   // the advance, white space at the end not counted
    CGFloat top = 0;
    CGFloat baseline = 0;
    CGFloat height = 0;
    bool truncated = false;
};

struct LayoutGlyph {
    uint32_t glyph;
    size_t cluster;  // the UTF-16 index of the first character the glyph shows
    CGFloat x;
    CGFloat advance;
};

class ParagraphLayout {
public:
    ParagraphLayout(const StyledText& text, const LayoutOptions& options);
    ~ParagraphLayout();
    ParagraphLayout(const ParagraphLayout&) = delete;
    ParagraphLayout& operator=(const ParagraphLayout&) = delete;

    const std::vector<LayoutLine>& lines() const { return _lines; }
    // The widest line's width and the lines' height together; zero for no text.
    CGSize size() const { return _size; }
    // Whether text was left out: lines dropped or a line truncated.
    bool isTruncated() const { return _truncated; }
    // The glyphs of a line as shaped, left to right.
    std::vector<LayoutGlyph> glyphs(size_t line) const;
    // Draws with the context's fill colour (or the runs' own colours), alpha, blend mode and
    // shadow, the box's top-left at the origin; with clip, nothing outside that rectangle.
    void draw(CGContext* context, CGPoint origin, const CGRect* clip = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::vector<LayoutLine> _lines;
    CGSize _size{};
    bool _truncated = false;
};

// The largest factor from 1 down to minimumScale by which the text's fonts can be scaled so that
// it fits the width on one line; minimumScale when even that does not fit.
CGFloat fittingScale(const StyledText& text, CGFloat width, CGFloat minimumScale);

}  // namespace vorn_text
