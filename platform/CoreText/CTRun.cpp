/*
 * Measures and draws the glyphs of one run, and exposes its stored arrays through C functions that
 * accept a null run. Each operation on a range first turns it into glyph indexes with glyphSpan,
 * so they all clip alike. Measuring works in the line's own y-up space and leaves the context's
 * text matrix to the caller, while drawing builds that matrix into the glyphs and their positions.
 * Both share one font matrix helper and one set of rendering options, so measured ink and drawn
 * ink come from the same outlines.
 */
#include "platform/CoreText/CTRun.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(CTRun, NSObject)

namespace vorn_ct {

// The reference taken here is the one the destructor gives back; copying is disabled so that it is
// released once.
GlyphFace::GlyphFace(cairo_font_face_t* face) : _face(cairo_font_face_reference(face)) {}
GlyphFace::~GlyphFace() { cairo_font_face_destroy(_face); }

}  // namespace vorn_ct

namespace {

// A missing dictionary, a missing key or a value that is not a number reads as 0, which draw takes
// as no stroke and no underline.
CGFloat numberAttribute(NSDictionary* attributes, NSString* key) {
    NSNumber* number = cast<NSNumber>(attributes ? attributes->objectForKey(key) : nullptr);
    return number ? number->doubleValue() : 0;
}

CGColor* colorAttribute(NSDictionary* attributes, NSString* key) {
    return cast<CGColor>(attributes ? attributes->objectForKey(key) : nullptr);
}

// The text matrix then the font's, at the size, turned to the font space's y-down outlines.
cairo_matrix_t glyphMatrix(const CGAffineTransform& text, const CTFont& font) {
    // Concat applies its first argument first: scale, then the font's matrix, then the text's. At
    // size 12 with identity matrices, an outline point at y -0.5, above the baseline in cairo's
    // y-down glyph space, lands at +6. The translation is dropped because draw already moves each
    // position by it.
    CGAffineTransform linear = CGAffineTransformConcat(CGAffineTransformMakeScale(font.size(), -font.size()),
                                                       CGAffineTransformConcat(font.matrix(), text));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, linear.a, linear.b, linear.c, linear.d, 0, 0);
    return matrix;
}

// The engine's rendering options: grayscale outlines as designed, no hinting, metrics unrounded.
const cairo_font_options_t* outlineOptions() {
    // Made once and kept for the life of the process, so callers must not destroy it.
    static cairo_font_options_t* const options = [] {
        cairo_font_options_t* made = cairo_font_options_create();
        cairo_font_options_set_antialias(made, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(made, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(made, CAIRO_HINT_METRICS_OFF);
        return made;
    }();
    return options;
}

}  // namespace

// The start is clamped before the length is added. With 10 glyphs, location 3 and length 4 give 3
// to 7, location 8 and length 5 give 8 to 10, and location 12 gives the empty span 10 to 10. A
// negative length runs to the end, as 0 does.
std::pair<size_t, size_t> CTRun::glyphSpan(CFRange range) const {
    size_t count = _contents.glyphs.size();
    size_t from = std::min(static_cast<size_t>(std::max<CFIndex>(range.location, 0)), count);
    size_t to = range.length <= 0 ? count : std::min(count, from + static_cast<size_t>(range.length));
    return {from, to};
}

CGFloat CTRun::width(CFRange range) const {
    auto [from, to] = glyphSpan(range);
    CGFloat width = 0;
    for (size_t i = from; i < to; ++i)
        width += _contents.advances[i].width;
    return width;
}

CGRect CTRun::imageBounds(CFRange range) const {
    auto [from, to] = glyphSpan(range);
    if (from >= to)
        return CGRectNull;
    if (!_contents.glyphFace) {
        // Room a delegate reserves shows nothing but the box it reserves.
        CGFloat x = _contents.positions[from].x;
        // The box starts below the baseline because y points up: ascent 9 and descent 3 give y -3
        // and height 12.
        return CGRectMake(x, -_contents.descent, width(range), _contents.ascent + _contents.descent);
    }
    // The identity stands in for the text matrix here; CTRunGetImageBounds applies the real one to
    // the finished rectangle.
    cairo_matrix_t fontMatrix = glyphMatrix(CGAffineTransformIdentity, *_contents.font), identity;
    cairo_matrix_init_identity(&identity);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(_contents.glyphFace->get(), &fontMatrix, &identity, outlineOptions());
    CGRect bounds = CGRectNull;
    for (size_t i = from; i < to; ++i) {
        if (_contents.glyphs[i] == kCGFontIndexInvalid)
            continue;
        // Measured at the origin, so the extents are relative to the glyph and its position is
        // added below.
        cairo_glyph_t glyph{_contents.glyphs[i], 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
        // Glyphs without ink, such as spaces, must not stretch the bounds. If no glyph has ink,
        // the result stays the null rect.
        if (extents.width <= 0 || extents.height <= 0)
            continue;
        // The matrix turned y up already: bearings count in a y-up space.
        CGRect ink = CGRectMake(_contents.positions[i].x + extents.x_bearing, _contents.positions[i].y + extents.y_bearing,
                                extents.width, extents.height);
        bounds = CGRectUnion(bounds, ink);
    }
    cairo_scaled_font_destroy(scaled);
    return bounds;
}

// Paints in a fixed order: fill, stroke, then underline on top. A run without a glyph face, such
// as a delegate's reserved room, draws nothing, not even an underline.
void CTRun::draw(CGContext* context, CFRange range) const {
    const std::pair<size_t, size_t> span = glyphSpan(range);
    const size_t from = span.first, to = span.second;
    if (!context || from >= to || !_contents.glyphFace)
        return;
    NSDictionary* attributes = _contents.attributes.get();
    NSNumber* fromContext = cast<NSNumber>(attributes->objectForKey(kCTForegroundColorFromContextAttributeName));
    CGColor* fill = colorAttribute(attributes, kCTForegroundColorAttributeName);
    // Without a colour of its own text is black, unless it asks for the context's fill colour.
    bool useContextFill = !fill && fromContext && fromContext->boolValue();
    // The sign picks the mode: 0 fills only, a positive width strokes only, and a negative one
    // does both.
    CGFloat strokeWidth = numberAttribute(attributes, kCTStrokeWidthAttributeName);
    CGColor* stroke = colorAttribute(attributes, kCTStrokeColorAttributeName);
    auto underline = static_cast<int32_t>(numberAttribute(attributes, kCTUnderlineStyleAttributeName));
    CGColor* underlineColor = colorAttribute(attributes, kCTUnderlineColorAttributeName);
    const CTFont& font = *_contents.font;
    CGAffineTransform text = context->textMatrix;

    context->paint([&](cairo_t* target, CGFloat alpha) {
        auto setColor = [&](CGColor* color, bool contextFill) {
            // While coverage is being measured the run's own colours are ignored, and the context
            // supplies the source.
            if (context->isMeasuringCoverage() || contextFill) {
                context->setSource(target, false, alpha);
                return;
            }
            // Opaque black stands when there is no colour. The context's alpha multiplies the
            // colour's own, so 0.5 and 0.5 give 0.25.
            CGFloat rgba[4] = {0, 0, 0, 1};
            if (color)
                color->getRGBA(rgba);
            cairo_set_source_rgba(target, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
        };
        cairo_save(target);
        // cairo_save does not cover the path, so anything left in it would otherwise join the
        // stroke or the underline's fill.
        cairo_new_path(target);
        cairo_set_font_face(target, _contents.glyphFace->get());
        cairo_matrix_t fontMatrix = glyphMatrix(text, font);
        cairo_set_font_matrix(target, &fontMatrix);
        cairo_set_font_options(target, outlineOptions());

        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            if (_contents.glyphs[i] == kCGFontIndexInvalid)
                continue;
            // The full text matrix applies here, translation included. With a scale of 2 and a
            // shift of 5, a glyph at x 10 goes to 25.
            CGPoint at = CGPointApplyAffineTransform(_contents.positions[i], text);
            glyphs.push_back({_contents.glyphs[i], at.x, at.y});
        }
        // Counted from the list, since skipped glyphs can make it shorter than the span.
        auto count = static_cast<int>(glyphs.size());
        if (strokeWidth <= 0) {
            setColor(fill, useContextFill);
            cairo_show_glyphs(target, glyphs.data(), count);
        }
        if (strokeWidth != 0) {
            // The width is a percentage of the font's size.
            cairo_glyph_path(target, glyphs.data(), count);
            cairo_set_line_width(target, std::fabs(strokeWidth) * font.size() / 100);
            setColor(stroke ? stroke : fill, !stroke && useContextFill);
            // Stroking also clears the glyph outlines from the path, so the underline's fill below
            // covers only its own rectangles.
            cairo_stroke(target);
        }

        // The low byte holds the line style; the by-word flag is tested separately below.
        int32_t lineStyle = underline & 0xFF;
        if (lineStyle != kCTUnderlineStyleNone) {
            // Set before the transform because cairo ties a pattern source to the user space in
            // force at that moment.
            setColor(underlineColor ? underlineColor : fill, !underlineColor && useContextFill);
            cairo_matrix_t textSpace;
            cairo_matrix_init(&textSpace, text.a, text.b, text.c, text.d, text.tx, text.ty);
            // From here on coordinates are the run's own, untransformed positions. This has to
            // follow the glyph drawing, whose positions were already transformed by hand and would
            // otherwise get the matrix twice.
            cairo_transform(target, &textSpace);
            // The floor of 0.5 keeps hairline fonts visible; a thick underline is therefore at
            // least 1.
            CGFloat thickness = std::max(font.underlineThickness(), 0.5);
            if (lineStyle == kCTUnderlineStyleThick)
                thickness *= 2;
            std::vector<CGFloat> offsets{font.underlinePosition()};
            // The second line's centre sits two thicknesses lower, which leaves a gap of one. With
            // position -2 and thickness 1, the lines span -1.5 to -2.5 and -3.5 to -4.5.
            if (lineStyle == kCTUnderlineStyleDouble)
                offsets.push_back(font.underlinePosition() - 2 * thickness);
            bool byWord = underline & kCTUnderlineByWord;
            // Each stretch of glyphs to underline: all of them, or each word alone.
            for (size_t i = from; i < to;) {
                if (byWord && _contents.showsSpace[i]) {
                    ++i;
                    continue;
                }
                size_t end = i + 1;
                // By word, glyphs flagged no, no, yes, no give the stretches 0 to 2 and 3 to 4.
                // Without the flag the first stretch reaches the end of the span and the loop runs
                // once.
                while (end < to && !(byWord && _contents.showsSpace[end]))
                    ++end;
                CGFloat left = _contents.positions[i].x;
                // Relies on glyphs being stored left to right, also in right-to-left runs: a last
                // glyph at 30 with advance 8 ends the line at 38.
                CGFloat right = _contents.positions[end - 1].x + _contents.advances[end - 1].width;
                for (CGFloat offset : offsets)
                    cairo_rectangle(target, left, offset - thickness / 2, right - left, thickness);
                i = end;
            }
            cairo_fill(target);
        }
        // Undoes the text transform, font, source and line width for whatever is drawn next.
        cairo_restore(target);
    });
}

CFIndex CTRunGetGlyphCount(CTRunRef run) { return run ? run->glyphCount() : 0; }
NSDictionary* CTRunGetAttributes(CTRunRef run) { return run ? run->contents().attributes.get() : nullptr; }
CTRunStatus CTRunGetStatus(CTRunRef run) { return run ? run->contents().status : kCTRunStatusNoStatus; }
CFRange CTRunGetStringRange(CTRunRef run) { return run ? run->contents().stringRange : CFRange{}; }
// This and the three getters below point into the run's own vectors, so the pointers are good only
// while the run lives.
const CGGlyph* CTRunGetGlyphsPtr(CTRunRef run) { return run ? run->contents().glyphs.data() : nullptr; }
const CGPoint* CTRunGetPositionsPtr(CTRunRef run) { return run ? run->contents().positions.data() : nullptr; }
const CGSize* CTRunGetAdvancesPtr(CTRunRef run) { return run ? run->contents().advances.data() : nullptr; }
const CFIndex* CTRunGetStringIndicesPtr(CTRunRef run) { return run ? run->contents().stringIndices.data() : nullptr; }

namespace {

// The span is cut to the glyph count, so the values must hold one entry per glyph. The buffer
// needs room for the whole span, which for length 0 is everything from the location on.
template <class T>
void copyGlyphValues(CTRunRef run, CFRange range, const std::vector<T>& values, T buffer[]) {
    if (!run || !buffer)
        return;
    auto [from, to] = run->glyphSpan(range);
    std::copy(values.begin() + static_cast<ptrdiff_t>(from), values.begin() + static_cast<ptrdiff_t>(to), buffer);
}

}  // namespace

void CTRunGetGlyphs(CTRunRef run, CFRange range, CGGlyph buffer[]) {
    // Checked here as well because run->contents() is evaluated before the helper can test the
    // run.
    if (run)
        copyGlyphValues(run, range, run->contents().glyphs, buffer);
}
void CTRunGetPositions(CTRunRef run, CFRange range, CGPoint buffer[]) {
    if (run)
        copyGlyphValues(run, range, run->contents().positions, buffer);
}
void CTRunGetAdvances(CTRunRef run, CFRange range, CGSize buffer[]) {
    if (run)
        copyGlyphValues(run, range, run->contents().advances, buffer);
}
void CTRunGetStringIndices(CTRunRef run, CFRange range, CFIndex buffer[]) {
    if (run)
        copyGlyphValues(run, range, run->contents().stringIndices, buffer);
}

// Only the returned width follows the range; the heights are those of the whole run. Any out
// pointer may be null, and a null run writes zeros.
double CTRunGetTypographicBounds(CTRunRef run, CFRange range, CGFloat* ascent, CGFloat* descent, CGFloat* leading) {
    if (ascent)
        *ascent = run ? run->contents().ascent : 0;
    if (descent)
        *descent = run ? run->contents().descent : 0;
    if (leading)
        *leading = run ? run->contents().leading : 0;
    return run ? run->width(range) : 0;
}

CGRect CTRunGetImageBounds(CTRunRef run, CGContextRef context, CFRange range) {
    if (!run)
        return CGRectNull;
    CGRect bounds = run->imageBounds(range);
    // Without a context the bounds stay relative to the line's origin. The null rect returns here,
    // so an empty result is not run through the matrix.
    if (!context || CGRectIsNull(bounds))
        return bounds;
    return CGRectApplyAffineTransform(bounds, context->textMatrix);
}

void CTRunDraw(CTRunRef run, CGContextRef context, CFRange range) {
    if (run)
        run->draw(context, range);
}
