/*
 * Shapes attributed text into lines with Pango. shapeParagraph and lineStarts first split the text
 * into attribute runs, with fonts and delegate sizes resolved, then take the engine's lock and lay
 * the text out in a PangoParagraph. lineStarts needs only where the lines begin; for
 * shapeParagraph the glyphs are copied into plain ShapedLine values, and once the lock is released
 * makeLine turns them into CTLine and CTRun objects. The layout counts UTF-8 bytes from the start
 * of its own text, while the indexes handed out count UTF-16 units from the start of the string.
 */
#include "platform/CoreText/LineShaping.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/TextEngine/UTF16IndexMap.h"

namespace vorn_ct {

namespace {

bool isLineTerminator(char16_t unit) { return isParagraphTerminator(unit) || unit == 0x2028; }

// Line terminators count, so the break that ends a line is part of its trailing white space; the
// no-break space U+00A0 does not.
bool isWhiteSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == 0x3000 || (unit >= 0x2000 && unit <= 0x200A) ||
           isLineTerminator(unit);
}

// A superscript level's size and lift, as fractions of the font size: each level a smaller
// size raised (or, below 0, lowered) from the one before.
struct SuperscriptShift {
    CGFloat scale = 1, rise = 0;
};

// Level 2 gives rise 0.33 + 0.33 * 0.7 = 0.561 and scale 0.49; level -1 gives -0.15 and 0.7; level
// 0 leaves the font as it is.
SuperscriptShift superscriptShift(int level) {
    SuperscriptShift shift;
    for (int i = 0; i < std::abs(level); ++i) {
        shift.rise += (level > 0 ? 0.33 : -0.15) * shift.scale;
        shift.scale *= 0.7;
    }
    return shift;
}

// One attribute run of the text, with what shaping it needs, found before the engine's lock is
// taken: the font (and a fallback font) are made through the engine, and a delegate's callbacks
// are the caller's code.
struct AttributeRun {
    CFIndex start = 0, length = 0;
    Ref<NSDictionary> attributes;
    Ref<CTFont> font;  // shaped in: the attribute's, at a superscript's size
    CGFloat rise = 0;
    Ref<CTRunDelegate> delegate;
    CGFloat delegateAscent = 0, delegateDescent = 0, delegateWidth = 0;
};

// The runs come in string order and cover start to end without gaps, which the binary search in
// attributeRunAt relies on.
std::vector<AttributeRun> attributeRuns(NSAttributedString* string, CFIndex start, CFIndex end) {
    std::vector<AttributeRun> runs;
    // Superscript fonts made for this text, by font and level.
    std::map<std::pair<CTFont*, int>, Ref<CTFont>> scaledFonts;
    for (CFIndex at = start; at < end;) {
        NSRange effective;
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(static_cast<NSUInteger>(at), &effective);
        AttributeRun run;
        run.start = at;
        // Counted from at, since the effective range may begin before it, and cut at end: a range
        // of 0 to 10 seen from 4 with end 8 gives length 4.
        run.length = std::min<CFIndex>(static_cast<CFIndex>(NSMaxRange(effective)), end) - at;
        run.attributes = attributes;
        auto* font = cast<CTFont>(attributes->objectForKey(kCTFontAttributeName));
        run.font = font ? font : defaultFont();
        if (auto* level = cast<NSNumber>(attributes->objectForKey(kCTSuperscriptAttributeName)); level && level->intValue()) {
            SuperscriptShift shift = superscriptShift(level->intValue());
            Ref<CTFont>& scaled = scaledFonts[{run.font.get(), level->intValue()}];
            if (!scaled)
                scaled = CTFontCreateCopyWithAttributes(run.font.get(), run.font->size() * shift.scale, nullptr, nullptr);
            // Must come before the font is replaced, as the rise is a fraction of the unscaled
            // size: at 20 points, level 1 gives a rise of 6.6 and a font of 14 points.
            run.rise = shift.rise * run.font->size();
            run.font = scaled;
        }
        if (auto* delegate = cast<CTRunDelegate>(attributes->objectForKey(kCTRunDelegateAttributeName))) {
            run.delegate = delegate;
            run.delegateAscent = delegate->ascent();
            run.delegateDescent = delegate->descent();
            run.delegateWidth = delegate->width();
        }
        runs.push_back(std::move(run));
        // Steps at least one character, so an empty effective range cannot stall the loop.
        at += run.length > 0 ? run.length : 1;
    }
    return runs;
}

// Finds the last run starting at or before the index: with starts 0, 5 and 9, index 7 gives 1. An
// index before the first run gives 0. The list must not be empty, as callers use the result as a
// subscript.
size_t attributeRunAt(const std::vector<AttributeRun>& runs, CFIndex index) {
    auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                  [](CFIndex value, const AttributeRun& run) { return value < run.start; });
    return after == runs.begin() ? 0 : static_cast<size_t>(after - runs.begin() - 1);
}

// A context for each base direction: the natural one (each paragraph's own) and two set ones.
PangoContext* contextFor(CTWritingDirection direction) {
    static PangoContext* const leftToRight = [] {
        PangoContext* context = vorn_text::newContext();
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
        return context;
    }();
    static PangoContext* const rightToLeft = [] {
        PangoContext* context = vorn_text::newContext();
        pango_context_set_base_dir(context, PANGO_DIRECTION_RTL);
        return context;
    }();
    switch (direction) {
        case kCTWritingDirectionLeftToRight: return leftToRight;
        case kCTWritingDirectionRightToLeft: return rightToLeft;
        default: return vorn_text::sharedContext();
    }
}

PangoTabArray* tabArray(const ParagraphShaping& shaping) {
    std::vector<std::pair<PangoTabAlign, CGFloat>> stops;
    for (NSUInteger i = 0; shaping.tabStops && i < shaping.tabStops->count(); ++i) {
        auto* tab = cast<CTTextTab>(shaping.tabStops->objectAtIndex(i));
        if (!tab)
            continue;
        PangoTabAlign align = tab->alignment() == kCTTextAlignmentRight    ? PANGO_TAB_RIGHT
                              : tab->alignment() == kCTTextAlignmentCenter ? PANGO_TAB_CENTER
                                                                           : PANGO_TAB_LEFT;
        stops.emplace_back(align, tab->location());
    }
    // Past the last stop, stops follow at the default interval; the engine repeats the last gap.
    if (shaping.defaultTabInterval > 0) {
        // With a last stop at 50 and an interval of 28, floor(50 / 28) = 1 gives stops at 56 and
        // 84. Two are added so that the last gap, the one repeated, is the interval itself. The
        // stops are expected in ascending order, as the last one listed is taken for the farthest.
        CGFloat last = stops.empty() ? 0 : stops.back().second;
        for (int i = 1; i <= 2; ++i)
            stops.emplace_back(PANGO_TAB_LEFT, (std::floor(last / shaping.defaultTabInterval) + i) * shaping.defaultTabInterval);
    }
    if (stops.empty())
        return nullptr;
    PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(stops.size()), TRUE);
    for (size_t i = 0; i < stops.size(); ++i)
        pango_tab_array_set_tab(tabs, static_cast<gint>(i), stops[i].first, static_cast<gint>(std::lround(stops[i].second)));
    return tabs;
}

// The glyphs of a line gathered while the engine's lock is held; the runs are made of them after.
struct ShapedRun {
    size_t attributeRun = 0;
    bool rightToLeft = false;
    std::shared_ptr<GlyphFace> glyphFace;
    // Set when the engine drew the glyphs from another family than the font asked for.
    std::string fallbackFamily;
    RunContents contents;
};

struct ShapedLine {
    CFIndex start = 0, end = 0;
    bool rightToLeft = false;
    std::vector<ShapedRun> runs;
};

// Owns one Pango layout of a stretch of text. Build, use and destroy it with the engine's lock
// held; both users make it as a temporary, so it is gone before their guard releases the lock. It
// keeps only a reference to the attribute runs, so they must outlive it.
class PangoParagraph {
public:
    PangoParagraph(NSAttributedString* string, CFIndex start, CFIndex contentsEnd, const ParagraphShaping& shaping,
                   const std::vector<AttributeRun>& runs)
        : _start(start), _runs(runs) {
        std::u16string text(string->characters().substr(static_cast<size_t>(start), static_cast<size_t>(contentsEnd - start)));
        // Without a width the text must stay on one line, so breaks inside it become spaces. One
        // unit replaces one unit, which keeps the string indexes unchanged.
        if (!shaping.width)
            std::replace_if(text.begin(), text.end(), isLineTerminator, u' ');
        _text = text;
        _map = std::make_unique<vorn_text::UTF16IndexMap>(_text);
        _layout = pango_layout_new(contextFor(shaping.direction));
        // Otherwise the engine would take the direction from the text and not from the context.
        if (shaping.direction != kCTWritingDirectionNatural)
            pango_layout_set_auto_dir(_layout, FALSE);
        const std::string& utf8 = _map->utf8();
        pango_layout_set_text(_layout, utf8.data(), static_cast<int>(utf8.size()));
        PangoAttrList* list = pango_attr_list_new();
        for (const AttributeRun& run : _runs) {
            // Pango's attribute ranges are UTF-8 byte offsets into the layout's text, whereas the
            // runs count UTF-16 units in the whole string.
            auto from = static_cast<guint>(_map->byteOffset(static_cast<size_t>(run.start - start)));
            auto to = static_cast<guint>(_map->byteOffset(static_cast<size_t>(run.start + run.length - start)));
            auto add = [&](PangoAttribute* attribute) {
                attribute->start_index = from;
                attribute->end_index = to;
                pango_attr_list_insert(list, attribute);
            };
            add(pango_attr_font_desc_new(run.font->face()->description()));
            if (run.delegate) {
                auto units = [](CGFloat points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); };
                // Pango's y grows downwards, so the box starts at minus the ascent: ascent 10,
                // descent 2 and width 30 give y -10240, width 30720 and height 12288.
                PangoRectangle box{0, units(-run.delegateAscent), units(run.delegateWidth),
                                   units(run.delegateAscent + run.delegateDescent)};
                add(pango_attr_shape_new(&box, &box));
            }
        }
        if (!_runs.empty())
            pango_layout_set_font_description(_layout, _runs.front().font->face()->description());
        pango_layout_set_attributes(_layout, list);
        pango_attr_list_unref(list);
        if (shaping.width) {
            // A negative width would tell Pango not to wrap at all, so it is raised to 0.
            pango_layout_set_width(_layout, static_cast<int>(std::lround(std::max<CGFloat>(*shaping.width, 0) * PANGO_SCALE)));
            pango_layout_set_wrap(_layout, shaping.wrapsCharacters ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            pango_layout_set_indent(_layout, static_cast<int>(std::lround(shaping.firstLineIndent * PANGO_SCALE)));
            pango_layout_set_justify(_layout, shaping.justified);
        }
        if (PangoTabArray* tabs = tabArray(shaping)) {
            pango_layout_set_tabs(_layout, tabs);
            pango_tab_array_free(tabs);
        }
    }
    ~PangoParagraph() { g_object_unref(_layout); }
    PangoParagraph(const PangoParagraph&) = delete;
    PangoParagraph& operator=(const PangoParagraph&) = delete;

    std::vector<CFIndex> lineStarts() const {
        std::vector<CFIndex> starts;
        for (GSList* lines = pango_layout_get_lines_readonly(_layout); lines; lines = lines->next)
            starts.push_back(indexOfByte(static_cast<PangoLayoutLine*>(lines->data)->start_index));
        return starts;
    }

    std::vector<ShapedLine> lines() const {
        std::vector<ShapedLine> lines;
        for (GSList* each = pango_layout_get_lines_readonly(_layout); each; each = each->next) {
            auto* line = static_cast<PangoLayoutLine*>(each->data);
            ShapedLine shaped;
            shaped.start = indexOfByte(line->start_index);
            shaped.end = indexOfByte(line->start_index + line->length);
            shaped.rightToLeft = pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL;
            CGFloat pen = 0;
            for (GSList* runs = line->runs; runs; runs = runs->next)
                addRun(static_cast<PangoGlyphItem*>(runs->data), shaped, pen);
            lines.push_back(std::move(shaped));
        }
        return lines;
    }

private:
    CFIndex indexOfByte(int byte) const {
        return _start + static_cast<CFIndex>(_map->utf16Index(static_cast<size_t>(byte)));
    }

    std::shared_ptr<GlyphFace> glyphFace(PangoFont* font) const {
        std::shared_ptr<GlyphFace>& face = _faces[font];
        if (!face)
            if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)))
                face = std::make_shared<GlyphFace>(cairo_scaled_font_get_font_face(scaled));
        return face;
    }

    // Splits the engine's run where the attribute runs change, in the order it draws its glyphs.
    void addRun(PangoGlyphItem* item, ShapedLine& line, CGFloat& pen) const {
        PangoFont* font = item->item->analysis.font;
        bool rightToLeft = item->item->analysis.level % 2 == 1;
        std::string fallback;
        if (font) {
            PangoFontDescription* described = pango_font_describe(font);
            const char* family = pango_font_description_get_family(described);
            size_t asked = attributeRunAt(_runs, indexOfByte(item->item->offset));
            // A family other than the one the asked font resolved to means the engine substituted
            // a font. Runs with a delegate are left out, as they draw no text.
            if (family && _runs[asked].font->face()->resolvedFamily() != family && !_runs[asked].delegate)
                fallback = family;
            // The family name belongs to the description, so it had to be copied into a string
            // before this.
            pango_font_description_free(described);
        }
        PangoGlyphString* glyphs = item->glyphs;
        ShapedRun* current = nullptr;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& info = glyphs->glyphs[i];
            // log_clusters counts bytes from the item's start, not from the layout's; glyphs of
            // one cluster share an index.
            CFIndex index = indexOfByte(item->item->offset + glyphs->log_clusters[i]);
            size_t attribute = attributeRunAt(_runs, index);
            // The engine is told only of fonts and delegate boxes, so one item can span attribute
            // runs that differ in something else, such as colour.
            if (!current || current->attributeRun != attribute) {
                line.runs.emplace_back();
                current = &line.runs.back();
                current->attributeRun = attribute;
                current->rightToLeft = rightToLeft;
                current->fallbackFamily = fallback;
                if (font && !_runs[attribute].delegate)
                    current->glyphFace = glyphFace(font);
            }
            const AttributeRun& run = _runs[attribute];
            // Of the font's matrix only the horizontal scale reaches the advances and x offsets:
            // 10240 units with a scale of 1.5 give 15 points.
            CGFloat scaleX = run.font->matrix().a;
            CGFloat advance = CGFloat(info.geometry.width) / PANGO_SCALE * scaleX;
            // Stays invalid for the engine's empty glyph, a delegate's glyph or an id too large
            // for CGGlyph, while the advance still counts. A character the engine found no glyph
            // for becomes glyph 0, the missing-glyph shape.
            CGGlyph glyph = kCGFontIndexInvalid;
            if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                glyph = 0;
            else if (info.glyph != PANGO_GLYPH_EMPTY && info.glyph < kCGFontIndexInvalid && !run.delegate)
                glyph = static_cast<CGGlyph>(info.glyph);
            RunContents& contents = current->contents;
            contents.glyphs.push_back(glyph);
            // Pango's y offset points down and the run's rise up, hence the subtraction.
            contents.positions.push_back(CGPointMake(pen + CGFloat(info.geometry.x_offset) / PANGO_SCALE * scaleX,
                                                     run.rise - CGFloat(info.geometry.y_offset) / PANGO_SCALE));
            contents.advances.push_back(CGSizeMake(advance, 0));
            contents.stringIndices.push_back(index);
            contents.showsSpace.push_back(isWhiteSpace(_text[static_cast<size_t>(index - _start)]));
            pen += advance;
        }
    }

    CFIndex _start;
    const std::vector<AttributeRun>& _runs;
    std::u16string _text;
    std::unique_ptr<vorn_text::UTF16IndexMap> _map;
    PangoLayout* _layout = nullptr;
    mutable std::map<PangoFont*, std::shared_ptr<GlyphFace>> _faces;
};

// The font of a family the engine fell back to, made once for each family, style and size.
Ref<CTFont> fallbackFont(const std::string& family, const CTFont& asked) {
    static std::mutex lock;
    static auto* const fonts = new std::map<std::tuple<std::string, bool, bool, CGFloat>, Ref<CTFont>>;
    const vorn_text::FontFace& face = *asked.face();
    auto key = std::make_tuple(family, face.isBold(), face.isItalic(), face.pointSize());
    {
        std::lock_guard guard(lock);
        if (auto found = fonts->find(key); found != fonts->end())
            return found->second;
    }
    // Made without the map's lock held, as it goes through the engine. Two threads may both get
    // here for one key; emplace keeps the first font and both return that one.
    Ref<CTFont> made = CTFontFromFace(vorn_text::FontFace::family(family, face.isBold(), face.isItalic(), face.pointSize()),
                                      &asked.matrix());
    if (!made)
        made = &const_cast<CTFont&>(asked);
    std::lock_guard guard(lock);
    return fonts->emplace(key, made).first->second;
}

// Takes the contents out of shaped, which is spent afterwards. end is the next line's start or the
// end of the paragraph, so the line's range includes its trailing spaces and the terminator, which
// was not shaped.
Ref<CTLine> makeLine(NSAttributedString* string, ShapedLine& shaped, CFIndex end,
                     const std::vector<AttributeRun>& attributes) {
    LineContents contents;
    contents.source = string;
    contents.stringRange = CFRangeMake(shaped.start, end - shaped.start);
    contents.rightToLeft = shaped.rightToLeft;
    std::u16string_view text = string->characters();
    // For "ab \n" from 0 to 4 this ends up at 2; in a line of nothing but white space it reaches
    // the line's start.
    CFIndex trailingStart = end;
    while (trailingStart > shaped.start && isWhiteSpace(text[static_cast<size_t>(trailingStart - 1)]))
        --trailingStart;
    // Where each run's characters start, in string order: a run's range stops where another run
    // of the line begins, which in mixed-direction text may be before its attributes end.
    std::vector<CFIndex> runStarts;
    for (const ShapedRun& run : shaped.runs)
        if (!run.contents.stringIndices.empty())
            runStarts.push_back(*std::min_element(run.contents.stringIndices.begin(), run.contents.stringIndices.end()));
    std::sort(runStarts.begin(), runStarts.end());
    for (ShapedRun& run : shaped.runs) {
        const AttributeRun& attribute = attributes[run.attributeRun];
        RunContents& out = run.contents;
        out.attributes = attribute.attributes;
        out.font = attribute.font;
        if (!run.fallbackFamily.empty()) {
            // The run names the font its glyphs come from, as callers measure with it.
            out.font = fallbackFont(run.fallbackFamily, *attribute.font);
            Ref<NSMutableDictionary> named = NSMutableDictionary::dictionaryWithDictionary(attribute.attributes.get());
            named->setObject_forKey(out.font.get(), kCTFontAttributeName);
            out.attributes = Ref<NSDictionary>(named.get());
        }
        out.glyphFace = run.glyphFace;
        out.delegate = attribute.delegate;
        out.status = run.rightToLeft ? kCTRunStatusRightToLeft : kCTRunStatusNoStatus;
        if (!CGAffineTransformIsIdentity(out.font->matrix()))
            out.status = CTRunStatus(out.status | kCTRunStatusHasNonIdentityMatrix);
        // In a right-to-left run the indexes fall from left to right, so the first and last
        // entries cannot serve as low and high. A run is created together with its first glyph, so
        // there is an element to point at.
        auto [low, high] = std::minmax_element(out.stringIndices.begin(), out.stringIndices.end());
        // A run ends where the next character of another run begins, or where the line ends.
        CFIndex runEnd = std::min(attribute.start + attribute.length, end);
        if (auto next = std::upper_bound(runStarts.begin(), runStarts.end(), *low); next != runStarts.end())
            runEnd = std::min(runEnd, *next);
        // The last glyph may stand for several characters: for "affi" with an ffi ligature the
        // indexes are 0 and 1, and a run end of 4 gives length 4.
        out.stringRange = CFRangeMake(*low, std::max(*high + 1, runEnd) - *low);
        if (attribute.delegate) {
            out.ascent = attribute.delegateAscent;
            out.descent = attribute.delegateDescent;
        } else {
            const vorn_text::FontMetrics& metrics = out.font->face()->metrics();
            // The descender is negative. With ascender 9 and descender -3, a rise of 4 gives
            // ascent 13 and descent 3, and a rise of -2 gives 9 and 5.
            out.ascent = metrics.ascender + std::max<CGFloat>(attribute.rise, 0);
            out.descent = -metrics.descender - std::min<CGFloat>(attribute.rise, 0);
            out.leading = metrics.leading;
        }
        // Chosen by string index, not by place, as the trailing space of right-to-left text lies
        // on the left.
        for (size_t i = 0; i < out.stringIndices.size(); ++i)
            if (out.stringIndices[i] >= trailingStart)
                contents.trailingWhitespaceWidth += out.advances[i].width;
        contents.runs.push_back(make<CTRun>(std::move(out)));
    }
    // A line without glyphs (an empty paragraph) is as tall as its text's font.
    const AttributeRun& first = attributes[attributeRunAt(attributes, std::min(shaped.start, std::max<CFIndex>(end - 1, shaped.start)))];
    const vorn_text::FontMetrics& metrics = first.font->face()->metrics();
    contents.emptyAscent = metrics.ascender;
    contents.emptyDescent = -metrics.descender;
    contents.emptyLeading = metrics.leading;
    return make<CTLine>(std::move(contents));
}

}  // namespace

CTFont* defaultFont() {
    static CTFont* const font = immortal(CTFontCreateWithName(NS("Helvetica"), 12, nullptr));
    return font;
}

bool isParagraphTerminator(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2029; }

// Finds the bounds around an index clamped to the text: for "ab\r\ncd", index 5 gives start 4 with
// both ends at 6. At the end of a text closed by a terminator the paragraph is empty, with all
// three bounds equal to the length.
ParagraphBounds paragraphAt(std::u16string_view text, CFIndex index) {
    auto length = static_cast<CFIndex>(text.size());
    index = std::clamp<CFIndex>(index, 0, length);
    CFIndex start = index;
    while (start > 0 && !isParagraphTerminator(text[static_cast<size_t>(start - 1)]))
        --start;
    // Inside "\r\n" the paragraph is the one the pair ends.
    if (start > 0 && start == index && index < length && text[size_t(index - 1)] == u'\r' && text[size_t(index)] == u'\n') {
        // Goes one level deep, since the character now at the index is the CR: index 3 of
        // "ab\r\ncd" gives start 0, contents end 2 and end 4.
        return paragraphAt(text, index - 1);
    }
    CFIndex contentsEnd = index;
    while (contentsEnd < length && !isParagraphTerminator(text[static_cast<size_t>(contentsEnd)]))
        ++contentsEnd;
    CFIndex end = contentsEnd;
    if (end < length) {
        bool crlf = text[size_t(end)] == u'\r' && end + 1 < length && text[size_t(end + 1)] == u'\n';
        end += crlf ? 2 : 1;
    }
    return {start, contentsEnd, end};
}

std::vector<Ref<CTLine>> shapeParagraph(NSAttributedString* string, CFIndex start, CFIndex contentsEnd, CFIndex end,
                                        const ParagraphShaping& shaping) {
    // The attributes of an empty paragraph are those of its terminator (or the last character).
    CFIndex length = static_cast<CFIndex>(string->length());
    // For the empty paragraph after "ab\n" start and end are both 3, so the attributes come from 2
    // to 3, the terminator before it. Text with contents gets attributes from start to end.
    CFIndex attributeEnd = std::max(end, std::min(start + 1, length));
    CFIndex attributeStart = std::min(start, std::max<CFIndex>(attributeEnd - 1, 0));
    std::vector<AttributeRun> attributes = length > 0 ? attributeRuns(string, attributeStart, attributeEnd)
                                                      : std::vector<AttributeRun>{};
    // Only an empty string gets here; makeLine needs at least one attribute run to take a font
    // from.
    if (attributes.empty()) {
        AttributeRun plain;
        plain.attributes = NSDictionary::dictionary();
        plain.font = defaultFont();
        attributes.push_back(std::move(plain));
    }
    std::vector<ShapedLine> shaped;
    if (contentsEnd > start) {
        // Held for the layout alone: making fonts, before this in attributeRuns and after it in
        // makeLine, goes through the engine too.
        std::lock_guard guard(vorn_text::engineLock());
        shaped = PangoParagraph(string, start, contentsEnd, shaping, attributes).lines();
    }
    // The result is never empty, which CTTypesetter::line relies on when it takes the first line.
    if (shaped.empty())
        shaped.push_back(ShapedLine{start, start, shaping.direction == kCTWritingDirectionRightToLeft, {}});
    std::vector<Ref<CTLine>> lines;
    for (size_t i = 0; i < shaped.size(); ++i) {
        // Lines meet without gaps: "ab cd\n" broken after the space gives 0 to 3 and 3 to 6.
        CFIndex lineEnd = i + 1 < shaped.size() ? shaped[i + 1].start : end;
        lines.push_back(makeLine(string, shaped[i], lineEnd, attributes));
    }
    return lines;
}

std::vector<CFIndex> lineStarts(NSAttributedString* string, CFIndex start, CFIndex contentsEnd,
                                const ParagraphShaping& shaping) {
    // An empty stretch is a single line, which suggestBreak reads as all of it fitting.
    if (contentsEnd <= start)
        return {start};
    std::vector<AttributeRun> attributes = attributeRuns(string, start, contentsEnd);
    std::lock_guard guard(vorn_text::engineLock());
    return PangoParagraph(string, start, contentsEnd, shaping, attributes).lineStarts();
}

}  // namespace vorn_ct
