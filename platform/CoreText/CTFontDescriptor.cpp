/*
 * Reads font attributes out of a copied dictionary and matches them against the text engine's
 * faces. A match goes from the descriptor to a face, from the face to a CTFont, and from that font
 * to a new descriptor of what the face really has, which is then checked against the mandatory
 * keys. The plural form turns a family, or the whole list of families, into face names and puts
 * each name through the single match. The system font does not stand in here: a request that no
 * face answers gives null.
 */
#include "platform/CoreText/CTFontDescriptor.h"

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(CTFontDescriptor, NSObject)

CTFontDescriptor::CTFontDescriptor(NSDictionary* attributes)
    : _attributes(attributes ? cast<NSDictionary>(attributes->copy()) : NSDictionary::dictionary()) {}

NSString* CTFontDescriptor::name() const { return cast<NSString>(_attributes->objectForKey(kCTFontNameAttribute)); }

NSString* CTFontDescriptor::family() const {
    return cast<NSString>(_attributes->objectForKey(kCTFontFamilyNameAttribute));
}

CGFloat CTFontDescriptor::size() const {
    NSNumber* size = cast<NSNumber>(_attributes->objectForKey(kCTFontSizeAttribute));
    // 0 stands for "no size given"; installedFace turns it into 12 points.
    return size ? size->doubleValue() : 0;
}

CTFontSymbolicTraits CTFontDescriptor::symbolicTraits() const {
    auto* traits = cast<NSDictionary>(_attributes->objectForKey(kCTFontTraitsAttribute));
    // The traits are a dictionary inside the attributes, so two lookups can each come back empty,
    // and both cases read as no traits.
    NSNumber* symbolic = traits ? cast<NSNumber>(traits->objectForKey(kCTFontSymbolicTrait)) : nullptr;
    return symbolic ? symbolic->unsignedIntValue() : 0;
}

// Either sign is enough: symbolic traits of 0 with a weight of 0.4 ask for bold, with a weight of
// 0.2 they don't. Boldness asked for by weight alone does not show in symbolicTraits().
bool CTFontDescriptor::asksBold() const {
    if (symbolicTraits() & kCTFontBoldTrait)
        return true;
    auto* traits = cast<NSDictionary>(_attributes->objectForKey(kCTFontTraitsAttribute));
    NSNumber* weight = traits ? cast<NSNumber>(traits->objectForKey(kCTFontWeightTrait)) : nullptr;
    return weight && weight->doubleValue() >= 0.3;
}

bool CTFontDescriptor::isEqual(NSObject* other) {
    auto* descriptor = cast<CTFontDescriptor>(other);
    return descriptor && _attributes->isEqual(descriptor->_attributes.get());
}

// Taken from the same dictionary isEqual compares, so that equal descriptors hash alike.
NSUInteger CTFontDescriptor::hash() { return _attributes->hash(); }

Ref<NSString> CTFontDescriptor::description() {
    return NSString::stringWithFormat(NS("<CTFontDescriptor %@>"), _attributes.get());
}

Ref<CTFontDescriptor> CTFontDescriptorCreateWithAttributes(NSDictionary* attributes) {
    return make<CTFontDescriptor>(attributes);
}

Ref<CTFontDescriptor> CTFontDescriptorCreateWithNameAndSize(NSString* name, CGFloat size) {
    Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    if (name)
        attributes->setObject_forKey(name, kCTFontNameAttribute);
    // A size of 0 or less is left out instead of stored, so that size() reads 0 and the default
    // applies later.
    if (size > 0)
        attributes->setObject_forKey(NSNumber::numberWithDouble(size), kCTFontSizeAttribute);
    return make<CTFontDescriptor>(attributes.get());
}

Ref<CTFontDescriptor> CTFontDescriptorCreateCopyWithAttributes(CTFontDescriptorRef original, NSDictionary* attributes) {
    if (!original)
        return nullptr;
    // Starts from the original's entries, so keys the new attributes don't mention survive. A
    // value is replaced whole: new traits holding just a weight drop the original's symbolic
    // traits.
    Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionaryWithDictionary(original->attributes());
    if (attributes)
        for (const auto& entry : *attributes)
            merged->setObject_forKey(entry.value.get(), entry.key.get());
    return make<CTFontDescriptor>(merged.get());
}

Ref<NSDictionary> CTFontDescriptorCopyAttributes(CTFontDescriptorRef descriptor) {
    return descriptor ? NSDictionary::dictionaryWithDictionary(descriptor->attributes()) : nullptr;
}

id CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, NSString* attribute) {
    return descriptor ? id(descriptor->attributes()->objectForKey(attribute)) : nullptr;
}

namespace {

// The face the descriptor names exactly, or null when no installed or aliased font answers.
vorn_text::Font installedFace(CTFontDescriptorRef descriptor) {
    CGFloat size = descriptor->size() > 0 ? descriptor->size() : 12;
    // A name wins over a family. Family and traits are then not consulted, and a name the engine
    // doesn't know gives null even when the family would have answered.
    if (NSString* name = descriptor->name())
        return vorn_text::FontFace::named(name->UTF8String(), size);
    // Of the traits, just bold and italic take part in choosing the face; a condensed trait, for
    // one, has no influence here.
    if (NSString* family = descriptor->family())
        return vorn_text::FontFace::family(family->UTF8String(), descriptor->asksBold(), descriptor->asksItalic(), size);
    return nullptr;
}

}  // namespace

Ref<CTFontDescriptor> CTFontDescriptorCreateMatchingFontDescriptor(CTFontDescriptorRef descriptor,
                                                                   NSSet* mandatoryAttributes) {
    if (!descriptor)
        return nullptr;
    vorn_text::Font face = installedFace(descriptor);
    if (!face)
        return nullptr;
    Ref<CTFont> font = CTFontFromFace(face, nullptr);
    // Described from the font made of the face, so the result holds the face's own names and
    // traits and not a copy of the request.
    Ref<CTFontDescriptor> matched = CTFontCopyFontDescriptor(font.get());
    if (mandatoryAttributes) {
        for (NSObject* key : *mandatoryAttributes) {
            // A face can be made at whatever size is asked for, so size never rules one out.
            if (key->isEqual(kCTFontSizeAttribute))
                continue;
            NSObject* asked = descriptor->attributes()->objectForKey(key);
            if (key->isEqual(kCTFontTraitsAttribute)) {
                // Traits are compared as bits, since the dictionaries may differ in weight or
                // other traits. The face may have more than was asked: wanting italic (1) accepts
                // a bold italic face (3), while wanting both (3) refuses a bold one (3 & 2 is 2).
                CTFontSymbolicTraits wanted = descriptor->symbolicTraits() & (kCTFontBoldTrait | kCTFontItalicTrait);
                if ((matched->symbolicTraits() & wanted) != wanted)
                    return nullptr;
            } else if (asked && !asked->isEqual(matched->attributes()->objectForKey(key))) {
                return nullptr;
            }
        }
    }
    return matched;
}

Ref<NSArray> CTFontDescriptorCreateMatchingFontDescriptors(CTFontDescriptorRef descriptor, NSSet* mandatoryAttributes) {
    Ref<NSMutableArray> found = NSMutableArray::array();
    NSString* family = descriptor ? descriptor->family() : nullptr;
    std::vector<std::string> families;
    if (family)
        families.push_back(family->UTF8String());
    else
        families = vorn_text::familyNames();
    for (const std::string& each : families) {
        for (const std::string& name : vorn_text::fontNamesForFamily(each)) {
            Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionaryWithDictionary(
                descriptor ? descriptor->attributes() : nullptr);
            // The family makes way for the face's name, so each candidate resolves to its own face
            // and a mandatory family is no longer compared. Size and traits stay: the size carries
            // over to the match, and mandatory traits still filter the faces.
            attributes->removeObjectForKey(kCTFontFamilyNameAttribute);
            attributes->setObject_forKey(NSString::stringWithUTF8String(name), kCTFontNameAttribute);
            Ref<CTFontDescriptor> candidate = make<CTFontDescriptor>(attributes.get());
            if (Ref<CTFontDescriptor> matched = CTFontDescriptorCreateMatchingFontDescriptor(candidate.get(),
                                                                                             mandatoryAttributes))
                found->addObject(matched.get());
        }
    }
    return found;
}
