/*
 * Describes fonts by an unchangeable attribute dictionary and hands out a shared instance for
 * equal attributes. The init methods build a dictionary, freeze and hash it, and ask the registry,
 * which finds a live descriptor or makes one; the newFontDescriptor methods change a copy of the
 * attributes and take the same path, or answer the descriptor itself when nothing changes. Getters
 * read the attributes first and resolve a font only for what is missing there. The resolved font
 * and its platform descriptor are cached until the font set changes, and they play no part in
 * equality or hashing.
 */
#include "styled-text/Text/WJFontDescriptor.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(WJFontDescriptor, TQObject)

TQExtent WJFontDescriptorValidWeightExtent() { return TQExtentMake(1.0f, 13.0f); }

// The uniquing set, which lists every registered descriptor without owning it, and the keep-alive
// array, which owns them until the next forgetUnusedInstances; one lock guards both. A descriptor
// leaves the set in its teardown, which another thread may have begun while the set still lists
// it: lookups take a reference only on a descriptor whose count has not yet run out.
class WJFontDescriptorRegistry {
public:
    static WJFontDescriptorRegistry& shared() {
        // Allocated once and not deleted, so a descriptor torn down while the program exits can
        // still reach it from its destructor.
        static WJFontDescriptorRegistry* const registry = new WJFontDescriptorRegistry;
        return *registry;
    }

    // The registered descriptor of the attributes (frozen, with their hash), or a new one,
    // registered. A lookup that finds one makes nothing.
    Ref<WJFontDescriptor> registered(Ref<NSDictionary> attributes, NSUInteger hash) {
        // Held from the lookup to the insertion, so that two threads asking for equal attributes
        // cannot both register a new descriptor.
        std::lock_guard<std::mutex> hold(_lock);
        auto found = _set.find(AttributesKey{attributes.get(), hash});
        if (found != _set.end()) {
            // tryRetain has already taken the reference, so the Ref adopts it instead of adding a
            // second one.
            if ((*found)->tryRetain())
                return Ref<WJFontDescriptor>::adopt(*found);
            // Its teardown has begun: a new descriptor takes its place.
            _set.erase(found);
        }
        auto descriptor = make<WJFontDescriptor>(WJFontDescriptor::Registration{}, std::move(attributes), hash);
        _set.insert(descriptor.get());
        // The array is null while forgetUnusedInstances is between its two locked parts. A
        // descriptor made then is not added here, but is collected when the array is rebuilt, if
        // it is still alive.
        if (_keepAlive)
            _keepAlive->addObject(descriptor);
        // Tells the destructor that there is an entry to remove; without it forget is not called.
        descriptor->_isUniquedInstance = true;
        return descriptor;
    }

    void forget(WJFontDescriptor* descriptor) {
        std::lock_guard<std::mutex> hold(_lock);
        auto found = _set.find(descriptor);
        // The set compares by attributes, so the entry found may be a newer descriptor that took
        // the place of this one. Comparing pointers keeps that newer entry.
        if (found != _set.end() && *found == descriptor)
            _set.erase(found);
    }

    void forgetUnusedInstances() {
        // Takes over the array so that its release happens outside the lock. A descriptor that
        // dies with it calls forget, which locks the same mutex, and releasing it under the lock
        // would deadlock.
        Ref<NSMutableArray> released;
        {
            std::lock_guard<std::mutex> hold(_lock);
            released = std::move(_keepAlive);
        }
        // Descriptors held by nothing else are torn down here, each leaving the set under the lock.
        released = nullptr;
        std::lock_guard<std::mutex> hold(_lock);
        // Another thread may have run this method in the meantime and rebuilt the array already.
        // Otherwise the survivors are gathered again and stay alive at least until the next call.
        if (!_keepAlive)
            _keepAlive = arrayOfLiveDescriptors();
    }

    // Those whose teardown has not begun, each with a reference.
    Ref<NSMutableArray> liveDescriptors() {
        // The references in the answer outlast the lock, so the caller can work on the descriptors
        // without holding it.
        std::lock_guard<std::mutex> hold(_lock);
        return arrayOfLiveDescriptors();
    }

private:
    WJFontDescriptorRegistry() : _keepAlive(NSMutableArray::array()) {}

    // The caller must hold the lock, since this walks the set.
    Ref<NSMutableArray> arrayOfLiveDescriptors() {
        auto array = NSMutableArray::array();
        for (WJFontDescriptor* descriptor : _set) {
            // Fails for a descriptor whose count has run out but which has not yet left the set;
            // such a one is skipped.
            if (descriptor->tryRetain())
                array->addObject(Ref<WJFontDescriptor>::adopt(descriptor));
        }
        return array;
    }

    // Lookups by attributes, without a descriptor to compare.
    struct AttributesKey {
        // Borrowed for the duration of a lookup; the set does not store keys of this type.
        NSDictionary* attributes;
        NSUInteger hash;
    };
    struct AttributesHash {
        using is_transparent = void;
        // Must agree with the key's hash for equal attributes. Both come from attributesHash,
        // computed once before registration.
        size_t operator()(WJFontDescriptor* descriptor) const { return descriptor->_hash; }
        size_t operator()(const AttributesKey& key) const { return key.hash; }
    };
    struct EqualAttributes {
        using is_transparent = void;
        bool operator()(WJFontDescriptor* a, WJFontDescriptor* b) const {
            // The pointer test comes first and spares comparing the dictionaries when both are the
            // same descriptor.
            return a == b || a->_attributes->isEqual(b->_attributes);
        }
        bool operator()(const AttributesKey& key, WJFontDescriptor* descriptor) const {
            return key.attributes->isEqual(descriptor->_attributes);
        }
        bool operator()(WJFontDescriptor* descriptor, const AttributesKey& key) const { return (*this)(key, descriptor); }
    };

    // Not recursive: nothing that can run a descriptor's destructor to its end may happen while it
    // is held.
    std::mutex _lock;
    // Plain pointers without a reference, so an entry must be gone before its descriptor's memory
    // is.
    std::unordered_set<WJFontDescriptor*, AttributesHash, EqualAttributes> _set;
    // Holds descriptors that nobody else uses, so that asking for the same attributes again finds
    // them instead of making them anew.
    Ref<NSMutableArray> _keepAlive;
};

namespace {

// Whether the dictionary, or one nested in it, can still change.
bool isChangeable(NSDictionary* attributes) {
    if (cast<NSMutableDictionary>(attributes))
        return true;
    // An unchangeable dictionary may still hold a changeable one, so the values are searched as
    // well.
    for (const auto& entry : *attributes) {
        if (auto* nested = cast<NSDictionary>(entry.value); nested && isChangeable(nested))
            return true;
    }
    return false;
}

// A copy that nobody can change afterwards, nested dictionaries (the traits) included: the
// descriptor's hash and its place in the set depend on it. An unchangeable one is kept as it is.
Ref<NSDictionary> frozenAttributes(NSDictionary* attributes) {
    // Null counts as no attributes, so it leads to the same descriptor as an empty dictionary.
    if (!attributes)
        return NSDictionary::dictionary();
    if (!isChangeable(attributes))
        return attributes;
    auto frozen = NSMutableDictionary::dictionary();
    // One changeable dictionary at any depth makes the outer one be rebuilt; nested ones that are
    // already unchangeable are taken over as they are.
    for (const auto& entry : *attributes) {
        if (auto* nested = cast<NSDictionary>(entry.value))
            frozen->setObject_forKey(frozenAttributes(nested), entry.key);
        else
            frozen->setObject_forKey(entry.value, entry.key);
    }
    return cast<NSDictionary>(frozen->copy());
}

// Equal dictionaries hash alike: the entries are summed, whatever their order.
NSUInteger attributesHash(NSDictionary* attributes) {
    // Unsigned arithmetic, so an overflow of the sum just wraps around.
    NSUInteger hash = attributes->count();
    for (const auto& entry : *attributes) {
        // Nested dictionaries are hashed by their entries in the same way, so that equal traits in
        // separate dictionaries give the same hash.
        auto* nested = cast<NSDictionary>(entry.value);
        NSUInteger valueHash = nested ? attributesHash(nested) : entry.value->hash();
        // Key and value are mixed before the addition, which ties a value to its key; the addition
        // itself does not depend on the order of the entries.
        hash += (entry.key->hash() * 2654435761u) ^ (valueHash + 0x9e3779b9u + (valueHash << 6));
    }
    return hash;
}

Ref<NSNumber> sizeNumber(float size) { return NSNumber::numberWithFloat(size); }

}  // namespace

WJFontDescriptor::WJFontDescriptor(Registration, Ref<NSDictionary> attributes, NSUInteger hash)
    : _attributes(std::move(attributes)), _hash(hash) {}

WJFontDescriptor::~WJFontDescriptor() {
    // Runs in the destructor body, while the hash and the attributes that forget needs for its
    // lookup still exist.
    if (_isUniquedInstance)
        WJFontDescriptorRegistry::shared().forget(this);
}

Ref<WJFontDescriptor> WJFontDescriptor::initWithFontAttributes(NSDictionary* attributes) {
    return descriptorOfFrozenAttributes(frozenAttributes(attributes));
}

Ref<WJFontDescriptor> WJFontDescriptor::descriptorOfFrozenAttributes(Ref<NSDictionary> attributes) {
    // Computed before the dictionary is moved into the call below.
    const NSUInteger hash = attributesHash(attributes);
    return WJFontDescriptorRegistry::shared().registered(std::move(attributes), hash);
}

// Made whole and unchangeable at once: descriptions are built again and again, and most find
// their instance.
Ref<WJFontDescriptor> WJFontDescriptor::initWithFamily_size(NSString* family, float size) {
    // A size of 0 or less means that none is given and is left out, so family() and size() take
    // whatever is absent from the resolved font.
    if (family && size > 0)
        return descriptorOfFrozenAttributes(NSDictionary::dictionaryWithPairs(
            {{kCTFontFamilyNameAttribute, family}, {kCTFontSizeAttribute, sizeNumber(size)}}));
    if (family)
        return descriptorOfFrozenAttributes(NSDictionary::dictionaryWithObject_forKey(family, kCTFontFamilyNameAttribute));
    if (size > 0)
        return descriptorOfFrozenAttributes(
            NSDictionary::dictionaryWithObject_forKey(sizeNumber(size), kCTFontSizeAttribute));
    return descriptorOfFrozenAttributes(NSDictionary::dictionary());
}

Ref<WJFontDescriptor> WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
    NSString* family, float size, NSInteger weight, bool italic, bool condensed, bool fixedPitch) {
    auto attributes = NSMutableDictionary::dictionary();
    if (family)
        attributes->setObject_forKey(family, kCTFontFamilyNameAttribute);
    if (size > 0)
        attributes->setObject_forKey(sizeNumber(size), kCTFontSizeAttribute);
    auto trait = [](bool set, CTFontSymbolicTraits value) { return set ? value : 0; };
    // A weight of 9 or more sets the bold trait, 8 does not. The number itself is not stored.
    CTFontSymbolicTraits traits = trait(weight > 8, kCTFontBoldTrait) | trait(italic, kCTFontItalicTrait) |
                                  trait(condensed, kCTFontCondensedTrait) | trait(fixedPitch, kCTFontMonoSpaceTrait);
    // Without any trait the entry is left out, so the attributes equal those of
    // initWithFamily_size for the same family and size, and both lead to one instance.
    if (traits != 0)
        attributes->setObject_forKey(
            NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithUnsignedInt(traits), kCTFontSymbolicTrait),
            kCTFontTraitsAttribute);
    return initWithFontAttributes(attributes);
}

Ref<WJFontDescriptor> WJFontDescriptor::initWithFont(CTFont* font) {
    return initWithFontAttributes(CTFontDescriptorCopyAttributes(CTFontCopyFontDescriptor(font)));
}

void WJFontDescriptor::forgetUnusedInstances() { WJFontDescriptorRegistry::shared().forgetUnusedInstances(); }

void WJFontDescriptor::fontSetWillChangeNotification(NSNotification*) {
    // Works on a list of references taken under the lock and then released from it, so a
    // descriptor whose last reference goes with the list can still lock the registry in its
    // destructor.
    Ref<NSMutableArray> descriptors = WJFontDescriptorRegistry::shared().liveDescriptors();
    for (const id& descriptor : *descriptors)
        static_cast<WJFontDescriptor*>(descriptor.get())->_invalidateCachedFont();
}

NSDictionary* WJFontDescriptor::traitsAttribute() const {
    return cast<NSDictionary>(_attributes->objectForKey(kCTFontTraitsAttribute));
}

Ref<NSString> WJFontDescriptor::family() {
    if (auto* family = cast<NSString>(_attributes->objectForKey(kCTFontFamilyNameAttribute)))
        return family;
    return CTFontCopyFamilyName(font());
}

Ref<NSString> WJFontDescriptor::fontName() {
    if (auto* name = cast<NSString>(_attributes->objectForKey(kCTFontNameAttribute)))
        return name;
    return postscriptName();
}

Ref<NSString> WJFontDescriptor::postscriptName() { return CTFontCopyPostScriptName(font()); }

Ref<NSString> WJFontDescriptor::localizedStyleName() {
    return CTFontCopyLocalizedName(font(), kCTFontStyleNameKey, nullptr);
}

float WJFontDescriptor::size() {
    if (auto* size = cast<NSNumber>(_attributes->objectForKey(kCTFontSizeAttribute)))
        return size->floatValue();
    return float(CTFontGetSize(font()));
}

NSInteger WJFontDescriptor::weight() {
    NSDictionary* traits = traitsAttribute();
    // Keeps the copied traits alive while the plain pointer beside it refers to them.
    Ref<NSDictionary> fontTraits;
    // Traits without a weight are not enough, so the resolved font's traits are used instead of
    // them.
    if (!traits || !traits->objectForKey(kCTFontWeightTrait)) {
        fontTraits = CTFontCopyTraits(font());
        traits = fontTraits.get();
    }
    auto* weightTrait = traits ? cast<NSNumber>(traits->objectForKey(kCTFontWeightTrait)) : nullptr;
    // Without a weight number the bold trait decides between the two usual answers.
    if (!weightTrait)
        return bold() ? 9 : 5;
    const float weight = weightTrait->floatValue();
    if (weight < 0)
        return 2;
    // The answer is one of three steps: -0.4 gives 2, 0 gives 5 and 0.4 gives 9. The comparison is
    // made in double, where a float 0.3 lies slightly above 0.3 and so gives 9.
    return double(weight) > 0.3 ? 9 : 5;
}

CTFontSymbolicTraits WJFontDescriptor::symbolicTraits() {
    if (NSDictionary* traits = traitsAttribute()) {
        // A stored 0 is an answer too: it means no traits, and the font is not asked.
        if (auto* symbolic = cast<NSNumber>(traits->objectForKey(kCTFontSymbolicTrait)))
            return symbolic->unsignedIntValue();
    }
    return CTFontGetSymbolicTraits(font());
}

// With several bits in the mask, one of them being set is enough.
bool WJFontDescriptor::valueForTrait(CTFontSymbolicTraits mask) { return (symbolicTraits() & mask) != 0; }

// A font of the descriptor at the size (0: the descriptor's own). A font of another family than
// the one asked for is no answer: a font named after that family takes its place.
Ref<CTFont> WJFontDescriptor::fontFromDescriptor(CTFontDescriptor* descriptor, float size) {
    Ref<CTFont> font = CTFontCreateWithFontDescriptor(descriptor, size, nullptr);
    auto* family = cast<NSString>(descriptor->attributes()->objectForKey(kCTFontFamilyNameAttribute));
    // No family was asked for, so there is nothing to compare and the font stands as it is.
    if (!family)
        return font;
    Ref<NSString> fontFamily = CTFontCopyFamilyName(font);
    if (fontFamily && fontFamily->isEqualToString(family))
        return font;
    // The named font gets its size from the descriptor, rounded to a whole number: 12.6 becomes
    // 13. Without a size attribute it stays 0, which leaves the default to Core Text.
    if (size == 0) {
        auto* sizeAttribute = cast<NSNumber>(descriptor->attributes()->objectForKey(kCTFontSizeAttribute));
        size = sizeAttribute ? std::nearbyint(sizeAttribute->floatValue()) : 0;
    }
    return CTFontCreateWithName(family, size, nullptr);
}

CTFont* WJFontDescriptor::font() {
    // The pointer is borrowed from the cache, so it holds until the cached font is dropped, unless
    // the caller keeps a reference.
    if (_font)
        return _font;
    if (!_fontDescriptor)
        _fontDescriptor = CTFontDescriptorCreateWithAttributes(_attributes);
    // Tries ever looser requests until one gives a font: the attributes as they are, then a whole
    // size, then without family and name, and finally without traits.
    Ref<CTFont> font = fontFromDescriptor(_fontDescriptor, 0);
    auto* sizeAttribute = cast<NSNumber>(_attributes->objectForKey(kCTFontSizeAttribute));
    const float size = sizeAttribute ? sizeAttribute->floatValue() : 0;
    const float rounded = std::nearbyint(size);
    // Worth trying only for a fractional size, since a whole one would repeat the first request:
    // 12.4 is tried again as 12.
    if (!font && size > 0 && size != rounded)
        font = fontFromDescriptor(_fontDescriptor, rounded);
    if (!font) {
        // The changes are made to a copy; the descriptor's own attributes, and with them its hash,
        // stay as they were.
        Ref<NSMutableDictionary> attributes = cast<NSMutableDictionary>(_attributes->mutableCopy());
        attributes->removeObjectForKey(kCTFontFamilyNameAttribute);
        attributes->removeObjectForKey(kCTFontNameAttribute);
        font = fontFromDescriptor(CTFontDescriptorCreateWithAttributes(attributes), rounded);
        if (!font) {
            attributes->removeObjectForKey(kCTFontTraitsAttribute);
            font = fontFromDescriptor(CTFontDescriptorCreateWithAttributes(attributes), rounded);
        }
    }
    _font = font;
    return _font;
}

Ref<NSDictionary> WJFontDescriptor::matchedAttributes() {
    // Called for its side effect: it makes sure that the platform descriptor read below exists.
    font();
    return CTFontDescriptorCopyAttributes(_fontDescriptor);
}

void WJFontDescriptor::_invalidateCachedFont() {
    // Both go together. font() returns early while a font is cached, so a cached font without its
    // platform descriptor would leave matchedAttributes with none.
    _font = nullptr;
    _fontDescriptor = nullptr;
}

Ref<WJFontDescriptor> WJFontDescriptor::newFontDescriptorWithFamily(NSString* family) {
    Ref<NSString> current = this->family();
    // The pointer test also covers two nulls, which isEqualToString could not be asked about.
    if (current == family || (current && family && current->isEqualToString(family)))
        return this;
    Ref<NSMutableDictionary> attributes = cast<NSMutableDictionary>(_attributes->mutableCopy());
    if (family)
        attributes->setObject_forKey(family, kCTFontFamilyNameAttribute);
    else
        attributes->removeObjectForKey(kCTFontFamilyNameAttribute);
    // The font, display and style names belong to a face of the old family and would contradict
    // the new one.
    attributes->removeObjectForKey(kCTFontNameAttribute);
    attributes->removeObjectForKey(kCTFontDisplayNameAttribute);
    attributes->removeObjectForKey(kCTFontStyleNameAttribute);
    // Another family would otherwise lose the traits that only the resolved font gave.
    NSDictionary* traits = traitsAttribute();
    // Asks for the symbolic traits of the current font and writes them down. For example, a
    // descriptor made from a bold face's name alone has no traits entry, and its name has just
    // been removed.
    if (!traits || !traits->objectForKey(kCTFontSymbolicTrait)) {
        if (CTFontSymbolicTraits symbolic = symbolicTraits()) {
            // Starts from the traits already there, so an explicit weight is kept.
            Ref<NSMutableDictionary> newTraits =
                traits ? cast<NSMutableDictionary>(traits->mutableCopy()) : NSMutableDictionary::dictionary();
            newTraits->setObject_forKey(NSNumber::numberWithUnsignedInt(symbolic), kCTFontSymbolicTrait);
            attributes->setObject_forKey(newTraits, kCTFontTraitsAttribute);
        }
    }
    return initWithFontAttributes(attributes);
}

Ref<WJFontDescriptor> WJFontDescriptor::newFontDescriptorWithSize(float size) {
    // An exact comparison. If the attributes hold no size, this is the size of the resolved font,
    // and a match returns the descriptor still without one.
    if (this->size() == size)
        return this;
    Ref<NSMutableDictionary> attributes = cast<NSMutableDictionary>(_attributes->mutableCopy());
    attributes->setObject_forKey(sizeNumber(size), kCTFontSizeAttribute);
    return initWithFontAttributes(attributes);
}

Ref<WJFontDescriptor> WJFontDescriptor::newFontDescriptorWithWeight(NSInteger weight) {
    if (this->weight() == weight)
        return this;
    // Only bold or not bold can be asked for: 7 on a bold descriptor, whose weight is 9, clears
    // the trait, while 7 on a regular one leaves the traits unchanged and gives back the same
    // descriptor.
    return newFontDescriptorWithValue_forTrait(weight > 8, kCTFontBoldTrait);
}

Ref<WJFontDescriptor> WJFontDescriptor::newFontDescriptorWithValue_forTrait(bool on, CTFontSymbolicTraits mask) {
    const CTFontSymbolicTraits traits = symbolicTraits();
    // Turning on adds the bits of the mask to the present traits and turning off clears them; the
    // other bits stay. With italic set, turning bold on gives both.
    const CTFontSymbolicTraits newTraits = on ? traits | mask : traits & ~mask;
    if (newTraits == traits)
        return this;
    NSDictionary* traitsAttribute = this->traitsAttribute();
    Ref<NSMutableDictionary> newTraitsAttribute = traitsAttribute ? cast<NSMutableDictionary>(traitsAttribute->mutableCopy())
                                                                  : NSMutableDictionary::dictionary();
    newTraitsAttribute->setObject_forKey(NSNumber::numberWithUnsignedInt(newTraits), kCTFontSymbolicTrait);
    // A bold face's weight, kept beside a cleared bold trait, would still resolve to the bold face.
    if (mask & kCTFontBoldTrait)
        newTraitsAttribute->removeObjectForKey(kCTFontWeightTrait);
    Ref<NSMutableDictionary> attributes = cast<NSMutableDictionary>(_attributes->mutableCopy());
    attributes->setObject_forKey(newTraitsAttribute, kCTFontTraitsAttribute);
    // A font name stands for one particular face and would work against the changed traits.
    attributes->removeObjectForKey(kCTFontNameAttribute);
    // Written down because the name is gone: a descriptor made from a name alone would otherwise
    // lose its family. It is read from this descriptor, whose attributes still have the name.
    if (Ref<NSString> family = this->family())
        attributes->setObject_forKey(family, kCTFontFamilyNameAttribute);
    return initWithFontAttributes(attributes);
}

bool WJFontDescriptor::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* descriptor = cast<WJFontDescriptor>(other);
    // Compares the attributes, as the registry's set does, whether or not a font has been
    // resolved.
    return descriptor && descriptor->_attributes->isEqual(_attributes);
}

Ref<NSMutableDictionary> WJFontDescriptor::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(_attributes, NS("attributes"));
    // Shows the caches only where they are filled and does not call font(), so looking at a
    // descriptor while debugging does not resolve one.
    if (_fontDescriptor)
        dictionary->setObject_forKey(_fontDescriptor, NS("fontDescriptor"));
    if (_font)
        dictionary->setObject_forKey(_font, NS("font"));
    return dictionary;
}
