/*
 * Keeps two maps: from identifier to object, and from object to its latest identifier.
 * Registration first mends or replaces the identifier, then fills both maps and only then tells
 * the object, so a listener can already look itself up. The objects are held as plain pointers and
 * must stay alive until they are unregistered or the registry is cleared or destroyed. Walks that
 * call out work on a copy, since a callback may change the maps.
 */
#include "foundation/XML/TQXMLIdentifierRegistry.h"

#include <vector>

#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"

VORN_DEFINE_CLASS(TQXMLIdentifierRegistry, KZObject)

namespace {

// An invalid identifier gets a leading underscore, or becomes the hexadecimal text of its UTF-8.
Ref<NSString> validIdentifier(NSString* identifier) {
    // "1a" becomes "_1a"; "a b" is still invalid as "_a b" and becomes "_612062". The hexadecimal
    // text keeps the underscore because it may begin with a digit.
    if (TQXMLIsValidIdentifier(identifier))
        return identifier;
    Ref<NSString> underscored = NSString::stringWithFormat(NS("_%@"), identifier);
    if (TQXMLIsValidIdentifier(underscored))
        return underscored;
    std::string utf8 = identifier->UTF8String();
    Ref<NSData> bytes = NSData::dataWithBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
    return NSString::stringWithFormat(NS("_%@"), unadornedLowercaseHexString(bytes));
}

}  // namespace

TQXMLIdentifierRegistry::TQXMLIdentifierRegistry(TQXMLIdentifierRegistry* other) {
    if (other) {
        _idToObject = other->_idToObject;
        _objectToID = other->_objectToID;
    }
}

TQXMLIdentifierRegistry::~TQXMLIdentifierRegistry() { clearRegistrations(); }

Ref<NSString> TQXMLIdentifierRegistry::registerIdentifier_forObject(NSString* identifier, NSObject* object) {
    if (!object) {
        if (!identifier)
            return nullptr;
        // The identifier is looked up as given, without mending, so a caller must pass the one
        // that registration answered: "_1a", not "1a".
        auto found = _idToObject.find(std::u16string(identifier->characters()));
        if (found == _idToObject.end())
            return nullptr;
        NSObject* registered = found->second.object;
        // An object registered as "a" and then as "b" has "b" in the reverse map; removing "a"
        // must leave that entry alone.
        auto reverse = _objectToID.find(registered);
        if (reverse != _objectToID.end() && reverse->second->isEqualToString(identifier))
            _objectToID.erase(reverse);
        // This invalidates found, so the object pointer was copied out before. The object is told
        // once both maps are up to date.
        _idToObject.erase(found);
        if (auto* listener = dynamic_cast<TQXMLIdentifierRegistryObject*>(registered))
            listener->removedFromIdentifierRegistry(this);
        return nullptr;
    }
    Ref<NSString> chosen = identifier ? validIdentifier(identifier) : nullptr;
    // An identifier counts as taken even when the same object holds it; the draw repeats until a
    // free one turns up.
    while (!chosen || _idToObject.count(std::u16string(chosen->characters())))
        chosen = TQXMLCreateRandomIdentifier();
    _idToObject.emplace(std::u16string(chosen->characters()), Registration{chosen, object});
    _objectToID[object] = chosen;
    if (auto* listener = dynamic_cast<TQXMLIdentifierRegistryObject*>(object))
        listener->addedToIdentifierRegistry_withIdentifier(this, chosen);
    return chosen;
}

NSObject* TQXMLIdentifierRegistry::objectForIdentifier(NSString* identifier) const {
    if (!identifier)
        return nullptr;
    auto found = _idToObject.find(std::u16string(identifier->characters()));
    return found == _idToObject.end() ? nullptr : found->second.object;
}

NSString* TQXMLIdentifierRegistry::identifierForObject(NSObject* object) const {
    auto found = _objectToID.find(object);
    return found == _objectToID.end() ? nullptr : found->second.get();
}

void TQXMLIdentifierRegistry::applyFunction_context(TQXMLIdentifierRegistryApplier function, void* context) {
    std::vector<Registration> snapshot;
    for (const auto& [key, registration] : _idToObject)
        snapshot.push_back(registration);
    // The snapshot holds references to the identifiers but plain pointers to the objects, so the
    // function must not destroy an object still to be visited.
    for (const Registration& registration : snapshot)
        function(registration.identifier, registration.object, context);
}

void TQXMLIdentifierRegistry::clearRegistrations() {
    std::vector<NSObject*> objects;
    for (const auto& [key, registration] : _idToObject)
        objects.push_back(registration.object);
    // The maps are still full during these calls, so a listener can look up its identifier; an
    // object registered under two identifiers is told twice.
    for (NSObject* object : objects) {
        if (auto* listener = dynamic_cast<TQXMLIdentifierRegistryObject*>(object))
            listener->removedFromIdentifierRegistry(this);
    }
    _idToObject.clear();
    _objectToID.clear();
}

Ref<NSMutableDictionary> TQXMLIdentifierRegistry::copyIdentifierToObjectMapping() const {
    auto mapping = NSMutableDictionary::dictionary();
    for (const auto& [key, registration] : _idToObject)
        mapping->setObject_forKey(registration.object, registration.identifier);
    return mapping;
}

Ref<NSMutableDictionary> TQXMLIdentifierRegistry::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    auto objectToID = NSMutableDictionary::dictionary();
    for (const auto& [object, identifier] : _objectToID)
        objectToID->setObject_forKey(identifier, NSString::stringWithFormat(NS("%p"), static_cast<void*>(object)));
    dictionary->setObject_forKey(copyIdentifierToObjectMapping(), NS("_idToObject"));
    dictionary->setObject_forKey(objectToID, NS("_objectToID"));
    return dictionary;
}
