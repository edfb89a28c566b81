#pragma once
// The fonts text is drawn with: only those of the repository's font configuration (fonts.conf
// beside this file, built into the library), so that measurements and pictures do not depend on
// what else a machine has installed. Pango objects are not safe to share between threads, so
// every use of them in this library holds the engine's lock.
#include <mutex>
#include <set>
#include <string>

typedef struct _FcConfig FcConfig;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace vorn_text {

const char* fontsConfText();

std::mutex& engineLock();

// Made on first use; the caller holds the engine's lock.
FcConfig* fontConfig();
PangoFontMap* fontMap();
// A new context on the font map with the engine's rendering options: grayscale outlines, no
// hinting, positions not rounded to whole pixels. The caller releases it with g_object_unref.
PangoContext* newContext();
// One such context kept for the engine's layouts; the caller holds the engine's lock.
PangoContext* sharedContext();

// The family names the configuration answers with another family (Helvetica, ...), as written
// there; and the families of the fonts it holds.
const std::set<std::string>& aliasFamilies();
const std::set<std::string>& installedFamilies();

}  // namespace vorn_text
