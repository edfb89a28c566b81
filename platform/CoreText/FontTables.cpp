/*
 * Reads a font's measurements and raw tables. Both functions take the engine's lock, load the
 * engine's font for the face, reach its HarfBuzz face for the table bytes, and release each blob
 * and then the font before returning. Without a font, faceFacts answers its defaults and
 * copyFontTable null.
 */
#include "platform/CoreText/FontTables.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <mutex>

#include "platform/TextEngine/FontConfiguration.h"

namespace vorn_ct {

namespace {

// The engine's font for the face; the caller holds the engine's lock and unrefs it.
PangoFont* loadFont(const vorn_text::FontFace& face) {
    return pango_font_map_load_font(vorn_text::fontMap(), vorn_text::sharedContext(), face.description());
}

// Goes through unsigned char because a plain char may be signed; 03 E8 gives 1000.
unsigned bigEndian16(const char* bytes) {
    return unsigned(static_cast<unsigned char>(bytes[0])) << 8 | static_cast<unsigned char>(bytes[1]);
}

}  // namespace

FaceFacts faceFacts(const vorn_text::FontFace& face) {
    FaceFacts facts;
    std::lock_guard guard(vorn_text::engineLock());
    PangoFont* font = loadFont(face);
    if (!font)
        return facts;
    hb_face_t* hbFace = hb_font_get_face(pango_font_get_hb_font(font));
    facts.unitsPerEm = hb_face_get_upem(hbFace);
    // Font units to points: 12 / 2048 for a 12-point face of 2048 units.
    CGFloat scale = face.pointSize() / facts.unitsPerEm;

    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    facts.underlinePosition = CGFloat(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
    facts.underlineThickness = CGFloat(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);

    hb_blob_t* head = hb_face_reference_table(hbFace, HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(head, &length);
    // The last of the four bounds ends at byte 43; a missing table has length 0 and leaves the box
    // empty.
    if (length >= 44) {
        auto signedAt = [&](unsigned at) { return CGFloat(int16_t(bigEndian16(bytes + at))) * scale; };
        CGFloat xMin = signedAt(36), yMin = signedAt(38), xMax = signedAt(40), yMax = signedAt(42);
        facts.boundingBox = CGRectMake(xMin, yMin, xMax - xMin, yMax - yMin);
    }
    hb_blob_destroy(head);

    hb_blob_t* os2 = hb_face_reference_table(hbFace, HB_TAG('O', 'S', '/', '2'));
    bytes = hb_blob_get_data(os2, &length);
    if (length >= 8) {
        unsigned widthClass = bigEndian16(bytes + 6);
        // Class 5 is normal width; 0 is not a valid class and sets no trait.
        if (widthClass != 0 && widthClass < 5)
            facts.traits |= kCTFontCondensedTrait;
        else if (widthClass > 5)
            facts.traits |= kCTFontExpandedTrait;
    }
    hb_blob_destroy(os2);

    hb_blob_t* post = hb_face_reference_table(hbFace, HB_TAG('p', 'o', 's', 't'));
    bytes = hb_blob_get_data(post, &length);
    // The fixed-pitch flag is 32 bits wide, so either half being non-zero sets the trait.
    if (length >= 16 && (bigEndian16(bytes + 12) | bigEndian16(bytes + 14)) != 0)
        facts.traits |= kCTFontMonoSpaceTrait;
    hb_blob_destroy(post);

    // hbFace belongs to the font, so the font is released last.
    g_object_unref(font);
    return facts;
}

Ref<NSData> copyFontTable(const vorn_text::FontFace& face, uint32_t tag) {
    std::lock_guard guard(vorn_text::engineLock());
    PangoFont* font = loadFont(face);
    if (!font)
        return nullptr;
    hb_blob_t* blob = hb_face_reference_table(hb_font_get_face(pango_font_get_hb_font(font)), tag);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(blob, &length);
    // An empty blob stands for a table the font lacks, answered as null.
    Ref<NSData> data = length > 0 ? NSData::dataWithBytes_length(bytes, length) : nullptr;
    hb_blob_destroy(blob);
    g_object_unref(font);
    return data;
}

}  // namespace vorn_ct
