#pragma once
// Every style attribute by key. Registration happens once per process, before any registry
// object exists: registration functions that the libraries queue at load time run when the
// registry class is first used, and an attribute may be replaced by an override until
// registration finishes. Each style context then owns a registry object: a frozen copy of the
// registered set, or one read back from an archive and merged with it.
//
// A registry's keys make one known-key template that every style's value dictionary shares, so
// values are kept in slots rather than hash tables.
#include "foundation/DataStructures/TQKnownKeyDictionaryTemplate.h"
#include "foundation/DataStructures/TQMutableKnownKeyDictionary.h"
#include "styled-text/Style/RKStyleAttribute.h"

using RKStyleAttributeRegistrationFunction = void (*)();

class RKStyleAttributeRegistry : public TQObject {
    VORN_DECLARE_CLASS(RKStyleAttributeRegistry)
public:
    // init: the registered set. Raises NSInternalInconsistencyException while registration is
    // still running (from inside a registration function).
    RKStyleAttributeRegistry();
    // initFromXML: the registry element at the cursor, merged with the registered set: a
    // registered attribute replaces an archived one of the same key unless the archived version
    // is greater, and archived keys that are not registered stay. Raises
    // NSInvalidArgumentException for another element and passes on the failure of a definition
    // whose default cannot be read; a definition that yields no attribute is skipped.
    static Ref<RKStyleAttributeRegistry> registryFromXML(TQXMLCursor* cursor);

    // Runs the queued registration functions, once per process; every class operation below and
    // every new registry calls it first.
    static void initialize();
    // Only from a registration function.
    static void registerStyleAttribute(RKStyleAttribute* attribute);
    static void overrideStyleAttribute(RKStyleAttribute* attribute);
    static NSString* xmlElementName() { return NS("style-attribute-registry"); }
    static void _finalizeStyleDatabase();

    // Writes the definitions of every attribute that is not internal, in ascending key order,
    // inside an element that, like each definition, is kept only when referenced.
    void appendXML(TQXMLDocument* document);
    void markReferencedInArchive();

    RKStyleAttribute* attributeWithKey(NSObject* key) const;
    NSArray* registeredAttributes() const { return _registeredStyleAttributes; }
    Ref<NSArray> registeredAttributeKeys() const;
    TQKnownKeyDictionaryTemplate* styleDictionaryTemplate() const { return _styleDictionaryTemplate; }
    // An empty value dictionary over the template.
    Ref<TQMutableKnownKeyDictionary> newRegisteredValueDictionary() const;
    // Made on first request and kept.
    TQMutableKnownKeyDictionary* defaultValuesDictionary();

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    explicit RKStyleAttributeRegistry(NSDictionary* attributesByKey);
    void _postInit(NSDictionary* attributesByKey);

    Ref<TQMutableKnownKeyDictionary> _registeredStyleAttributesByKey;
    Ref<NSArray> _registeredStyleAttributes;
    TQKnownKeyDictionaryTemplate* _styleDictionaryTemplate = nullptr;
    Ref<TQMutableKnownKeyDictionary> _defaultValuesDictionary;
    Ref<TQXMLElement> _appendingXMLElement;
};

// Queues a registration function; only before the registry class is first used.
void RKStyleAttributeAddRegistrationFunction(RKStyleAttributeRegistrationFunction function);
