#include "platform/TextEngine/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "platform/TextEngine/FontConfiguration.h"

namespace vorn_text {

namespace {

// Enough for the fonts of a screen's labels, buttons and cells.
constexpr size_t RecentFacesKept = 32;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The family as the configuration knows it, matched without regard to case or spaces; empty
// when it knows no such family.
// The engine's lock is held.
std::string knownFamily(const std::string& asked) {
    // Every font made by name asks this, so the families are indexed by the spelling they match
    // by once; an alias wins over an installed family of the same spelling.
    static auto* const index = [] {
        auto* made = new std::map<std::string, std::string>;
        for (const std::string& alias : aliasFamilies())
            made->emplace(lowercase(withoutSpaces(alias)), alias);
        for (const std::string& installed : installedFamilies())
            made->emplace(lowercase(withoutSpaces(installed)), installed);
        return made;
    }();
    auto found = index->find(lowercase(withoutSpaces(asked)));
    return found != index->end() ? found->second : std::string();
}

bool parseStyle(const std::string& style, bool* bold, bool* italic) {
    std::string key = lowercase(style);
    *bold = key.find("bold") != std::string::npos;
    *italic = key.find("italic") != std::string::npos || key.find("oblique") != std::string::npos;
    static const char* const Known[] = {"",       "regular", "roman",      "medium",     "bold",
                                        "italic", "oblique", "bolditalic", "boldoblique"};
    return std::find(std::begin(Known), std::end(Known), key) != std::end(Known);
}

CGFloat fontUnits(hb_font_t* font, hb_ot_metrics_tag_t tag, CGFloat scale) {
    hb_position_t value = 0;
    hb_ot_metrics_get_position(font, tag, &value);
    return value * scale;
}

}  // namespace

FontFace::FontFace(std::string fontName, std::string family, bool bold, bool italic, CGFloat size)
    : _fontName(std::move(fontName)),
      _family(std::move(family)),
      _bold(bold),
      _italic(italic),
      _size(size),
      _description(pango_font_description_new()) {
    pango_font_description_set_family(_description, _family.c_str());
    pango_font_description_set_weight(_description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(_description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(_description, size * PANGO_SCALE);

    PangoContext* context = sharedContext();
    PangoFont* font = pango_font_map_load_font(fontMap(), context, _description);
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    _metrics.ascender = CGFloat(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    _metrics.descender = -CGFloat(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    _metrics.lineHeight = CGFloat(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    _metrics.leading = std::max(CGFloat(0), _metrics.lineHeight - _metrics.ascender + _metrics.descender);
    pango_font_metrics_unref(metrics);

    hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(font));
    hb_font_t* unscaled = hb_font_create(face);
    CGFloat scale = size / hb_face_get_upem(face);
    _metrics.capHeight = fontUnits(unscaled, HB_OT_METRICS_TAG_CAP_HEIGHT, scale);
    _metrics.xHeight = fontUnits(unscaled, HB_OT_METRICS_TAG_X_HEIGHT, scale);
    hb_font_destroy(unscaled);
    g_object_unref(font);

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(_family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fontConfig(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(fontConfig(), pattern, &result)) {
        FcChar8* value;
        if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
            _filePath = reinterpret_cast<const char*>(value);
        if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
            _resolvedFamily = reinterpret_cast<const char*>(value);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
}

FontFace::~FontFace() { pango_font_description_free(_description); }

std::shared_ptr<const FontFace> FontFace::make(std::string fontName, std::string family, bool bold, bool italic,
                                               CGFloat size) {
    // Faces do not change once made, and making one asks the font configuration for a match,
    // which costs more than laying out a line: a face still in use is shared. The table holds no
    // face alive, and forgets those gone whenever it has doubled since it last did. The last few
    // faces made are kept alive besides: a label starts with the system font before its own is
    // set, and a screen built again asks for the fonts its last copy let go.
    using Key = std::tuple<std::string, std::string, bool, bool, CGFloat>;
    static auto* const faces = new std::map<Key, std::weak_ptr<const FontFace>>;
    static size_t sizeAfterSweep = 0;
    static auto* const recent = new std::array<std::shared_ptr<const FontFace>, RecentFacesKept>;
    static size_t nextRecent = 0;
    std::lock_guard guard(engineLock());
    Key key{fontName, family, bold, italic, size};
    if (auto found = faces->find(key); found != faces->end())
        if (std::shared_ptr<const FontFace> face = found->second.lock())
            return face;
    if (faces->size() >= 2 * std::max<size_t>(sizeAfterSweep, 16)) {
        std::erase_if(*faces, [](const auto& entry) { return entry.second.expired(); });
        sizeAfterSweep = faces->size();
    }
    std::shared_ptr<const FontFace> face(new FontFace(std::move(fontName), std::move(family), bold, italic, size));
    (*faces)[std::move(key)] = face;
    (*recent)[nextRecent] = face;
    nextRecent = (nextRecent + 1) % recent->size();
    return face;
}

std::shared_ptr<const FontFace> FontFace::named(const std::string& name, CGFloat size) {
    if (!(size > 0) || name.empty())
        return nullptr;
    std::string family = name, style;
    std::string known;
    {
        std::lock_guard guard(engineLock());
        known = knownFamily(name);
        if (known.empty()) {
            size_t dash = name.rfind('-');
            if (dash == std::string::npos)
                return nullptr;
            family = name.substr(0, dash);
            style = name.substr(dash + 1);
            known = knownFamily(family);
        }
    }
    bool bold, italic;
    if (known.empty() || !parseStyle(style, &bold, &italic))
        return nullptr;
    return make(name, known, bold, italic, size);
}

std::shared_ptr<const FontFace> FontFace::family(const std::string& family, bool bold, bool italic, CGFloat size) {
    if (!(size > 0))
        return nullptr;
    std::string known;
    {
        std::lock_guard guard(engineLock());
        known = knownFamily(family);
    }
    if (known.empty())
        return nullptr;
    std::string style = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "";
    return make(withoutSpaces(known) + style, known, bold, italic, size);
}

std::shared_ptr<const FontFace> FontFace::withSize(CGFloat size) const {
    if (!(size > 0))
        return nullptr;
    return make(_fontName, _family, _bold, _italic, size);
}

std::vector<std::string> familyNames() {
    // The configuration does not change while the process runs, so neither does the list.
    std::lock_guard guard(engineLock());
    static const auto* const listed = [] {
        std::set<std::string> names = installedFamilies();
        names.insert(aliasFamilies().begin(), aliasFamilies().end());
        // The configuration spells some families also without their spaces ("HelveticaNeue") so
        // that font names made of them resolve; the list names each family once, with its spaces.
        std::set<std::string> spelledWithSpaces;
        for (const std::string& name : names)
            if (name.find(' ') != std::string::npos)
                spelledWithSpaces.insert(withoutSpaces(name));
        std::erase_if(names, [&](const std::string& name) { return spelledWithSpaces.contains(name); });
        return new std::vector<std::string>(names.begin(), names.end());
    }();
    return *listed;
}

std::vector<FamilyFace> facesOfFamily(const std::string& family) {
    // The configuration does not change while the process runs, so neither do a family's faces;
    // finding them makes a font of each, which costs more than a list of families may spend.
    static auto* const found = new std::map<std::string, std::vector<FamilyFace>>;
    std::string known;
    std::vector<FamilyFace> faces;
    {
        std::lock_guard guard(engineLock());
        known = knownFamily(family);
        if (auto cached = found->find(known); cached != found->end())
            return cached->second;
    }
    if (known.empty())
        return faces;
    std::shared_ptr<const FontFace> plain = FontFace::family(known, false, false, 12);
    if (!plain)
        return faces;
    for (bool bold : {false, true}) {
        for (bool italic : {false, true}) {
            std::shared_ptr<const FontFace> face = FontFace::family(known, bold, italic, 12);
            // A face the configuration has no font for falls back to another; list only real ones.
            if (face && ((!bold && !italic) || face->filePath() != plain->filePath()))
                faces.push_back({face->fontName(), bold, italic});
        }
    }
    std::lock_guard guard(engineLock());
    found->emplace(known, faces);
    return faces;
}

std::vector<std::string> fontNamesForFamily(const std::string& family) {
    std::vector<std::string> names;
    for (const FamilyFace& face : facesOfFamily(family))
        names.push_back(face.fontName);
    return names;
}

}  // namespace vorn_text
