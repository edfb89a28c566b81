/*
 * Scales the subscript and superscript fields of a font's OS/2 table to fractions of the font
 * size, dividing by the units per em from the head table. The font entry point copies both tables
 * and compares cap height with ascent, then hands over to the byte-level function, which puts
 * fixed values in place of unusable tables or figures that are too small.
 */
#include "ui-library/TextLayout/YJISuperscriptMetrics.h"

namespace {

uint16_t bigEndianUnsigned(NSData* table, size_t at) { return uint16_t(table->bytes()[at] << 8 | table->bytes()[at + 1]); }

float bigEndianSigned(NSData* table, size_t at) { return float(int16_t(bigEndianUnsigned(table, at))); }

// Each length test stands before the reads it covers: 20 bytes reach past the field at 18, and 26
// past the one at 24. A zero at 18 is refused because it becomes a divisor.
bool usableTables(NSData* head, NSData* os2) {
    return head && head->length() >= 20 && bigEndianUnsigned(head, 18) != 0 && os2 && os2->length() >= 3 &&
           bigEndianUnsigned(os2, 0) <= 4 && os2->length() >= 26 &&
           (bigEndianSigned(os2, 16) != 0 || bigEndianSigned(os2, 24) != 0);
}

}  // namespace

YJISuperscriptMetrics YJISuperscriptMetricsFromTables(NSData* head, NSData* os2, bool tallCapitals) {
    // Capitals that stand tall against the ascent need a higher superscript to clear them.
    const float raisedOffset = tallCapitals ? 0.48f : 0.28f;
    if (!usableTables(head, os2))
        return {0, raisedOffset, 0.7f, 0.65f, 0, -0.11f, 0.625f, 0.625f};
    const float u = 1.0f / float(bigEndianUnsigned(head, 18));
    YJISuperscriptMetrics metrics{};
    metrics.subscriptXSize = u * bigEndianSigned(os2, 10);
    metrics.subscriptYSize = u * bigEndianSigned(os2, 12);
    metrics.subscriptXOffset = u * bigEndianSigned(os2, 14);
    // The table counts the subscript's offset downward.
    metrics.subscriptYOffset = -u * bigEndianSigned(os2, 16);
    metrics.superscriptXSize = u * bigEndianSigned(os2, 18);
    metrics.superscriptYSize = u * bigEndianSigned(os2, 20);
    metrics.superscriptXOffset = u * bigEndianSigned(os2, 22);
    metrics.superscriptYOffset = u * bigEndianSigned(os2, 24);
    // With 1000 units per em, 250 gives 0.25 and is replaced, while 350 gives 0.35 and stays, tall
    // capitals or not.
    if (metrics.superscriptYOffset < 0.27f)
        metrics.superscriptYOffset = raisedOffset;
    // The height alone decides, but the width is replaced with it so the two still match.
    if (metrics.superscriptYSize < 0.5f) {
        metrics.superscriptXSize = 0.7f;
        metrics.superscriptYSize = 0.65f;
    }
    return metrics;
}

void YJIGetSuperscriptMetrics(CTFontRef font, YJISuperscriptMetrics* metrics) {
    if (!metrics)
        return;
    Ref<NSData> head = CTFontCopyTable(font, kCTFontTableHead, kCTFontTableOptionNoOptions);
    // Bitmap-only fonts carry 'bhed' in place of 'head', in the same layout.
    if (!head)
        head = CTFontCopyTable(font, kCTFontTableBhed, kCTFontTableOptionNoOptions);
    Ref<NSData> os2 = CTFontCopyTable(font, kCTFontTableOS2, kCTFontTableOptionNoOptions);
    *metrics = YJISuperscriptMetricsFromTables(head.get(), os2.get(),
                                               CTFontGetCapHeight(font) > 0.745 * CTFontGetAscent(font));
}
