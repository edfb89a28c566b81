/*
 * Turns styled text into Pango layouts, measures their lines and draws them through Cairo. The
 * constructor does the layout work once: it builds a main piece, picks the lines that fit, may
 * replace the last of them with a second, ellipsized piece, and records the geometry. glyphs and
 * draw then go back to the same Pango lines through the table that links each recorded line to its
 * piece. Pango counts UTF-8 bytes while callers count UTF-16 units, so each piece carries a map
 * between the two. The constructor, destructor, glyphs and draw take the engine's lock themselves,
 * and since it is not recursive, a caller must not already hold it.
 */
#include "platform/TextEngine/ParagraphLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/TextEngine/FontConfiguration.h"
#include "platform/TextEngine/UTF16IndexMap.h"

namespace vorn_text {

namespace {

bool isLineBreak(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }

// Replaces unit for unit, so a carriage return and line feed become two spaces. The length stays
// the same, and with it the run lengths and the indices reported to callers.
std::u16string asOneLine(std::u16string text) {
    std::replace_if(text.begin(), text.end(), isLineBreak, u' ');
    return text;
}

// Pango's colour channels run from 0 to 65535. Values outside 0 to 1 are clamped first, as the
// cast would wrap them; 0.5 gives 32767.5, rounded to 32768.
guint16 channel(CGFloat value) { return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535)); }

// A Pango layout of the text with its runs as attributes.
struct Piece {
    // The piece owns one reference to the layout, released in the destructor.
    PangoLayout* layout = nullptr;
    std::unique_ptr<UTF16IndexMap> map;
    size_t offset = 0;  // where the piece's text starts in the whole text

    Piece() = default;
    // The vector of pieces moves them when it grows. Clearing the source keeps its destructor from
    // releasing the layout, and the layout object stays where it is, so raw pointers to it remain
    // valid.
    Piece(Piece&& other) noexcept
        : layout(std::exchange(other.layout, nullptr)), map(std::move(other.map)), offset(other.offset) {}
    ~Piece() {
        if (layout)
            g_object_unref(layout);
    }
};

// The caller holds the engine's lock. The text's runs are taken to lie end to end from its start;
// offset is only stored, for turning indices in a slice back into indices in the whole text.
Piece makePiece(PangoContext* context, const StyledText& text, size_t offset) {
    Piece piece;
    piece.offset = offset;
    piece.map = std::make_unique<UTF16IndexMap>(text.text);
    piece.layout = pango_layout_new(context);
    const std::string& utf8 = piece.map->utf8();
    pango_layout_set_text(piece.layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    size_t start = 0;
    for (const StyledRun& run : text.runs) {
        // Attribute ranges are in bytes. For "né!" with runs of 2 and 1 units, the ranges are 0 to
        // 3 and 3 to 4, because "é" takes two bytes.
        auto from = static_cast<guint>(piece.map->byteOffset(start));
        auto to = static_cast<guint>(piece.map->byteOffset(start + run.length));
        auto add = [&](PangoAttribute* attribute) {
            attribute->start_index = from;
            attribute->end_index = to;
            // The list takes ownership of the attribute, so it is not freed here.
            pango_attr_list_insert(attributes, attribute);
        };
        if (run.style.font)
            add(pango_attr_font_desc_new(run.style.font->description()));
        if (const auto& color = run.style.foreground) {
            add(pango_attr_foreground_new(channel((*color)[0]), channel((*color)[1]), channel((*color)[2])));
            // Opacity is an attribute of its own in Pango; the colour attribute carries only red,
            // green and blue.
            add(pango_attr_foreground_alpha_new(channel((*color)[3])));
        }
        if (const auto& color = run.style.background) {
            add(pango_attr_background_new(channel((*color)[0]), channel((*color)[1]), channel((*color)[2])));
            add(pango_attr_background_alpha_new(channel((*color)[3])));
        }
        start += run.length;
    }
    if (!text.runs.empty() && text.runs.front().style.font) {
        // An empty text still has the height of its font.
        pango_layout_set_font_description(piece.layout, text.runs.front().style.font->description());
    }
    pango_layout_set_attributes(piece.layout, attributes);
    // The layout holds its own reference to the list by now.
    pango_attr_list_unref(attributes);
    return piece;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

// A line is as tall as the tallest of its fonts' ascents, descents and line gaps, the gap below
// the descent; a line with no text (after a final line break) as its text's first font.
struct LineMetrics {
    CGFloat ascent = 0, descent = 0, leading = 0;
};

LineMetrics lineMetrics(PangoLayoutLine* line, const StyledText& text) {
    LineMetrics out;
    bool any = false;
    for (GSList* runs = line->runs; runs; runs = runs->next) {
        PangoFontMetrics* metrics = pango_font_get_metrics(static_cast<PangoGlyphItem*>(runs->data)->item->analysis.font,
                                                           nullptr);
        CGFloat ascent = CGFloat(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        CGFloat descent = CGFloat(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        CGFloat height = CGFloat(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        out.ascent = std::max(out.ascent, ascent);
        out.descent = std::max(out.descent, descent);
        // The maximum starts at 0, so a font whose height is less than its ascent plus descent
        // does not shrink the line.
        out.leading = std::max(out.leading, height - ascent - descent);
        any = true;
    }
    if (!any && !text.runs.empty() && text.runs.front().style.font) {
        const FontMetrics& metrics = text.runs.front().style.font->metrics();
        // FontMetrics keeps the descender negative, while descent here is a positive distance.
        out = {metrics.ascender, -metrics.descender, metrics.leading};
    }
    return out;
}

bool hasColors(const StyledText& text) {
    return std::any_of(text.runs.begin(), text.runs.end(),
                       [](const StyledRun& run) { return run.style.foreground.has_value(); });
}

}  // namespace

// Entry i of lineSources belongs to entry i of the layout's _lines; both must keep the same order
// and length, as glyphs and draw use one index for both.
struct ParagraphLayout::Impl {
    PangoContext* context = nullptr;  // the engine's shared one
    std::vector<Piece> pieces;
    // For each line: its piece and its index there.
    std::vector<std::pair<size_t, int>> lineSources;
    bool colored = false;


    // The line belongs to its layout and must not be released. The caller holds the engine's lock.
    PangoLayoutLine* line(size_t index) const {
        auto [piece, number] = lineSources[index];
        return pango_layout_get_line_readonly(pieces[piece].layout, number);
    }
};

ParagraphLayout::ParagraphLayout(const StyledText& source, const LayoutOptions& options) : _impl(new Impl) {
    // Empty text leaves no lines, which glyphs and draw check before they touch the pieces.
    if (source.text.empty())
        return;
    std::lock_guard guard(engineLock());
    _impl->context = sharedContext();
    _impl->colored = hasColors(source);
    bool truncates = ellipsizeMode(options.lineBreakMode) != PANGO_ELLIPSIZE_NONE;
    bool bounded = std::isfinite(options.width) && options.width >= 0;
    // Pango measures in units of 1/1024, so a width of 100.5 becomes 102912; -1 means no limit.
    int pangoWidth = bounded ? static_cast<int>(std::lround(options.width * PANGO_SCALE)) : -1;

    StyledText text = source;
    if (options.singleLine)
        text.text = asOneLine(text.text);
    _impl->pieces.push_back(makePiece(_impl->context, text, 0));
    PangoLayout* main = _impl->pieces.back().layout;
    // Without truncation a single line gets no width at all, since a width would make Pango wrap
    // it.
    if (options.singleLine) {
        if (bounded && truncates) {
            pango_layout_set_width(main, pangoWidth);
            pango_layout_set_ellipsize(main, ellipsizeMode(options.lineBreakMode));
        }
    } else if (bounded) {
        // Truncating modes wrap here like the others. Ellipsizing the main layout would stop it
        // from wrapping, so the ellipsis is left to the second piece below.
        pango_layout_set_width(main, pangoWidth);
        pango_layout_set_wrap(main, options.lineBreakMode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR
                                                                                           : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(main, options.alignment == Alignment::Justified);
    }

    // The lines that fit the height, the first always.
    int count = pango_layout_get_line_count(main);
    CGFloat top = 0;
    int shown = 0;
    for (; shown < count; ++shown) {
        LineMetrics metrics = lineMetrics(pango_layout_get_line_readonly(main, shown), text);
        CGFloat height = metrics.ascent + metrics.descent + metrics.leading;
        if (shown > 0 && top + height > options.height + 1e-6)
            break;
        top += height;
    }
    _truncated = shown < count || pango_layout_is_ellipsized(main);
    for (int i = 0; i < shown; ++i)
        _impl->lineSources.emplace_back(0, i);
    if (shown < count && truncates && bounded) {
        // The last line shown stands for all the text left, truncated on one line.
        PangoLayoutLine* last = pango_layout_get_line_readonly(main, shown - 1);
        // Must be read from the main piece's map, whose offset is 0, so the result is an index in
        // the whole text.
        size_t start = _impl->pieces[0].map->utf16Index(size_t(last->start_index));
        StyledText rest = text.slice(start, text.text.size() - start);
        rest.text = asOneLine(rest.text);
        _impl->pieces.push_back(makePiece(_impl->context, rest, start));
        pango_layout_set_width(_impl->pieces.back().layout, pangoWidth);
        pango_layout_set_ellipsize(_impl->pieces.back().layout, ellipsizeMode(options.lineBreakMode));
        // The first line of the second piece takes the last line's place, so the number of lines
        // does not change.
        _impl->lineSources.back() = {1, 0};
    }

    // Geometry: lines stacked from the top, each as tall as its logical extents.
    CGFloat widest = 0, y = 0;
    for (size_t i = 0; i < _impl->lineSources.size(); ++i) {
        const Piece& piece = _impl->pieces[_impl->lineSources[i].first];
        PangoLayoutLine* line = _impl->line(i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        LayoutLine out;
        out.start = piece.offset + piece.map->utf16Index(size_t(line->start_index));
        size_t end = piece.offset + piece.map->utf16Index(size_t(line->start_index + line->length));
        out.truncated = _impl->lineSources[i].first == 1 || (options.singleLine && pango_layout_is_ellipsized(main));
        // The ellipsized line covers everything to the end: starting at unit 40 of 100, its length
        // is 60.
        if (out.truncated && _impl->lineSources[i].first == 1)
            end = text.text.size();
        out.length = end - out.start;
        // Trailing white space does not count towards the width.
        const std::string& utf8 = piece.map->utf8();
        // A byte position in the piece's text, moved back over white space. For "ab" and two
        // spaces it goes from 4 to 2, and only the glyphs at bytes 0 and 1 are added up.
        int visibleEnd = line->start_index + line->length;
        while (visibleEnd > line->start_index && std::isspace(static_cast<unsigned char>(utf8[size_t(visibleEnd) - 1])))
            --visibleEnd;
        int endX = 0;
        if (visibleEnd == line->start_index + line->length) {
            endX = logical.width;
        } else {
            // The advances of the glyphs before the white space: the engine's own index-to-x
            // counts characters from the start of the whole text, once a line.
            for (GSList* runs = line->runs; runs; runs = runs->next) {
                auto* run = static_cast<PangoGlyphItem*>(runs->data);
                for (int g = 0; g < run->glyphs->num_glyphs; ++g)
                    if (run->item->offset + run->glyphs->log_clusters[g] < visibleEnd)
                        endX += run->glyphs->glyphs[g].geometry.width;
            }
        }
        out.width = CGFloat(endX) / PANGO_SCALE;
        // Text that overflows its box reports the box's width, so centring or right alignment
        // gives x 0 rather than a negative one. The glyphs themselves are not cut.
        if (options.singleLine && bounded && !truncates)
            out.width = std::min(out.width, options.width);
        LineMetrics metrics = lineMetrics(line, text);
        out.top = y;
        out.height = metrics.ascent + metrics.descent + metrics.leading;
        out.baseline = y + metrics.ascent;
        y += out.height;
        widest = std::max(widest, out.width);
        _lines.push_back(out);
    }
    CGFloat box = bounded ? options.width : widest;
    for (LayoutLine& line : _lines) {
        switch (options.alignment) {
            case Alignment::Center: line.x = (box - line.width) / 2; break;
            case Alignment::Right: line.x = box - line.width; break;
            default: line.x = 0; break;
        }
    }
    _size = CGSize{widest, y};
}

ParagraphLayout::~ParagraphLayout() {
    std::lock_guard guard(engineLock());
    // Released here, while the lock is held; left to the member's own destruction, the Pango
    // objects would go after the guard had let the lock go.
    _impl.reset();
}

// Positions start at 0 at the line's left edge, without the line's own x. Glyphs of one cluster
// share a text index. An index past the last line gives an empty list.
std::vector<LayoutGlyph> ParagraphLayout::glyphs(size_t lineIndex) const {
    std::vector<LayoutGlyph> glyphs;
    if (lineIndex >= _lines.size())
        return glyphs;
    std::lock_guard guard(engineLock());
    const Piece& piece = _impl->pieces[_impl->lineSources[lineIndex].first];
    CGFloat x = 0;
    for (GSList* runs = _impl->line(lineIndex)->runs; runs; runs = runs->next) {
        auto* run = static_cast<PangoGlyphItem*>(runs->data);
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& info = run->glyphs->glyphs[i];
            size_t byte = size_t(run->item->offset + run->glyphs->log_clusters[i]);
            CGFloat advance = CGFloat(info.geometry.width) / PANGO_SCALE;
            glyphs.push_back({info.glyph, piece.offset + piece.map->utf16Index(byte), x, advance});
            x += advance;
        }
    }
    return glyphs;
}

void ParagraphLayout::draw(CGContext* context, CGPoint origin, const CGRect* clip) const {
    if (!context || _lines.empty())
        return;
    context->paint([&](cairo_t* target, CGFloat alpha) {
        std::lock_guard guard(engineLock());
        cairo_save(target);
        // cairo_save does not cover the path, and one left on the target would join the rectangle
        // and widen the clip.
        cairo_new_path(target);
        if (clip) {
            cairo_rectangle(target, clip->origin.x, clip->origin.y, clip->size.width, clip->size.height);
            cairo_clip(target);
        }
        // Runs with colours of their own set them; a group carries the alpha over those too.
        bool group = alpha < 1 && _impl->colored;
        if (group)
            cairo_push_group(target);
        // Inside a group the source is opaque, as the alpha is applied when the group is painted;
        // using it twice would turn 0.5 into 0.25.
        context->setSource(target, false, group ? 1 : alpha);
        for (size_t i = 0; i < _lines.size(); ++i) {
            // Lines wholly above or below the clip draw nothing: a long text shown in part draws
            // only the part, with a line's height to spare for glyphs that reach past their line.
            const CGFloat top = origin.y + _lines[i].top;
            if (clip && (top - _lines[i].height > CGRectGetMaxY(*clip) || top + 2 * _lines[i].height < clip->origin.y))
                continue;
            // Pango draws a line from the left end of its baseline, not from its top.
            cairo_move_to(target, origin.x + _lines[i].x, origin.y + _lines[i].baseline);
            pango_cairo_show_layout_line(target, _impl->line(i));
        }
        if (group) {
            cairo_pop_group_to_source(target);
            cairo_paint_with_alpha(target, alpha);
        }
        cairo_restore(target);
    });
}

// Each try lays the whole text out again. With a natural width of 200 and a width of 150 the tries
// go 0.75, 0.7425 and so on, down to minimumScale, which is returned even if the text is still too
// wide there.
CGFloat fittingScale(const StyledText& text, CGFloat width, CGFloat minimumScale) {
    LayoutOptions oneLine;
    oneLine.singleLine = true;
    CGFloat natural = ParagraphLayout(text, oneLine).size().width;
    if (natural <= width || natural <= 0)
        return 1;
    // Widths grow with the size, nearly in proportion; step down from the proportional guess.
    CGFloat scale = std::max(minimumScale, width / natural);
    for (int attempt = 0; attempt < 50 && scale > minimumScale; ++attempt) {
        if (ParagraphLayout(text.scaled(scale), oneLine).size().width <= width)
            return scale;
        scale = std::max(minimumScale, scale * 0.99);
    }
    return minimumScale;
}

}  // namespace vorn_text
