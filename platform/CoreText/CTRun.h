#pragma once
// A run of glyphs of one line that share their attributes, font and direction: the glyphs in
// the order they are drawn (left to right, so a right-to-left run's string indexes fall), each
// with its position from the line's origin (y up), its advance and the UTF-16 index of the first
// character it shows.
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreText/CTFont.h"
#include "platform/CoreText/CTRunDelegate.h"

typedef struct _cairo_font_face cairo_font_face_t;

enum CTRunStatus : uint32_t {
    kCTRunStatusNoStatus = 0,
    kCTRunStatusRightToLeft = 1 << 0,
    kCTRunStatusNonMonotonic = 1 << 1,
    kCTRunStatusHasNonIdentityMatrix = 1 << 2,
};

// A glyph that draws nothing (a delegate's room, a line break).
inline constexpr CGGlyph kCGFontIndexInvalid = 0xFFFF;

namespace vorn_ct {

// The face glyphs are drawn from, held by counting so that drawing needs no layout.
class GlyphFace {
public:
    explicit GlyphFace(cairo_font_face_t* face);  // takes a reference
    ~GlyphFace();
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;
    cairo_font_face_t* get() const { return _face; }

private:
    cairo_font_face_t* _face;
};

struct RunContents {
    Ref<NSDictionary> attributes;
    Ref<CTFont> font;
    std::shared_ptr<GlyphFace> glyphFace;
    Ref<CTRunDelegate> delegate;
    CFRange stringRange;
    CTRunStatus status = kCTRunStatusNoStatus;
    std::vector<CGGlyph> glyphs;
    std::vector<CGPoint> positions;
    std::vector<CGSize> advances;
    std::vector<CFIndex> stringIndices;
    // Whether each glyph shows white space, which a by-word underline leaves out.
    std::vector<bool> showsSpace;
    CGFloat ascent = 0, descent = 0, leading = 0;
};

}  // namespace vorn_ct

class CTRun : public NSObject {
    VORN_DECLARE_CLASS(CTRun)
public:
    CTRun() = default;
    explicit CTRun(vorn_ct::RunContents contents) : _contents(std::move(contents)) {}

    const vorn_ct::RunContents& contents() const { return _contents; }
    CFIndex glyphCount() const { return static_cast<CFIndex>(_contents.glyphs.size()); }
    // The glyphs of the range (length 0: to the end), cut to the run's.
    std::pair<size_t, size_t> glyphSpan(CFRange range) const;
    CGFloat width(CFRange range) const;
    // In the text space of the line's origin, y up; null rect for no glyphs.
    CGRect imageBounds(CFRange range) const;
    // Draws the range's glyphs with the context's text matrix (its translation the text
    // position): colours, stroke and underline from the attributes.
    void draw(CGContext* context, CFRange range) const;

private:
    vorn_ct::RunContents _contents;
};

using CTRunRef = CTRun*;

CFIndex CTRunGetGlyphCount(CTRunRef run);
NSDictionary* CTRunGetAttributes(CTRunRef run);
CTRunStatus CTRunGetStatus(CTRunRef run);
CFRange CTRunGetStringRange(CTRunRef run);
const CGGlyph* CTRunGetGlyphsPtr(CTRunRef run);
const CGPoint* CTRunGetPositionsPtr(CTRunRef run);
const CGSize* CTRunGetAdvancesPtr(CTRunRef run);
const CFIndex* CTRunGetStringIndicesPtr(CTRunRef run);
// Each copies the values of the glyphs of the range (length 0: to the end) into the buffer.
void CTRunGetGlyphs(CTRunRef run, CFRange range, CGGlyph buffer[]);
void CTRunGetPositions(CTRunRef run, CFRange range, CGPoint buffer[]);
void CTRunGetAdvances(CTRunRef run, CFRange range, CGSize buffer[]);
void CTRunGetStringIndices(CTRunRef run, CFRange range, CFIndex buffer[]);
// The width of the range's glyphs; the run's ascent, descent and leading.
double CTRunGetTypographicBounds(CTRunRef run, CFRange range, CGFloat* ascent, CGFloat* descent, CGFloat* leading);
CGRect CTRunGetImageBounds(CTRunRef run, CGContextRef context, CFRange range);
void CTRunDraw(CTRunRef run, CGContextRef context, CFRange range);
