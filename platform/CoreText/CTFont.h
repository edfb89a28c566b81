#pragma once
// Fonts at a size, on the text engine's faces, so that what this interface lays out and what
// UIKit draws measure alike. A name no installed or aliased font answers gives the system font
// (Helvetica), as the platform gives its fallback; a size of 0 or less means 12 points.
#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/CoreText/CTFontDescriptor.h"
#include "platform/Foundation/NSData.h"
#include "platform/TextEngine/FontFace.h"

using CTFontTableTag = uint32_t;
using CTFontTableOptions = uint32_t;
inline constexpr CTFontTableOptions kCTFontTableOptionNoOptions = 0;
inline constexpr CTFontTableTag kCTFontTableHead = 0x68656164;  // 'head'
inline constexpr CTFontTableTag kCTFontTableBhed = 0x62686564;  // 'bhed'
inline constexpr CTFontTableTag kCTFontTableOS2 = 0x4F532F32;   // 'OS/2'
inline constexpr CTFontTableTag kCTFontTableHhea = 0x68686561;  // 'hhea'
inline constexpr CTFontTableTag kCTFontTablePost = 0x706F7374;  // 'post'

class CTFont : public NSObject {
    VORN_DECLARE_CLASS(CTFont)
public:
    CTFont(vorn_text::Font face, CGAffineTransform matrix);

    const vorn_text::Font& face() const { return _face; }
    CGFloat size() const { return _face->pointSize(); }
    // Applied to the glyphs' outlines and advances, beside the size.
    const CGAffineTransform& matrix() const { return _matrix; }
    CTFontSymbolicTraits symbolicTraits() const { return _traits; }
    unsigned unitsPerEm() const { return _unitsPerEm; }
    CGFloat underlinePosition() const { return _underlinePosition; }
    CGFloat underlineThickness() const { return _underlineThickness; }
    CGRect boundingBox() const { return _boundingBox; }
    // The table's bytes as the font file holds them; null when it has no such table.
    Ref<NSData> copyTable(CTFontTableTag tag) const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;

private:
    vorn_text::Font _face;
    CGAffineTransform _matrix;
    CTFontSymbolicTraits _traits = 0;
    unsigned _unitsPerEm = 1000;
    CGFloat _underlinePosition = 0;
    CGFloat _underlineThickness = 0;
    CGRect _boundingBox{};
};

using CTFontRef = CTFont*;

// The font of the face, made through the engine; null only when the engine cannot make it.
Ref<CTFont> CTFontFromFace(vorn_text::Font face, const CGAffineTransform* matrix);

Ref<CTFont> CTFontCreateWithName(NSString* name, CGFloat size, const CGAffineTransform* matrix);
// The descriptor's size is used when size is 0.
Ref<CTFont> CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat size,
                                           const CGAffineTransform* matrix);
// The same face at another size (0: the same size) and matrix (null: the same matrix), with the
// descriptor's attributes laid over it when one is given.
Ref<CTFont> CTFontCreateCopyWithAttributes(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                           CTFontDescriptorRef attributes);
// Null when the family has no face with the traits asked for.
Ref<CTFont> CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                               CTFontSymbolicTraits value, CTFontSymbolicTraits mask);
// Null when the family is neither installed nor aliased.
Ref<CTFont> CTFontCreateCopyWithFamily(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                       NSString* family);

// Keys of a font's names.
inline constexpr NSString* kCTFontStyleNameKey = NS("CTFontSubFamilyName");

Ref<NSString> CTFontCopyPostScriptName(CTFontRef font);
// The name under the key in the font's own language, which goes to actualLanguage when asked
// ("en"). Answers the style name: "Regular", "Bold", "Italic" or "Bold Italic"; null for another key.
Ref<NSString> CTFontCopyLocalizedName(CTFontRef font, NSString* key, Ref<NSString>* actualLanguage);
Ref<NSString> CTFontCopyFamilyName(CTFontRef font);
Ref<NSString> CTFontCopyDisplayName(CTFontRef font);
Ref<CTFontDescriptor> CTFontCopyFontDescriptor(CTFontRef font);
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);
// The symbolic traits and the weight under the descriptor's trait keys.
Ref<NSDictionary> CTFontCopyTraits(CTFontRef font);

CGFloat CTFontGetSize(CTFontRef font);
CGAffineTransform CTFontGetMatrix(CTFontRef font);
CGFloat CTFontGetAscent(CTFontRef font);
// Positive: below the baseline.
CGFloat CTFontGetDescent(CTFontRef font);
CGFloat CTFontGetLeading(CTFontRef font);
CGFloat CTFontGetCapHeight(CTFontRef font);
CGFloat CTFontGetXHeight(CTFontRef font);
unsigned CTFontGetUnitsPerEm(CTFontRef font);
// Negative: below the baseline.
CGFloat CTFontGetUnderlinePosition(CTFontRef font);
CGFloat CTFontGetUnderlineThickness(CTFontRef font);
CGRect CTFontGetBoundingBox(CTFontRef font);
Ref<NSData> CTFontCopyTable(CTFontRef font, CTFontTableTag tag, CTFontTableOptions options);

// The families a font can be made of: the installed ones and the platform's names the font
// configuration answers, sorted.
Ref<NSArray> CTFontManagerCopyAvailableFontFamilyNames();
