#include "platform/TextEngine/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstring>
#include <stdexcept>

namespace vorn_text {

namespace {

struct Configuration {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    std::set<std::string> aliases;
    std::set<std::string> installed;
};

// The family named first inside each <alias binding="same"> element of our own file.
std::set<std::string> readAliases(const std::string& text) {
    std::set<std::string> aliases;
    const std::string open = "<alias binding=\"same\"><family>", close = "</family>";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        aliases.insert(text.substr(at, end - at));
    }
    return aliases;
}

std::set<std::string> listFamilies(FcConfig* config) {
    std::set<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family;
        // A font may list its family under several names; the first is its own.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.insert(reinterpret_cast<const char*>(family));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return families;
}

Configuration& configuration() {
    static Configuration* const configured = [] {
        auto* made = new Configuration;
        made->config = FcConfigCreate();
        if (!FcConfigParseAndLoadFromMemory(made->config, reinterpret_cast<const FcChar8*>(fontsConfText()), FcTrue) ||
            !FcConfigBuildFonts(made->config))
            throw std::runtime_error("the built-in font configuration does not load");
        made->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made->map), made->config);
        made->aliases = readAliases(fontsConfText());
        made->installed = listFamilies(made->config);
        return made;
    }();
    return *configured;
}

}  // namespace

std::mutex& engineLock() {
    static std::mutex lock;
    return lock;
}

FcConfig* fontConfig() { return configuration().config; }

PangoFontMap* fontMap() { return configuration().map; }

PangoContext* newContext() {
    PangoContext* context = pango_font_map_create_context(fontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

PangoContext* sharedContext() {
    static PangoContext* const context = newContext();
    return context;
}

const std::set<std::string>& aliasFamilies() { return configuration().aliases; }

const std::set<std::string>& installedFamilies() { return configuration().installed; }

}  // namespace vorn_text

// Pango keeps the font configuration's patterns in caches of its own for the life of the font
// map, which lives as long as the process; LeakSanitizer cannot follow Pango's and fontconfig's
// pointers into them and would report them at exit. Only those libraries' own allocations are
// left out of its reports. Defined here, with the font map, so that every program that draws
// text has it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
#endif
