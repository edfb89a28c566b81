#pragma once
// A two-way map between XML identifiers and objects, so that archived objects (named styles,
// file attachments) keep stable identifiers. The registry keeps the identifiers but does not own
// the objects; each registered object hears when it is added and removed.
#include <map>
#include <string>
#include <unordered_map>

#include "foundation/Base/KZObject.h"

class TQXMLIdentifierRegistry;

// What registered objects answer; an object that does not implement it is simply not told.
class TQXMLIdentifierRegistryObject {
public:
    virtual void addedToIdentifierRegistry_withIdentifier(TQXMLIdentifierRegistry* registry, NSString* identifier) = 0;
    virtual void removedFromIdentifierRegistry(TQXMLIdentifierRegistry* registry) = 0;

protected:
    ~TQXMLIdentifierRegistryObject() = default;
};

using TQXMLIdentifierRegistryApplier = void (*)(NSString* identifier, NSObject* object, void* context);

class TQXMLIdentifierRegistry : public KZObject {
    VORN_DECLARE_CLASS(TQXMLIdentifierRegistry)
public:
    TQXMLIdentifierRegistry() = default;
    // initWithRegistry: the other registry's registrations, without telling the objects.
    explicit TQXMLIdentifierRegistry(TQXMLIdentifierRegistry* other);
    ~TQXMLIdentifierRegistry() override;

    // Registers the object (a null object unregisters the identifier). An identifier that is not
    // a valid XML identifier is mended, a missing or taken one replaced by a random one; the
    // answer is the identifier used.
    Ref<NSString> registerIdentifier_forObject(NSString* identifier, NSObject* object);
    NSObject* objectForIdentifier(NSString* identifier) const;
    NSString* identifierForObject(NSObject* object) const;
    // Over a snapshot, so the function may change the registry.
    void applyFunction_context(TQXMLIdentifierRegistryApplier function, void* context);
    void clearRegistrations();
    NSUInteger registrationCount() const { return NSUIntegerFromSize(_idToObject.size()); }
    Ref<NSMutableDictionary> copyIdentifierToObjectMapping() const;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    struct Registration {
        Ref<NSString> identifier;
        NSObject* object;
    };
    // Ordered by identifier, so walks are reproducible.
    std::map<std::u16string, Registration> _idToObject;
    std::unordered_map<NSObject*, Ref<NSString>> _objectToID;
};
