#pragma once
// The base class of persistent objects: the objects of an entity's instance class, named by an
// identity and keeping one value slot per snapshot property of the entity (the primary key
// lives in the identity). A slot of a to-one relationship holds the destination object or, as
// read from the database, the destination's primary key.
//
// This class holds what the model and the SQL layer need of an object; the editing context's
// part (faults, change tracking, undo and the hooks) belongs to the editing context.
#include "foundation/Base/TQObject.h"
#include "object-database/VYVObjectClassOperations.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/NSMutableArray.h"

class VYVEntity;
class VYVProperty;

class VYVObject : public TQObject {
    VORN_DECLARE_CLASS(VYVObject)
public:
    ~VYVObject() override;
    // A loaded object of the identity's entity with every slot empty.
    Ref<VYVObject> initWithObjectID(VYVObjectID* objectID);

    // Whether the class may be an entity's instance class: VYVObject or derived from it.
    static bool isPersistentObjectClass(Class* cls);

    VYVObjectID* objectID() const { return _objectID; }
    VYVEntity* entity() const;
    // The primary key answers the identity's key.
    id primitiveValueForProperty(VYVProperty* property);
    void setPrimitiveValue_forProperty(NSObject* value, VYVProperty* property);

    // A modelled property reads its stored value; other keys go to the class's own table.
    id valueForKey(NSString* key) override;
    // "<Class:0x... Entity key>"
    Ref<NSString> shortDescription() override;

private:
    Ref<VYVObjectID> _objectID;
    Ref<NSMutableArray> _valueArray;
};
