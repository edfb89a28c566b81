#pragma once
// Reading hot properties of a loaded object straight from their slots. The shared model's entities
// live as long as the process, so a property looked up once by name answers for every object
// of its entity; each object still goes through the object database's own path whenever that
// path would first load or awaken it, or its entity is another.
#include "object-database/VYVObject.h"

class TQMSharedModelProperty {
public:
    TQMSharedModelProperty(NSString* entityName, NSString* key);

    // The property when the entity is the one it belongs to, else null.
    VYVProperty* forEntity(VYVEntity* entity) const { return entity && entity == _entity ? _property : nullptr; }

private:
    VYVEntity* _entity = nullptr;
    VYVProperty* _property = nullptr;
};

// True, with the slot's stored value (an object, a key not yet resolved, or null), when the
// object can answer for the property without loading or awakening; false otherwise.
// Inline: every will/did-change of a task asks it of the task's project slot.
inline bool TQMReadLoadedSlot(VYVObject* object, const TQMSharedModelProperty& property, NSObject** outStored) {
    VYVProperty* slot = property.forEntity(object->entity());
    if (!slot || object->isFault() || object->_needsAwakeFromFetch())
        return false;
    *outStored = VYVObjectStoredValue(object, slot);
    return true;
}

// The primitive value of the key, borrowed: read from its slot when the object is loaded and
// awake and the slot holds the answer itself, otherwise through VYVObjectGetPrimitiveValueForKey,
// which loads, awakens, resolves or fetches first. The slot (or the object ID, for the primary
// key) holds the value, so the pointer stays valid until the property changes.
NSObject* TQMPrimitiveValue(VYVObject* object, NSString* key);
