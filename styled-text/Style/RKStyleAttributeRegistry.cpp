/*
 * Collects style attributes by key for the whole process and makes registry objects from them.
 * Queued registration functions run on first use, then the overrides are applied and registration
 * closes for good. A registry object starts either from the registered set or from an archived
 * element merged with it, and both ways end in _postInit, which builds the key template and the
 * lookup by key. One lock guards the process-wide state; the registry objects' own fields are used
 * without it.
 */
#include "styled-text/Style/RKStyleAttributeRegistry.h"

#include <mutex>
#include <vector>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSLog.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKStyleAttributeRegistry, TQObject)

namespace {

// The class's process-wide state.
struct Registration {
    // Recursive: registration functions, run under the lock, call back into the class.
    std::recursive_mutex lock;
    // Emptied once the functions have run.
    std::vector<RKStyleAttributeRegistrationFunction> pending;
    Ref<NSMutableDictionary> registered;
    // Kept apart until registration ends, so an override may be made before the attribute it
    // replaces has been registered.
    Ref<NSMutableDictionary> overrides;
    // Set before the queued functions run, while "finished" is set after them. Registration is
    // open only between the two.
    bool initialized = false;
    bool finished = false;
};

// Made on first call and never deleted, so it can be used by code that runs while other static
// objects are still being set up or already being destroyed.
Registration& registration() {
    static Registration* const state = new Registration;
    return *state;
}

Ref<NSArray> sortedKeys(NSArray* keys) {
    return keys->sortedArrayUsingComparator(
        [](NSObject* a, NSObject* b) { return cast<NSString>(a)->compare(cast<NSString>(b)); });
}

}  // namespace

// Does not call initialize, so queuing cannot start registration early. A function queued after
// initialize has ended stays in the list and is not run.
void RKStyleAttributeAddRegistrationFunction(RKStyleAttributeRegistrationFunction function) {
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    state.pending.push_back(function);
}

void RKStyleAttributeRegistry::initialize() {
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    if (state.initialized)
        return;
    // Must come before the loop: registerStyleAttribute and overrideStyleAttribute call initialize
    // again from inside the functions, and this flag makes that nested call return at once.
    state.initialized = true;
    state.registered = NSMutableDictionary::dictionary();
    state.overrides = NSMutableDictionary::dictionary();
    // Functions queued by a registration function run too, so the count is read each time.
    for (size_t i = 0; i < state.pending.size(); ++i)
        state.pending[i]();
    state.pending = {};
    _finalizeStyleDatabase();
}

// Called from outside a registration function, the initialize call completes registration first,
// so the check below raises.
void RKStyleAttributeRegistry::registerStyleAttribute(RKStyleAttribute* attribute) {
    initialize();
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    if (state.finished)
        RKStyleRaise(NSInternalInconsistencyException,
                     NS("Attempted to register a default style attribute after style registration had finished."));
    // A second attribute for a key is refused, not swapped in; replacing one is the task of
    // overrideStyleAttribute.
    if (state.registered->objectForKey(attribute->key()))
        RKStyleRaise(NSInvalidArgumentException, NS("Attempted to register two style attributes with the key '%@'."),
                     attribute->key());
    state.registered->setObject_forKey(attribute, attribute->key());
}

// Whether the key is registered is not checked here, because a later function may still register
// it; _finalizeStyleDatabase checks that.
void RKStyleAttributeRegistry::overrideStyleAttribute(RKStyleAttribute* attribute) {
    initialize();
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    if (state.finished)
        RKStyleRaise(NSInternalInconsistencyException,
                     NS("Attempted to override a default style attribute after style registration had finished."));
    if (state.overrides->objectForKey(attribute->key()))
        RKStyleRaise(NSInvalidArgumentException,
                     NS("Attempted to override the default style attribute key '%@' more than once."), attribute->key());
    state.overrides->setObject_forKey(attribute, attribute->key());
}

void RKStyleAttributeRegistry::_finalizeStyleDatabase() {
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    state.finished = true;
    // Moving the dictionary out releases the overrides when this method ends. With "finished"
    // already set, overrideStyleAttribute raises before it would reach the emptied field.
    Ref<NSMutableDictionary> overrides = std::move(state.overrides);
    Ref<NSArray> keys = overrides->allKeys();
    for (const id& key : *keys) {
        if (!state.registered->objectForKey(key))
            RKStyleRaise(NSInternalInconsistencyException, NS("Attempted to override undefined style attribute with key '%@'."),
                         key);
        // Replaces the attribute under an existing key, so overrides do not change the number of
        // keys.
        state.registered->setObject_forKey(overrides->objectForKey(key), key);
    }
}

RKStyleAttributeRegistry::RKStyleAttributeRegistry() {
    initialize();
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    // True inside a registration function: the nested initialize returned at once and the set is
    // still incomplete.
    if (!state.finished)
        RKStyleRaise(NSInternalInconsistencyException,
                     NS("Attempt to create a RKStyleAttributeRegistry before default attribute registration finished."));
    _postInit(state.registered);
}

RKStyleAttributeRegistry::RKStyleAttributeRegistry(NSDictionary* attributesByKey) { _postInit(attributesByKey); }

void RKStyleAttributeRegistry::_postInit(NSDictionary* attributesByKey) {
    _registeredStyleAttributes = attributesByKey->allValues();
    // The template has to exist before the dictionary below, which is laid out over its keys.
    _styleDictionaryTemplate = TQKnownKeyDictionaryTemplate::templateWithKeys(attributesByKey->allKeys());
    _registeredStyleAttributesByKey = TQMutableKnownKeyDictionary::newWithTemplate(_styleDictionaryTemplate);
    for (const id& attribute : *_registeredStyleAttributes)
        _registeredStyleAttributesByKey->setObject_forKey(attribute, cast<RKStyleAttribute>(attribute.get())->key());
}

Ref<RKStyleAttributeRegistry> RKStyleAttributeRegistry::registryFromXML(TQXMLCursor* cursor) {
    initialize();
    if (!cursor->name()->isEqualToString(xmlElementName()))
        RKStyleRaise(NSInvalidArgumentException, NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"),
                     xmlElementName(), cursor->name(), cursor->currentPath());
    Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
    while (cursor->openNextChildElementNamed(RKStyleAttribute::xmlElementName())) {
        Ref<RKStyleAttribute> attribute;
        try {
            attribute = RKStyleAttribute::attributeFromXML(cursor);
        } catch (...) {
            // Leaves the cursor on the registry element for whoever catches the failure, as on the
            // normal path.
            cursor->closeElement();
            throw;
        }
        if (attribute)
            attributes->setObject_forKey(attribute, attribute->key());
        cursor->closeElement();
    }
    // Taken only now, since parsing above works on local data and the shared set is first needed
    // here.
    Registration& state = registration();
    std::lock_guard guard(state.lock);
    Ref<NSArray> registeredKeys = state.registered->allKeys();
    for (const id& key : *registeredKeys) {
        auto* archived = cast<RKStyleAttribute>(attributes->objectForKey(key));
        auto* registered = cast<RKStyleAttribute>(state.registered->objectForKey(key));
        // On equal versions the registered attribute wins: with registered version 1, an archived
        // 1 is replaced and an archived 2 stays. The loop visits registered keys only, so other
        // archived keys are untouched.
        if (!archived || archived->version() <= registered->version())
            attributes->setObject_forKey(registered, key);
    }
    return Ref<RKStyleAttributeRegistry>::adopt(new RKStyleAttributeRegistry(attributes));
}

void RKStyleAttributeRegistry::appendXML(TQXMLDocument* document) {
    // Kept so that markReferencedInArchive can reach the element later. Writing again replaces it,
    // and marks then go to the newer document.
    _appendingXMLElement = document->pushElement(xmlElementName());
    _appendingXMLElement->setIgnoreUnlessReferenced(true);
    Ref<NSArray> keys = registeredAttributeKeys();
    for (const id& key : *keys) {
        auto* attribute = cast<RKStyleAttribute>(_registeredStyleAttributesByKey->objectForKey(key));
        if (!attribute->internal())
            attribute->appendXML(document);
    }
    document->popElement();
}

// Does nothing before appendXML has run, as there is no element to mark.
void RKStyleAttributeRegistry::markReferencedInArchive() {
    if (_appendingXMLElement)
        _appendingXMLElement->markAsReferenced();
}

RKStyleAttribute* RKStyleAttributeRegistry::attributeWithKey(NSObject* key) const {
    return key ? cast<RKStyleAttribute>(_registeredStyleAttributesByKey->objectForKey(key)) : nullptr;
}

// Sorted anew on each call, because the template's own order is not relied on.
Ref<NSArray> RKStyleAttributeRegistry::registeredAttributeKeys() const {
    return sortedKeys(_styleDictionaryTemplate->keys());
}

Ref<TQMutableKnownKeyDictionary> RKStyleAttributeRegistry::newRegisteredValueDictionary() const {
    return TQMutableKnownKeyDictionary::newWithTemplate(_styleDictionaryTemplate);
}

// Returns the same mutable object each time, so a change made through it is seen by later callers.
TQMutableKnownKeyDictionary* RKStyleAttributeRegistry::defaultValuesDictionary() {
    if (!_defaultValuesDictionary) {
        _defaultValuesDictionary = newRegisteredValueDictionary();
        for (const id& attribute : *_registeredStyleAttributes) {
            auto* styleAttribute = cast<RKStyleAttribute>(attribute.get());
            _defaultValuesDictionary->setObject_forKey(styleAttribute->defaultValue(), styleAttribute->key());
        }
    }
    return _defaultValuesDictionary;
}

Ref<NSMutableDictionary> RKStyleAttributeRegistry::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(registeredAttributeKeys(), NS("registeredAttributeKeys"));
    return dictionary;
}
