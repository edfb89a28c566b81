/*
 * Checks which face a font request ends up with, and what names, traits, sizes and metrics the
 * resulting font reports. Fonts are made by name, from descriptors and as altered copies, and
 * descriptors are matched without making a font. The expectations depend on the fonts the engine
 * can answer: Helvetica, Hoefler Text, Courier, Nimbus Sans Narrow and DejaVu Sans have to be
 * there, while Didot, Futura and Optima must not be.
 */
#include <gtest/gtest.h>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// Display and style names say "Italic" even where the PostScript name says "Oblique", and a
// regular face's display name carries no style word.
TEST(CTFont, NamesOfAliasedAndInstalledFaces) {
    struct Case {
        const char* asked;
        const char* postScript;
        const char* family;
        const char* display;
        const char* style;
        CTFontSymbolicTraits traits;
    } cases[] = {
        {"Helvetica", "Helvetica", "Helvetica", "Helvetica", "Regular", 0},
        {"Helvetica-Bold", "Helvetica-Bold", "Helvetica", "Helvetica Bold", "Bold", kCTFontBoldTrait},
        {"HoeflerText-Italic", "HoeflerText-Italic", "Hoefler Text", "Hoefler Text Italic", "Italic", kCTFontItalicTrait},
        {"Courier-BoldOblique", "Courier-BoldOblique", "Courier", "Courier Bold Italic", "Bold Italic",
         kCTFontBoldTrait | kCTFontItalicTrait | kCTFontMonoSpaceTrait},
        {"Nimbus Sans Narrow", "Nimbus Sans Narrow", "Nimbus Sans Narrow", "Nimbus Sans Narrow", "Regular",
         kCTFontCondensedTrait},
        // Not installed: the system font stands in.
        {"Didot", "Helvetica", "Helvetica", "Helvetica", "Regular", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Ref<CTFont> font = CTFontCreateWithName(NSString::stringWithUTF8String(c.asked).get(), 14, nullptr);
        // The font is dereferenced below, so a null one ends the test here.
        ASSERT_TRUE(font);
        EXPECT_EQ(CTFontCopyPostScriptName(font.get())->UTF8String(), c.postScript);
        EXPECT_EQ(CTFontCopyFamilyName(font.get())->UTF8String(), c.family);
        EXPECT_EQ(CTFontCopyDisplayName(font.get())->UTF8String(), c.display);
        Ref<NSString> language;
        EXPECT_EQ(CTFontCopyLocalizedName(font.get(), kCTFontStyleNameKey, &language)->UTF8String(), c.style);
        EXPECT_EQ(language->UTF8String(), "en");
        // The style name is the one key answered; this call also shows that the language may be
        // declined with null.
        EXPECT_FALSE(CTFontCopyLocalizedName(font.get(), NS("CTFontFamilyName"), nullptr));
        // The mask keeps the comparison to four traits, so that others a face may report don't
        // matter. Courier-BoldOblique has to give 2 + 1 + 1024 = 1027.
        EXPECT_EQ(CTFontGetSymbolicTraits(font.get()) &
                      (kCTFontBoldTrait | kCTFontItalicTrait | kCTFontMonoSpaceTrait | kCTFontCondensedTrait),
                  c.traits);
        EXPECT_EQ(CTFontGetSize(font.get()), 14);
    }
}

}  // namespace

namespace {

// The dictionary is a temporary; the descriptor takes its own copy of it on construction.
Ref<CTFontDescriptor> descriptor(std::initializer_list<NSDictionary::Pair> attributes) {
    return CTFontDescriptorCreateWithAttributes(NSDictionary::dictionaryWithPairs(attributes).get());
}

// The weight defaults to 0, under the 0.3 that counts as bold, so the symbolic traits decide
// unless a case gives a weight.
Ref<NSDictionary> traits(CTFontSymbolicTraits symbolic, double weight = 0) {
    return NSDictionary::dictionaryWithPairs({{kCTFontSymbolicTrait, NSNumber::numberWithUnsignedInt(symbolic)},
                                              {kCTFontWeightTrait, NSNumber::numberWithDouble(weight)}});
}

// Cases that leave the size out expect 12, the default. The last one shows that the fallback keeps
// what was asked besides the family: an italic Futura becomes an italic Helvetica, not the regular
// face.
TEST(CTFontDescriptor, FontsFromDescriptorsFollowFamilyTraitsAndFallBack) {
    struct Case {
        const char* what;
        Ref<CTFontDescriptor> asked;
        const char* postScript;
        CGFloat size;
    } cases[] = {
        {"family and size", descriptor({{kCTFontFamilyNameAttribute, NS("Helvetica")}, {kCTFontSizeAttribute, NSNumber::numberWithDouble(18)}}),
         "Helvetica", 18},
        {"bold by symbolic trait", descriptor({{kCTFontFamilyNameAttribute, NS("Helvetica")}, {kCTFontTraitsAttribute, traits(kCTFontBoldTrait)}}),
         "Helvetica-Bold", 12},
        {"bold by weight", descriptor({{kCTFontFamilyNameAttribute, NS("Helvetica")}, {kCTFontTraitsAttribute, traits(0, 0.4)}}),
         "Helvetica-Bold", 12},
        {"bold italic", descriptor({{kCTFontFamilyNameAttribute, NS("Hoefler Text")},
                                    {kCTFontTraitsAttribute, traits(kCTFontBoldTrait | kCTFontItalicTrait)}}),
         "HoeflerText-BoldItalic", 12},
        {"by name", CTFontDescriptorCreateWithNameAndSize(NS("Helvetica-Bold"), 9), "Helvetica-Bold", 9},
        {"a family not installed keeps its traits", descriptor({{kCTFontFamilyNameAttribute, NS("Futura")},
                                                                 {kCTFontTraitsAttribute, traits(kCTFontItalicTrait)}}),
         "Helvetica-Italic", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A size of 0 hands the choice to the descriptor.
        Ref<CTFont> font = CTFontCreateWithFontDescriptor(c.asked.get(), 0, nullptr);
        EXPECT_EQ(CTFontCopyPostScriptName(font.get())->UTF8String(), c.postScript);
        EXPECT_EQ(CTFontGetSize(font.get()), c.size);
    }
    // The size given wins over the descriptor's.
    Ref<CTFont> sized = CTFontCreateWithFontDescriptor(cases[0].asked.get(), 30, nullptr);
    // The first case asks for 18 in its descriptor, so 30 can only come from the argument.
    EXPECT_EQ(CTFontGetSize(sized.get()), 30);
}

// The counterpart of the fallback test: matching answers with a face that exists or with null, and
// Didot does not become Helvetica.
TEST(CTFontDescriptor, MatchingFindsInstalledFacesOnly) {
    Ref<CTFontDescriptor> helvetica = descriptor({{kCTFontFamilyNameAttribute, NS("Helvetica")},
                                                  {kCTFontTraitsAttribute, traits(kCTFontBoldTrait)}});
    Ref<CTFontDescriptor> matched = CTFontDescriptorCreateMatchingFontDescriptor(helvetica.get(), nullptr);
    ASSERT_TRUE(matched);
    // The request named a family and no face, so this name has to come from the face that was
    // found.
    EXPECT_TRUE(cast<NSString>(CTFontDescriptorCopyAttribute(matched.get(), kCTFontNameAttribute).get())
                    ->isEqualToString(NS("Helvetica-Bold")));
    EXPECT_TRUE(matched->symbolicTraits() & kCTFontBoldTrait);
    EXPECT_FALSE(CTFontDescriptorCreateMatchingFontDescriptor(descriptor({{kCTFontFamilyNameAttribute, NS("Didot")}}).get(), nullptr));

    Ref<NSArray> faces = CTFontDescriptorCreateMatchingFontDescriptors(
        descriptor({{kCTFontFamilyNameAttribute, NS("Helvetica")}}).get(), nullptr);
    // No attribute is mandatory here, so nothing filters the family and each of its faces is
    // counted.
    EXPECT_EQ(faces->count(), 4u) << "regular, italic, bold and bold italic";
    Ref<NSArray> families = CTFontManagerCopyAvailableFontFamilyNames();
    EXPECT_TRUE(families->containsObject(NS("Helvetica Neue")));
    EXPECT_TRUE(families->containsObject(NS("DejaVu Sans")));
    EXPECT_FALSE(families->containsObject(NS("Optima")));
}

TEST(CTFont, CopiesWithTraitsFamilyAndSize) {
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 14, nullptr);
    // The mask says which traits to change and the value what they become. Bold in both turns bold
    // on; a value of 0 under the same mask, further down, turns it off again.
    Ref<CTFont> bold = CTFontCreateCopyWithSymbolicTraits(font.get(), 0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
    EXPECT_EQ(CTFontCopyPostScriptName(bold.get())->UTF8String(), std::string("Helvetica-Bold"));
    // A size of 0 keeps the 14 points of the font copied from.
    EXPECT_EQ(CTFontGetSize(bold.get()), 14);
    Ref<CTFont> plainAgain = CTFontCreateCopyWithSymbolicTraits(bold.get(), 20, nullptr, 0, kCTFontBoldTrait);
    EXPECT_EQ(CTFontCopyPostScriptName(plainAgain.get())->UTF8String(), std::string("Helvetica"));
    EXPECT_EQ(CTFontGetSize(plainAgain.get()), 20);
    Ref<CTFont> serif = CTFontCreateCopyWithFamily(bold.get(), 0, nullptr, NS("Hoefler Text"));
    EXPECT_EQ(CTFontCopyFamilyName(serif.get())->UTF8String(), std::string("Hoefler Text"));
    // Changing the family carries the traits over, so a bold Helvetica leads to a bold Hoefler
    // Text.
    EXPECT_TRUE(CTFontGetSymbolicTraits(serif.get()) & kCTFontBoldTrait);
    EXPECT_FALSE(CTFontCreateCopyWithFamily(font.get(), 0, nullptr, NS("Optima")));

    CGAffineTransform narrow = CGAffineTransformMakeScale(0.5, 1);
    Ref<CTFont> squeezed = CTFontCreateCopyWithAttributes(font.get(), 0, &narrow, nullptr);
    EXPECT_TRUE(CGAffineTransformEqualToTransform(CTFontGetMatrix(squeezed.get()), narrow));
    // Face and size are the same, so the matrix alone must make the two unequal.
    EXPECT_FALSE(squeezed->isEqual(font.get()));
    EXPECT_TRUE(CTFontCreateCopyWithAttributes(font.get(), 0, nullptr, nullptr)->isEqual(font.get()));
}

TEST(CTFont, MetricsScaleWithTheSizeAndMatchUIKitsFace) {
    Ref<CTFont> small = CTFontCreateWithName(NS("Helvetica"), 10, nullptr);
    Ref<CTFont> large = CTFontCreateWithName(NS("Helvetica"), 40, nullptr);
    // The sizes are 10 and 40, so each metric must grow exactly fourfold. Metrics rounded to whole
    // points would fail: 7.2 and 28.8 would become 7 and 29, and 4 times 7 is 28.
    for (auto metric : {CTFontGetAscent, CTFontGetDescent, CTFontGetCapHeight, CTFontGetXHeight, CTFontGetUnderlineThickness})
        EXPECT_NEAR(metric(large.get()), 4 * metric(small.get()), 1e-6);
    EXPECT_GT(CTFontGetAscent(small.get()), CTFontGetCapHeight(small.get()));
    // The position is measured upwards from the baseline, so an underline below it is negative,
    // whereas the descent is positive downwards.
    EXPECT_LT(CTFontGetUnderlinePosition(small.get()), 0);
    EXPECT_EQ(CTFontGetUnitsPerEm(small.get()), 1000u);
    // Exact equality, not nearness: the ascent has to be the engine face's own number, or text
    // laid out here and by UIKit would drift apart.
    EXPECT_EQ(CTFontGetAscent(small.get()), small->face()->metrics().ascender);
    EXPECT_EQ(CTFontGetSize(CTFontCreateWithName(NS("Helvetica"), 0, nullptr).get()), 12) << "0 means 12";
}

}  // namespace
