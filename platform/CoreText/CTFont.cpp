/*
 * Finds font faces by name, family or style and answers questions about them through functions
 * that accept a null font. A CTFont pairs one text-engine face, which already carries its size,
 * with a matrix. The creating functions differ in how they look up a face and what they fall back
 * to, but all build the font through CTFontFromFace, which turns a missing face into a null font.
 * CTFontCopyFontDescriptor turns a font into attributes, and CTFontCreateCopyWithAttributes uses
 * them as the base for looking up a changed font.
 */
#include "platform/CoreText/CTFont.h"

#include "platform/CoreText/FontTables.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/TextEngine/FontConfiguration.h"

VORN_DEFINE_CLASS(CTFont, NSObject)

namespace {

constexpr CGFloat DefaultSize = 12;
constexpr const char* SystemFamily = "Helvetica";

// Zero, negative and NaN sizes all fail the comparison and become 12.
CGFloat usableSize(CGFloat size) { return size > 0 ? size : DefaultSize; }

}  // namespace

// The face must not be null, since it is dereferenced at once; CTFontFromFace checks this for its
// callers. The body reads _face because the parameter has been moved from.
CTFont::CTFont(vorn_text::Font face, CGAffineTransform matrix) : _face(std::move(face)), _matrix(matrix) {
    vorn_ct::FaceFacts facts = vorn_ct::faceFacts(*_face);
    _unitsPerEm = facts.unitsPerEm;
    _underlinePosition = facts.underlinePosition;
    _underlineThickness = facts.underlineThickness;
    _boundingBox = facts.boundingBox;
    _traits = facts.traits;
    // Bold and italic are only added here, never cleared, so a trait that either the face facts or
    // the face itself reports ends up set.
    if (_face->isBold())
        _traits |= kCTFontBoldTrait;
    if (_face->isItalic())
        _traits |= kCTFontItalicTrait;
}

Ref<NSData> CTFont::copyTable(CTFontTableTag tag) const { return vorn_ct::copyFontTable(*_face, tag); }

bool CTFont::isEqual(NSObject* other) {
    auto* font = cast<CTFont>(other);
    return font && (font == this || (font->_face->fontName() == _face->fontName() &&
                                     font->_face->familyName() == _face->familyName() &&
                                     font->_face->isBold() == _face->isBold() &&
                                     font->_face->isItalic() == _face->isItalic() && font->size() == size() &&
                                     CGAffineTransformEqualToTransform(font->_matrix, _matrix)));
}

// Uses only the name and size, both of which isEqual compares, so equal fonts hash alike. Fonts
// that differ only in their matrix share a hash and are told apart by isEqual.
NSUInteger CTFont::hash() {
    return static_cast<NSUInteger>(std::hash<std::string>()(_face->fontName()) ^ std::hash<double>()(size()));
}

Ref<NSString> CTFont::description() {
    return NSString::stringWithFormat(NS("<CTFont %s %g>"), _face->fontName().c_str(), size());
}

Ref<CTFont> CTFontFromFace(vorn_text::Font face, const CGAffineTransform* matrix) {
    if (!face)
        return nullptr;
    return make<CTFont>(std::move(face), matrix ? *matrix : CGAffineTransformIdentity);
}

// A null or unknown name gives the system family's face at the requested size, so the result is
// null only if that lookup fails too. A null matrix means the identity.
Ref<CTFont> CTFontCreateWithName(NSString* name, CGFloat size, const CGAffineTransform* matrix) {
    size = usableSize(size);
    vorn_text::Font face = name ? vorn_text::FontFace::named(name->UTF8String(), size) : nullptr;
    if (!face)
        face = vorn_text::FontFace::named(SystemFamily, size);
    return CTFontFromFace(std::move(face), matrix);
}

Ref<CTFont> CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat size,
                                           const CGAffineTransform* matrix) {
    if (!descriptor)
        return CTFontCreateWithName(nullptr, size, matrix);
    // The caller's size wins, then the descriptor's, then the default: 0 with a descriptor size of
    // 18 gives 18, and 0 with 0 gives 12.
    size = usableSize(size > 0 ? size : descriptor->size());
    bool bold = descriptor->asksBold(), italic = descriptor->asksItalic();
    vorn_text::Font face;
    // The lookups run from most to least specific. A face found by name is taken as it is, without
    // regard to the bold and italic asked for; those count only in the family lookups that follow.
    if (NSString* name = descriptor->name())
        face = vorn_text::FontFace::named(name->UTF8String(), size);
    if (NSString* family = descriptor->family(); !face && family)
        face = vorn_text::FontFace::family(family->UTF8String(), bold, italic, size);
    // A family that is not installed falls back to the system family's face with the traits.
    if (!face)
        face = vorn_text::FontFace::family(SystemFamily, bold, italic, size);
    return CTFontFromFace(std::move(face), matrix);
}

Ref<CTFont> CTFontCreateCopyWithAttributes(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                           CTFontDescriptorRef attributes) {
    if (!font)
        return nullptr;
    // A size that is not positive keeps the font's own size, and a null matrix keeps its own
    // matrix, where the functions that create from a name or descriptor would use 12 and the
    // identity.
    CGFloat newSize = size > 0 ? size : font->size();
    const CGAffineTransform& newMatrix = matrix ? *matrix : font->matrix();
    if (attributes && attributes->attributes()->count() > 0) {
        Ref<CTFontDescriptor> own = CTFontCopyFontDescriptor(font);
        Ref<CTFontDescriptor> merged = CTFontDescriptorCreateCopyWithAttributes(own.get(), attributes->attributes());
        return CTFontCreateWithFontDescriptor(merged.get(), newSize, &newMatrix);
    }
    // With no attributes to apply, the same face is resized without any lookup, so the copy cannot
    // land on a fallback family.
    return CTFontFromFace(font->face()->withSize(newSize), &newMatrix);
}

Ref<CTFont> CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                               CTFontSymbolicTraits value, CTFontSymbolicTraits mask) {
    if (!font)
        return nullptr;
    // Bits in the mask come from value and the rest from the font. A bold font with italic in both
    // value and mask becomes bold italic; with bold added to the mask alone it becomes italic
    // only. Just the bold and italic bits steer the lookup.
    CTFontSymbolicTraits traits = (font->symbolicTraits() & ~mask) | (value & mask);
    bool bold = traits & kCTFontBoldTrait, italic = traits & kCTFontItalicTrait;
    vorn_text::Font face = vorn_text::FontFace::family(font->face()->familyName(), bold, italic,
                                                       size > 0 ? size : font->size());
    if (!face)
        return nullptr;
    // A family without such a face answers with another of its faces: that is no such font.
    if (face->filePath() != font->face()->filePath() || bold != font->face()->isBold() ||
        italic != font->face()->isItalic()) {
        // Only this face's file path is used, so its size of 12 has no effect on the result. If
        // bold or italic was wanted but the lookup came back with the plain face's file, the
        // family lacks the style and the answer is null. Asking for neither trait passes this
        // check.
        vorn_text::Font plain = vorn_text::FontFace::family(font->face()->familyName(), false, false, 12);
        if ((bold || italic) && plain && face->filePath() == plain->filePath())
            return nullptr;
    }
    return CTFontFromFace(std::move(face), matrix ? matrix : &font->matrix());
}

// Carries over bold and italic, and the size and matrix unless given. There is no fallback to the
// system family here: if the lookup finds no face, the result is null.
Ref<CTFont> CTFontCreateCopyWithFamily(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                       NSString* family) {
    if (!font || !family)
        return nullptr;
    vorn_text::Font face = vorn_text::FontFace::family(family->UTF8String(), font->face()->isBold(),
                                                       font->face()->isItalic(), size > 0 ? size : font->size());
    return CTFontFromFace(std::move(face), matrix ? matrix : &font->matrix());
}

Ref<NSString> CTFontCopyPostScriptName(CTFontRef font) {
    return font ? NSString::stringWithUTF8String(font->face()->fontName()) : nullptr;
}

Ref<NSString> CTFontCopyFamilyName(CTFontRef font) {
    return font ? NSString::stringWithUTF8String(font->face()->familyName()) : nullptr;
}

// Only the style name is answered. For other keys the result is null and actualLanguage is left
// untouched.
Ref<NSString> CTFontCopyLocalizedName(CTFontRef font, NSString* key, Ref<NSString>* actualLanguage) {
    if (!font || !key || !key->isEqualToString(kCTFontStyleNameKey))
        return nullptr;
    if (actualLanguage)
        *actualLanguage = NS("en");
    const vorn_text::FontFace& face = *font->face();
    return face.isBold() && face.isItalic() ? NS("Bold Italic")
           : face.isBold()                  ? NS("Bold")
           : face.isItalic()                ? NS("Italic")
                                            : NS("Regular");
}

// A plain face adds no style word, so this gives "Helvetica" where the style name would be
// "Regular"; a bold italic one gives "Helvetica Bold Italic".
Ref<NSString> CTFontCopyDisplayName(CTFontRef font) {
    if (!font)
        return nullptr;
    const vorn_text::FontFace& face = *font->face();
    std::string style = face.isBold() && face.isItalic() ? " Bold Italic"
                        : face.isBold()                  ? " Bold"
                        : face.isItalic()                ? " Italic"
                                                         : "";
    return NSString::stringWithUTF8String(face.familyName() + style);
}

// The weight is derived from the bold flag alone, so it is either 0.4 or 0.
Ref<NSDictionary> CTFontCopyTraits(CTFontRef font) {
    if (!font)
        return nullptr;
    return NSDictionary::dictionaryWithPairs(
        {{kCTFontSymbolicTrait, NSNumber::numberWithUnsignedInt(font->symbolicTraits())},
         {kCTFontWeightTrait, NSNumber::numberWithDouble(font->face()->isBold() ? 0.4 : 0)}});
}

// The matrix is not among the attributes, so whoever recreates a font from this descriptor must
// pass it separately, as CTFontCreateCopyWithAttributes does.
Ref<CTFontDescriptor> CTFontCopyFontDescriptor(CTFontRef font) {
    if (!font)
        return nullptr;
    Ref<NSDictionary> traits = CTFontCopyTraits(font);
    return make<CTFontDescriptor>(NSDictionary::dictionaryWithPairs({
                                                                        {kCTFontNameAttribute, CTFontCopyPostScriptName(font)},
                                                                        {kCTFontFamilyNameAttribute, CTFontCopyFamilyName(font)},
                                                                        {kCTFontDisplayNameAttribute, CTFontCopyDisplayName(font)},
                                                                        {kCTFontSizeAttribute, NSNumber::numberWithDouble(font->size())},
                                                                        {kCTFontTraitsAttribute, traits},
                                                                    })
                                      .get());
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font) { return font ? font->symbolicTraits() : 0; }
CGFloat CTFontGetSize(CTFontRef font) { return font ? font->size() : 0; }
CGAffineTransform CTFontGetMatrix(CTFontRef font) { return font ? font->matrix() : CGAffineTransformIdentity; }
CGFloat CTFontGetAscent(CTFontRef font) { return font ? font->face()->metrics().ascender : 0; }
// The sign is flipped: a face descender of -3 is answered as 3.
CGFloat CTFontGetDescent(CTFontRef font) { return font ? -font->face()->metrics().descender : 0; }
CGFloat CTFontGetLeading(CTFontRef font) { return font ? font->face()->metrics().leading : 0; }
CGFloat CTFontGetCapHeight(CTFontRef font) { return font ? font->face()->metrics().capHeight : 0; }
CGFloat CTFontGetXHeight(CTFontRef font) { return font ? font->face()->metrics().xHeight : 0; }
unsigned CTFontGetUnitsPerEm(CTFontRef font) { return font ? font->unitsPerEm() : 0; }
CGFloat CTFontGetUnderlinePosition(CTFontRef font) { return font ? font->underlinePosition() : 0; }
CGFloat CTFontGetUnderlineThickness(CTFontRef font) { return font ? font->underlineThickness() : 0; }
CGRect CTFontGetBoundingBox(CTFontRef font) { return font ? font->boundingBox() : CGRectZero; }

// The options have no effect on the result.
Ref<NSData> CTFontCopyTable(CTFontRef font, CTFontTableTag tag, CTFontTableOptions) {
    return font ? font->copyTable(tag) : nullptr;
}

Ref<NSArray> CTFontManagerCopyAvailableFontFamilyNames() {
    Ref<NSMutableArray> names = NSMutableArray::array();
    for (const std::string& family : vorn_text::familyNames())
        names->addObject(NSString::stringWithUTF8String(family).get());
    return names;
}
