#pragma once
// A font described by CoreText font attributes (family, name, size, traits) rather than by a
// loaded font. Descriptors are immutable and uniqued: equal attribute dictionaries give one
// instance, so descriptors compare by identity and serve as cheap dictionary keys. A descriptor
// resolves itself to a CoreText font on first need, falling back when the exact font is missing,
// and derives descriptors that differ in family, size, weight or one trait.
//
// Every descriptor ever registered stays alive at least until the next forgetUnusedInstances, so
// building one description again and again gives the same instance. The class lock guards the
// uniquing set and that keep-alive array; a descriptor's own lazy font is resolved from one thread
// at a time.
#include "foundation/Base/TQObject.h"
#include "foundation/DataStructures/TQExtent.h"
#include "platform/CoreText/CTFont.h"

class NSNotification;

// The desktop text system's weights that a descriptor can hold: from 1 to 14.
TQExtent WJFontDescriptorValidWeightExtent();

class WJFontDescriptor : public TQObject {
    VORN_DECLARE_CLASS(WJFontDescriptor)
    struct Registration {
        explicit Registration() = default;
    };

public:
    // Every creation ends here: the registered descriptor of equal attributes when there is one,
    // else a new one, registered.
    static Ref<WJFontDescriptor> initWithFontAttributes(NSDictionary* attributes);
    // The family when given, and the size only when above 0.
    static Ref<WJFontDescriptor> initWithFamily_size(NSString* family, float size);
    // Besides, symbolic traits of bold (a weight above 8), italic, condensed and fixed pitch,
    // present only when one of them is.
    static Ref<WJFontDescriptor> initWithFamily_size_weight_italic_condensed_fixedPitch(NSString* family, float size,
                                                                                        NSInteger weight, bool italic,
                                                                                        bool condensed,
                                                                                        bool fixedPitch);
    // The attributes of the font's own descriptor.
    static Ref<WJFontDescriptor> initWithFont(CTFont* font);

    // Lets go of the descriptors that nobody else holds; those still held are kept alive again.
    static void forgetUnusedInstances();
    // For a caller that learns that the installed fonts change: every descriptor resolves again.
    static void fontSetWillChangeNotification(NSNotification* notification);

    // Made only through the initializers above, of attributes nobody can change.
    WJFontDescriptor(Registration, Ref<NSDictionary> attributes, NSUInteger hash);
    ~WJFontDescriptor() override;

    NSDictionary* fontAttributes() const { return _attributes.get(); }
    // Each answers from the attributes when they hold the value, else from the resolved font.
    Ref<NSString> family();
    Ref<NSString> fontName();
    float size();
    // 2 (light), 5 (regular) or 9 (bold), from the weight trait; without one, 9 when bold.
    NSInteger weight();
    // Whether the symbolic traits hold any bit of the mask.
    bool valueForTrait(CTFontSymbolicTraits mask);
    bool italic() { return valueForTrait(kCTFontItalicTrait); }
    bool bold() { return valueForTrait(kCTFontBoldTrait); }
    bool condensed() { return valueForTrait(kCTFontCondensedTrait); }
    bool fixedPitch() { return valueForTrait(kCTFontMonoSpaceTrait); }
    // Always from the resolved font; null when none resolves.
    Ref<NSString> postscriptName();
    Ref<NSString> localizedStyleName();

    // The resolved font, kept; null when nothing resolves.
    CTFont* font();
    // The attributes of the CoreText descriptor the font was resolved from.
    Ref<NSDictionary> matchedAttributes();
    // Lets go of the resolved font; the next font() resolves again.
    void _invalidateCachedFont();

    // Each answers a descriptor that differs in one respect, or the receiver itself when it would
    // not differ.
    Ref<WJFontDescriptor> newFontDescriptorWithFamily(NSString* family);
    Ref<WJFontDescriptor> newFontDescriptorWithSize(float size);
    Ref<WJFontDescriptor> newFontDescriptorWithWeight(NSInteger weight);
    Ref<WJFontDescriptor> newFontDescriptorWithValue_forTrait(bool on, CTFontSymbolicTraits mask);
    Ref<WJFontDescriptor> newFontDescriptorWithBold(bool on) { return newFontDescriptorWithValue_forTrait(on, kCTFontBoldTrait); }
    Ref<WJFontDescriptor> newFontDescriptorWithItalic(bool on) {
        return newFontDescriptorWithValue_forTrait(on, kCTFontItalicTrait);
    }
    Ref<WJFontDescriptor> newFontDescriptorWithCondensed(bool on) {
        return newFontDescriptorWithValue_forTrait(on, kCTFontCondensedTrait);
    }

    NSUInteger hash() override { return _hash; }
    bool isEqual(NSObject* other) override;
    id copy() override { return this; }
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    // Of attributes that nobody can change.
    static Ref<WJFontDescriptor> descriptorOfFrozenAttributes(Ref<NSDictionary> attributes);
    NSDictionary* traitsAttribute() const;
    CTFontSymbolicTraits symbolicTraits();
    Ref<CTFont> fontFromDescriptor(CTFontDescriptor* descriptor, float size);

    Ref<NSDictionary> _attributes;
    Ref<CTFontDescriptor> _fontDescriptor;
    Ref<CTFont> _font;
    bool _isUniquedInstance = false;
    // Of the attributes, computed once: finer than the dictionary's own, which is its count.
    NSUInteger _hash;

    friend class WJFontDescriptorRegistry;
};
