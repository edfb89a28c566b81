#pragma once
// Shapes the text of a paragraph through the text engine into the runs of its lines: wrapped to
// a width, or as one line. Indexes are the attributed string's UTF-16 units; the engine's UTF-8
// offsets never leave this file. Text without a font is Helvetica 12.
#include <optional>
#include <vector>

#include "platform/CoreText/CTLine.h"
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/NSAttributedString.h"

namespace vorn_ct {

struct ParagraphShaping {
    // Wrapped to this width (after the indents) when given; one line otherwise.
    std::optional<CGFloat> width;
    // How much further in the first line starts than the others (negative: further out).
    CGFloat firstLineIndent = 0;
    bool wrapsCharacters = false;
    bool justified = false;
    CTWritingDirection direction = kCTWritingDirectionNatural;
    NSArray* tabStops = nullptr;
    CGFloat defaultTabInterval = 0;
};

// The font text without a font attribute is shaped in.
CTFont* defaultFont();

// Whether the unit ends a paragraph (a line feed, carriage return, or paragraph separator).
bool isParagraphTerminator(char16_t unit);
// The paragraph holding the index: its start, the end of its contents and its end after the
// terminator ("\r\n" counts as one).
struct ParagraphBounds {
    CFIndex start, contentsEnd, end;
};
ParagraphBounds paragraphAt(std::u16string_view text, CFIndex index);

// The lines the contents of [start, contentsEnd) break into; the last stands for the text up
// to `end` (its terminator). One line alone when the shaping has no width; line terminators
// inside the contents are shaped as spaces then.
std::vector<Ref<CTLine>> shapeParagraph(NSAttributedString* string, CFIndex start, CFIndex contentsEnd, CFIndex end,
                                        const ParagraphShaping& shaping);
// Only where the lines start, for a break that needs no runs.
std::vector<CFIndex> lineStarts(NSAttributedString* string, CFIndex start, CFIndex contentsEnd,
                                const ParagraphShaping& shaping);

}  // namespace vorn_ct
