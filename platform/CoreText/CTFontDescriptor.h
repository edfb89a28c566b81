#pragma once
// A description of a font by its attributes: family, name, size and traits (symbolic traits and
// weight). A font made from one falls back to the system family (Helvetica) when the family or
// name is not among the installed or aliased fonts.
#include "platform/CoreText/CTBase.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"

inline constexpr NSString* kCTFontFamilyNameAttribute = NS("NSFontFamilyAttribute");
inline constexpr NSString* kCTFontNameAttribute = NS("NSFontNameAttribute");
inline constexpr NSString* kCTFontDisplayNameAttribute = NS("NSFontVisibleNameAttribute");
inline constexpr NSString* kCTFontStyleNameAttribute = NS("NSFontFaceAttribute");
inline constexpr NSString* kCTFontSizeAttribute = NS("NSFontSizeAttribute");
inline constexpr NSString* kCTFontTraitsAttribute = NS("NSCTFontTraitsAttribute");
// Keys of the traits dictionary.
inline constexpr NSString* kCTFontSymbolicTrait = NS("NSCTFontSymbolicTrait");
inline constexpr NSString* kCTFontWeightTrait = NS("NSCTFontWeightTrait");

using CTFontSymbolicTraits = uint32_t;
enum : uint32_t {
    kCTFontItalicTrait = 1u << 0,
    kCTFontBoldTrait = 1u << 1,
    kCTFontExpandedTrait = 1u << 5,
    kCTFontCondensedTrait = 1u << 6,
    kCTFontMonoSpaceTrait = 1u << 10,
    kCTFontVerticalTrait = 1u << 11,
    kCTFontUIOptimizedTrait = 1u << 12,
};

class CTFontDescriptor : public NSObject {
    VORN_DECLARE_CLASS(CTFontDescriptor)
public:
    explicit CTFontDescriptor(NSDictionary* attributes);

    NSDictionary* attributes() const { return _attributes.get(); }
    // What the attributes ask for, read leniently: a missing or mistyped value counts as absent.
    NSString* name() const;
    NSString* family() const;
    CGFloat size() const;
    CTFontSymbolicTraits symbolicTraits() const;
    // Bold when the bold trait is set or the weight is that of a bold face (0.3 and above).
    bool asksBold() const;
    bool asksItalic() const { return symbolicTraits() & kCTFontItalicTrait; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;

private:
    Ref<NSDictionary> _attributes;
};

using CTFontDescriptorRef = CTFontDescriptor*;

Ref<CTFontDescriptor> CTFontDescriptorCreateWithAttributes(NSDictionary* attributes);
Ref<CTFontDescriptor> CTFontDescriptorCreateWithNameAndSize(NSString* name, CGFloat size);
// The descriptor's attributes with those given laid over them.
Ref<CTFontDescriptor> CTFontDescriptorCreateCopyWithAttributes(CTFontDescriptorRef original, NSDictionary* attributes);
Ref<NSDictionary> CTFontDescriptorCopyAttributes(CTFontDescriptorRef descriptor);
id CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, NSString* attribute);
// The descriptor of the installed face that answers it: its name, family, size and traits. Null
// when no installed or aliased font has the name or family asked for, or when a mandatory
// attribute (name, family, traits) of the original is not what that face has.
Ref<CTFontDescriptor> CTFontDescriptorCreateMatchingFontDescriptor(CTFontDescriptorRef descriptor,
                                                                   NSSet* mandatoryAttributes);
// Every installed face of the family asked for (all faces of all families when none is asked).
Ref<NSArray> CTFontDescriptorCreateMatchingFontDescriptors(CTFontDescriptorRef descriptor, NSSet* mandatoryAttributes);
