/*
 * Checks how descriptors are made unique, answer queries, derive variants and are forgotten, all
 * from one thread. Identity is tested by comparing addresses with get(), stored values by reading
 * fontAttributes(), and lazy resolution by looking into debugDictionary(). The registry belongs to
 * the process, so tests run together share it: a descriptor made in one can come back in another
 * with its font already resolved, until forgetUnusedInstances lets it go. Expected names and
 * styles depend on the fonts that the platform layer resolves to.
 */
#include "styled-text/Text/WJFontDescriptor.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNumber.h"

namespace {

// Holds no symbolic traits, so weight() has to work from the number alone.
Ref<NSDictionary> traitsWithWeight(NSNumber* weight) {
    return NSDictionary::dictionaryWithObject_forKey(weight, kCTFontWeightTrait);
}

// Traits are a dictionary nested inside the attributes. No size is given here, since the tests
// using this ask about traits.
Ref<WJFontDescriptor> descriptorWithTraits(NSDictionary* traits) {
    return WJFontDescriptor::initWithFontAttributes(NSDictionary::dictionaryWithPairs(
        {{kCTFontFamilyNameAttribute, NS("Helvetica")}, {kCTFontTraitsAttribute, traits}}));
}

// Looks at the debug dictionary because asking font() would resolve the font and so change the
// very state being checked.
bool hasResolvedFont(WJFontDescriptor* descriptor) {
    return descriptor->debugDictionary()->objectForKey(NS("font")) != nullptr;
}

// A null string becomes a visible marker, so a missing name fails the comparison instead of
// building a std::string from a null pointer.
std::string text(NSString* string) { return string ? string->UTF8String() : "<none>"; }

}  // namespace

TEST(WJFontDescriptor, EqualDescriptionsAreOneInstance) {
    Ref<WJFontDescriptor> first = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    Ref<WJFontDescriptor> second = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    // Both references are still held here, so equal addresses mean one shared object and not
    // memory used again.
    EXPECT_EQ(first.get(), second.get());
    // Equal attributes however they were built: a mutable dictionary, another number type.
    auto attributes = NSMutableDictionary::dictionary();
    // An int 12 has to match the float 12 stored above, in hash as well as in equality, or the
    // lookup would miss the registered descriptor. The keys also go in here in the opposite order.
    attributes->setObject_forKey(NSNumber::numberWithInt(12), kCTFontSizeAttribute);
    attributes->setObject_forKey(NS("Helvetica"), kCTFontFamilyNameAttribute);
    EXPECT_EQ(WJFontDescriptor::initWithFontAttributes(attributes).get(), first.get());
    // What the caller changes afterwards does not reach the registered descriptor.
    attributes->setObject_forKey(NSNumber::numberWithInt(13), kCTFontSizeAttribute);
    // Still 12 although the caller's dictionary now says 13, so the descriptor can't be sharing
    // that mutable dictionary.
    EXPECT_EQ(first->size(), 12);

    Ref<WJFontDescriptor> larger = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 13);
    EXPECT_NE(larger.get(), first.get());
    EXPECT_FALSE(larger->isEqual(first));
    EXPECT_TRUE(first->isEqual(second));
    EXPECT_EQ(first->hash(), second->hash());
    EXPECT_FALSE(first->isEqual(nullptr));
    // The argument is an object of another class, the descriptor's own attribute dictionary; equal
    // content doesn't make it an equal descriptor.
    EXPECT_FALSE(first->isEqual(first->fontAttributes()));
    // An immutable object can serve as its own copy, which also keeps the one-instance rule
    // intact.
    EXPECT_EQ(first->copy().get(), first.get());

    // A font's own description is uniqued like any other.
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica-Bold"), 14, nullptr);
    Ref<WJFontDescriptor> ofFont = WJFontDescriptor::initWithFont(font);
    EXPECT_EQ(WJFontDescriptor::initWithFont(font).get(), ofFont.get());
    EXPECT_TRUE(ofFont->bold());
    EXPECT_EQ(ofFont->size(), 14);
}

TEST(WJFontDescriptor, AttributesOfTheInitializers) {
    // A size of 0 counts as not given and leaves no entry, so size() has to ask the font.
    Ref<WJFontDescriptor> noSize = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 0);
    EXPECT_FALSE(noSize->fontAttributes()->objectForKey(kCTFontSizeAttribute));
    EXPECT_EQ(noSize->size(), 12);  // the resolved font's
    // A null family is left out as well, and the size remains as the single entry.
    EXPECT_EQ(WJFontDescriptor::initWithFamily_size(nullptr, 10)->fontAttributes()->count(), 1u);

    struct Case {
        NSInteger weight;
        bool italic, condensed, fixedPitch;
        uint32_t traits;  // 0: no traits attribute
    };
    // The expected bits are italic 1, bold 2, condensed 64 and fixed pitch 1024. Weight 8 is not
    // above 8, so with italic it gives 1, while 9 gives 2. The last row sets all four: 2 + 1 + 64
    // + 1024 = 1091.
    for (Case c : {Case{5, false, false, false, 0}, Case{8, true, false, false, 1}, Case{9, false, false, false, 2},
                   Case{14, true, true, true, 2 | 1 | 64 | 1024}}) {
        Ref<WJFontDescriptor> descriptor = WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
            NS("Helvetica"), 11, c.weight, c.italic, c.condensed, c.fixedPitch);
        auto* traits = cast<NSDictionary>(descriptor->fontAttributes()->objectForKey(kCTFontTraitsAttribute));
        ASSERT_EQ(traits != nullptr, c.traits != 0) << c.weight;
        if (traits) {
            // The symbolic bits stand alone: the weight asked for is not stored as a number, so a
            // weight of 14 leaves the same bold bit as 9.
            EXPECT_EQ(traits->count(), 1u);
            EXPECT_EQ(cast<NSNumber>(traits->objectForKey(kCTFontSymbolicTrait))->unsignedIntValue(), c.traits);
        }
        // In the first row no traits are stored, so these four answers come from the resolved
        // plain face; in the others they come from the stored bits.
        EXPECT_EQ(descriptor->bold(), c.weight > 8);
        EXPECT_EQ(descriptor->italic(), c.italic);
        EXPECT_EQ(descriptor->condensed(), c.condensed);
        EXPECT_EQ(descriptor->fixedPitch(), c.fixedPitch);
    }
}

TEST(WJFontDescriptor, QueriesFallBackOnTheResolvedFont) {
    // With just a name and a size stored, the family, style and traits below must all come from
    // the resolved font.
    Ref<WJFontDescriptor> named = WJFontDescriptor::initWithFontAttributes(
        NSDictionary::dictionaryWithPairs({{kCTFontNameAttribute, NS("Helvetica-BoldOblique")},
                                           {kCTFontSizeAttribute, NSNumber::numberWithDouble(10.5)}}));
    EXPECT_EQ(text(named->fontName()), "Helvetica-BoldOblique");
    EXPECT_EQ(text(named->family()), "Helvetica");
    EXPECT_EQ(text(named->postscriptName()), "Helvetica-BoldOblique");
    // The style is the resolved face's own wording, which is why it says Italic where the name
    // asked for says Oblique.
    EXPECT_EQ(text(named->localizedStyleName()), "Bold Italic");
    EXPECT_TRUE(named->bold());
    EXPECT_TRUE(named->italic());
    EXPECT_FALSE(named->fixedPitch());
    EXPECT_EQ(named->weight(), 9);
    // 10.5 has an exact binary form, so float and double can be compared for equality.
    EXPECT_EQ(named->size(), 10.5f);
    EXPECT_EQ(CTFontGetSize(named->font()), 10.5);

    // Without a name, the font's PostScript name; the font is resolved once and kept.
    Ref<WJFontDescriptor> courier = WJFontDescriptor::initWithFamily_size(NS("Courier"), 9);
    EXPECT_EQ(text(courier->fontName()), "Courier");
    EXPECT_TRUE(courier->fixedPitch());
    EXPECT_EQ(courier->weight(), 5);
    // A borrowed pointer: the descriptor keeps the font, so it is not used after the invalidation
    // below.
    CTFont* font = courier->font();
    EXPECT_EQ(courier->font(), font);
    // For an installed family the font is resolved from the descriptor's own attributes, with
    // nothing substituted.
    EXPECT_TRUE(courier->matchedAttributes()->isEqual(courier->fontAttributes()));
    Ref<NSMutableDictionary> debug = courier->debugDictionary();
    EXPECT_TRUE(debug->objectForKey(NS("attributes")));
    EXPECT_TRUE(debug->objectForKey(NS("fontDescriptor")));
    EXPECT_TRUE(debug->objectForKey(NS("font")));
    // Both cached objects go, the font and the CoreText descriptor it came from, so that the next
    // font() starts afresh.
    courier->_invalidateCachedFont();
    EXPECT_FALSE(hasResolvedFont(courier));
    EXPECT_FALSE(courier->debugDictionary()->objectForKey(NS("fontDescriptor")));
    EXPECT_TRUE(courier->font());
    EXPECT_TRUE(hasResolvedFont(courier));
    // Reaches descriptors through the registry, including this one that a caller still holds. The
    // notification itself may be null.
    WJFontDescriptor::fontSetWillChangeNotification(nullptr);
    EXPECT_FALSE(hasResolvedFont(courier));
}

TEST(WJFontDescriptor, AFamilyNotInstalledResolvesByItsNameAtARoundedSize) {
    struct Case {
        const char* family;
        double size;
        CGFloat fontSize;
        const char* fontFamily;
    };
    // A missing family gets a whole size, with ties going to the even number: 12.5 gives 12 and
    // 13.5 gives 14. Rounding halves up would give 13 for the first, and cutting off the fraction
    // would give 13 for the second. Installed families keep their fraction, as 9.5 does.
    for (Case c : {Case{"No Such Family", 12.5, 12, "Helvetica"}, Case{"No Such Family", 13.5, 14, "Helvetica"},
                   Case{"No Such Family", 11.25, 11, "Helvetica"}, Case{"Helvetica", 12.5, 12.5, "Helvetica"},
                   Case{"Hoefler Text", 9.5, 9.5, "Hoefler Text"}}) {
        Ref<WJFontDescriptor> descriptor =
            WJFontDescriptor::initWithFamily_size(NSString::stringWithUTF8String(c.family), float(c.size));
        ASSERT_TRUE(descriptor->font()) << c.family;
        EXPECT_EQ(CTFontGetSize(descriptor->font()), c.fontSize) << c.family << " " << c.size;
        EXPECT_EQ(text(CTFontCopyFamilyName(descriptor->font())), c.fontFamily) << c.family;
        // The family asked for is what the descriptor answers.
        EXPECT_EQ(text(descriptor->family()), c.family);
    }
}

TEST(WJFontDescriptor, WeightFromTheWeightTrait) {
    struct Case {
        Ref<NSNumber> weight;
        NSInteger expected;
    };
    // Anything below 0 is light, 0 up to but not including 0.3 is regular, and 0.3 or more is
    // bold. The rows sit close to both borders: -0.0001 gives 2, 0.29 gives 5. 0.3 is tried as
    // float and as double because the two round differently, and both must count as bold.
    const Case cases[] = {
        {NSNumber::numberWithDouble(-0.4), 2}, {NSNumber::numberWithDouble(0.0), 5},
        {NSNumber::numberWithDouble(0.4), 9},  {NSNumber::numberWithFloat(0.3f), 9},
        {NSNumber::numberWithDouble(0.3), 9},  {NSNumber::numberWithDouble(0.29), 5},
        {NSNumber::numberWithInt(1), 9},       {NSNumber::numberWithDouble(-0.0001), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(descriptorWithTraits(traitsWithWeight(c.weight))->weight(), c.expected) << c.weight->doubleValue();
    // Without a weight trait, the resolved font's.
    EXPECT_EQ(WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(NS("Times"), 12, 9, false, false,
                                                                                        false)
                  ->weight(),
              9);
    EXPECT_EQ(WJFontDescriptor::initWithFamily_size(NS("Times"), 12)->weight(), 5);

    // Location plus length is the last valid weight, 1 + 13 = 14, and that end is included, as the
    // check of 14 below shows.
    const TQExtent extent = WJFontDescriptorValidWeightExtent();
    EXPECT_EQ(extent.location, 1);
    EXPECT_EQ(extent.length, 13);
    for (float weight : {1.0f, 5.0f, 14.0f})
        EXPECT_TRUE(TQExtentContainsValue(extent, weight)) << weight;
    for (float weight : {0.5f, 14.5f})
        EXPECT_FALSE(TQExtentContainsValue(extent, weight)) << weight;
}

TEST(WJFontDescriptor, DerivationsAnswerTheReceiverWhenNothingChanges) {
    Ref<WJFontDescriptor> helvetica = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    // Nothing is stored about traits here, so the bold and weight requests are compared with the
    // resolved plain face: not bold, weight 5.
    EXPECT_EQ(helvetica->newFontDescriptorWithSize(12).get(), helvetica.get());
    EXPECT_EQ(helvetica->newFontDescriptorWithFamily(NS("Helvetica")).get(), helvetica.get());
    EXPECT_EQ(helvetica->newFontDescriptorWithBold(false).get(), helvetica.get());
    EXPECT_EQ(helvetica->newFontDescriptorWithWeight(5).get(), helvetica.get());

    Ref<WJFontDescriptor> bold = helvetica->newFontDescriptorWithBold(true);
    EXPECT_NE(bold.get(), helvetica.get());
    EXPECT_TRUE(bold->bold());
    EXPECT_EQ(bold->newFontDescriptorWithBold(true).get(), bold.get());
    // Weight 9 and the bold trait lead to equal attributes, and uniquing then turns them into one
    // instance.
    EXPECT_EQ(helvetica->newFontDescriptorWithWeight(9).get(), bold.get());
    EXPECT_EQ(bold->newFontDescriptorWithWeight(9).get(), bold.get());
    // Switching bold off stores symbolic traits of 0 and does not remove the entry, so the result
    // is not the plain descriptor it started from, which has two attributes.
    EXPECT_EQ(bold->newFontDescriptorWithBold(false)->fontAttributes()->count(), 3u);  // family, size, traits 0
    EXPECT_FALSE(bold->newFontDescriptorWithBold(false)->bold());

    Ref<WJFontDescriptor> larger = helvetica->newFontDescriptorWithSize(18);
    EXPECT_EQ(larger->size(), 18);
    // Derived descriptors pass through the same registry as those made directly.
    EXPECT_EQ(larger.get(), WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 18).get());

    // A trait set on a descriptor of a font name drops the name and keeps the family.
    Ref<WJFontDescriptor> named = WJFontDescriptor::initWithFontAttributes(
        NSDictionary::dictionaryWithObject_forKey(NS("Courier"), kCTFontNameAttribute));
    // A font name picks one exact face and would contradict the new trait. The family that
    // replaces it comes from the resolved font, as these attributes hold none.
    Ref<WJFontDescriptor> italic = named->newFontDescriptorWithItalic(true);
    EXPECT_FALSE(italic->fontAttributes()->objectForKey(kCTFontNameAttribute));
    EXPECT_EQ(text(cast<NSString>(italic->fontAttributes()->objectForKey(kCTFontFamilyNameAttribute))), "Courier");
    EXPECT_TRUE(italic->italic());
    // Stored traits take the place of the font's in later queries, so the fixed pitch bit must be
    // copied along with the new one or it would be lost.
    EXPECT_TRUE(italic->fixedPitch());  // the font's traits came along
    EXPECT_TRUE(named->newFontDescriptorWithCondensed(true)->condensed());
}

TEST(WJFontDescriptor, AnotherFamilyKeepsTheTraitsOfTheResolvedFont) {
    Ref<WJFontDescriptor> named = WJFontDescriptor::initWithFontAttributes(NSDictionary::dictionaryWithPairs(
        {{kCTFontNameAttribute, NS("Helvetica-BoldOblique")}, {kCTFontDisplayNameAttribute, NS("Helvetica Bold Oblique")},
         {kCTFontStyleNameAttribute, NS("Bold Oblique")}, {kCTFontSizeAttribute, NSNumber::numberWithInt(12)}}));
    // The name, display name and style name all describe the old face and are dropped. Size, the
    // new family and the traits remain, which makes three.
    Ref<WJFontDescriptor> times = named->newFontDescriptorWithFamily(NS("Times"));
    NSDictionary* attributes = times->fontAttributes();
    EXPECT_EQ(attributes->count(), 3u);
    EXPECT_EQ(text(cast<NSString>(attributes->objectForKey(kCTFontFamilyNameAttribute))), "Times");
    auto* traits = cast<NSDictionary>(attributes->objectForKey(kCTFontTraitsAttribute));
    ASSERT_TRUE(traits);
    // The mask 3 keeps italic (1) and bold (2) and ignores other bits that the resolved font may
    // report.
    EXPECT_EQ(cast<NSNumber>(traits->objectForKey(kCTFontSymbolicTrait))->unsignedIntValue() & 3u, 3u);
    EXPECT_TRUE(times->bold());
    EXPECT_TRUE(times->italic());
    EXPECT_EQ(text(times->localizedStyleName()), "Bold Italic");

    // Traits the attributes already hold are left as they are; others in the traits stay.
    Ref<WJFontDescriptor> weighted = descriptorWithTraits(NSDictionary::dictionaryWithPairs(
        {{kCTFontWeightTrait, NSNumber::numberWithDouble(-0.5)}, {kCTFontSymbolicTrait, NSNumber::numberWithInt(0)}}));
    // Symbolic traits of 0 still count as present, so nothing is taken from the font, and the
    // weight of -0.5 survives to answer 2.
    Ref<WJFontDescriptor> moved = weighted->newFontDescriptorWithFamily(NS("Courier"));
    EXPECT_EQ(moved->weight(), 2);
    EXPECT_TRUE(cast<NSDictionary>(moved->fontAttributes()->objectForKey(kCTFontTraitsAttribute))
                    ->isEqual(weighted->fontAttributes()->objectForKey(kCTFontTraitsAttribute)));
}

// No other test in this file uses sizes 31 and 32, so no font resolved elsewhere can blur the
// result.
TEST(WJFontDescriptor, ForgettingLetsGoOfWhatNobodyHolds) {
    Ref<WJFontDescriptor> held = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 31);
    // The resolved font marks this instance. An address would not do for a forgotten one, as a new
    // object may land in the same memory.
    held->font();
    {
        Ref<WJFontDescriptor> dropped = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 32);
        dropped->font();
    }
    // Until forgotten, the keep-alive array holds it: the same instance, its font still resolved.
    EXPECT_TRUE(hasResolvedFont(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 32)));

    WJFontDescriptor::forgetUnusedInstances();
    // Equal attributes now give a newly made descriptor, which has not resolved a font yet. Asking
    // for it registers it again.
    EXPECT_FALSE(hasResolvedFont(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 32)));
    EXPECT_EQ(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 31).get(), held.get());

    // The one still held is kept alive again, past the end of its last holder.
    held = nullptr;
    // The earlier call put this descriptor back in the keep-alive array, so it outlives the
    // reference just cleared, font included.
    EXPECT_TRUE(hasResolvedFont(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 31)));
    WJFontDescriptor::forgetUnusedInstances();
    WJFontDescriptor::forgetUnusedInstances();
    // With no holder left it was let go, and this is a new instance without a font.
    EXPECT_FALSE(hasResolvedFont(WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 31)));
}
