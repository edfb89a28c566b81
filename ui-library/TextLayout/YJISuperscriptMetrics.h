#pragma once
// The geometry of superscripts and subscripts that a font gives in its own tables: offsets and
// sizes as fractions of the font size, with fixed values where the tables are missing or
// unusable.
#include "platform/CoreText/CTFont.h"

struct YJISuperscriptMetrics {
    float superscriptXOffset;
    float superscriptYOffset;
    float superscriptXSize;
    float superscriptYSize;
    float subscriptXOffset;
    float subscriptYOffset;  // negative: below the baseline
    float subscriptXSize;
    float subscriptYSize;
};

void YJIGetSuperscriptMetrics(CTFontRef font, YJISuperscriptMetrics* metrics);

// The same from the bytes of a 'head' (or 'bhed') and an 'OS/2' table, either null, and whether
// the font's capitals stand taller than 0.745 of its ascent.
YJISuperscriptMetrics YJISuperscriptMetricsFromTables(NSData* head, NSData* os2, bool tallCapitals);
