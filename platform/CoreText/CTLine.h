#pragma once
// One line of laid-out text: its glyph runs in the order they are drawn (left to right), with
// the line's origin on the baseline at its left end, y up. The line's width counts its trailing
// white space; its ascent, descent and leading are the largest of its runs'.
#include <vector>

#include "platform/CoreText/CTRun.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSAttributedString.h"

enum CTLineTruncationType : uint32_t {
    kCTLineTruncationStart = 0,
    kCTLineTruncationEnd = 1,
    kCTLineTruncationMiddle = 2,
};

namespace vorn_ct {

struct LineContents {
    // The text the line was made of; a truncated line keeps its original's.
    Ref<NSAttributedString> source;
    CFRange stringRange;
    std::vector<Ref<CTRun>> runs;
    CGFloat trailingWhitespaceWidth = 0;
    // For a line without glyphs: the metrics of the font its text would have.
    CGFloat emptyAscent = 0, emptyDescent = 0, emptyLeading = 0;
    bool rightToLeft = false;  // the paragraph's direction
};

}  // namespace vorn_ct

class CTLine : public NSObject {
    VORN_DECLARE_CLASS(CTLine)
public:
    CTLine() = default;
    explicit CTLine(vorn_ct::LineContents contents);

    const vorn_ct::LineContents& contents() const { return _contents; }
    NSArray* glyphRuns() const { return _runs.get(); }
    CFRange stringRange() const { return _contents.stringRange; }
    CFIndex glyphCount() const { return _glyphCount; }
    CGFloat width() const { return _width; }
    CGFloat ascent() const { return _ascent; }
    CGFloat descent() const { return _descent; }
    CGFloat leading() const { return _leading; }
    bool isRightToLeft() const { return _contents.rightToLeft; }

    // The caret's x at the index: before the character there (primary) and after the one
    // before it (secondary), which differ where the direction changes.
    CGFloat offsetForStringIndex(CFIndex index, CGFloat* secondaryOffset) const;
    // The caret position nearest to x.
    CFIndex stringIndexForPosition(CGPoint position) const;
    CGRect imageBounds() const;
    void draw(CGContext* context) const;

private:
    struct Cluster {
        CFIndex start, end;
        CGFloat left, right;
        bool rightToLeft;
    };
    const Cluster* clusterHolding(CFIndex index) const;

    vorn_ct::LineContents _contents;
    Ref<NSArray> _runs;
    CFIndex _glyphCount = 0;
    CGFloat _width = 0, _ascent = 0, _descent = 0, _leading = 0;
    // Every cluster of glyphs, by its first string index.
    std::vector<Cluster> _clusters;
};

using CTLineRef = CTLine*;

// One line of the whole text, as a typesetter over it makes.
Ref<CTLine> CTLineCreateWithAttributedString(NSAttributedString* string);
// A copy whose text is cut at its start, middle or end to fit the width, with the token's glyphs
// where text was cut (an ellipsis in the cut text's attributes without one); the line itself
// when it fits; null when not even the token fits.
Ref<CTLine> CTLineCreateTruncatedLine(CTLineRef line, double width, CTLineTruncationType truncationType,
                                      CTLineRef truncationToken);
CFIndex CTLineGetGlyphCount(CTLineRef line);
NSArray* CTLineGetGlyphRuns(CTLineRef line);
CFRange CTLineGetStringRange(CTLineRef line);
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
double CTLineGetTrailingWhitespaceWidth(CTLineRef line);
// Where the line's pen starts to stand flush within the width: 0 left, 1 right, 0.5 centred; the
// trailing white space hangs past the end and never a negative offset.
double CTLineGetPenOffsetForFlush(CTLineRef line, CGFloat flushFactor, double flushWidth);
// The ink's bounds in the context's text space at the text position; without a context, at the
// line's origin.
CGRect CTLineGetImageBounds(CTLineRef line, CGContextRef context);
// The string index whose caret lies nearest to the point's x; kCFNotFound without a line.
CFIndex CTLineGetStringIndexForPosition(CTLineRef line, CGPoint position);
// Indexes outside the line are clamped to it.
CGFloat CTLineGetOffsetForStringIndex(CTLineRef line, CFIndex charIndex, CGFloat* secondaryOffset);
// Draws at the context's text position with its text matrix.
void CTLineDraw(CTLineRef line, CGContextRef context);
