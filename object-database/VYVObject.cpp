#include "object-database/VYVObject.h"

#include "object-database/VYVAttribute.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(VYVObject, TQObject)

VYVObject::~VYVObject() = default;
VYV_CLASS_OPERATIONS(VYVObject, VYVObjectClassOperations)

Ref<VYVObject> VYVObject::initWithObjectID(VYVObjectID* objectID) {
    _objectID = objectID;
    NSUInteger slots = entity()->snapshotProperties()->count();
    _valueArray = NSMutableArray::array();
    for (NSUInteger i = 0; i < slots; ++i)
        _valueArray->addObject(NSNull::null());
    return this;
}

bool VYVObject::isPersistentObjectClass(Class* cls) { return cls && cls->isSubclassOfClass(classObject()); }

VYVEntity* VYVObject::entity() const { return _objectID->entity(); }

id VYVObject::primitiveValueForProperty(VYVProperty* property) {
    if (property == entity()->primaryKeyAttribute())
        return _objectID->primaryKey();
    NSObject* value = _valueArray->objectAtIndex(property->snapshotIndex());
    return value == NSNull::null() ? nullptr : value;
}

void VYVObject::setPrimitiveValue_forProperty(NSObject* value, VYVProperty* property) {
    _valueArray->replaceObjectAtIndex_withObject(property->snapshotIndex(), value ? value : NSNull::null());
}

id VYVObject::valueForKey(NSString* key) {
    if (VYVProperty* property = entity()->propertyNamed(key))
        return primitiveValueForProperty(property);
    return TQObject::valueForKey(key);
}

Ref<NSString> VYVObject::shortDescription() {
    return NSString::stringWithFormat(NS("<%s:%p %@ %@>"), objectClass()->name().c_str(), static_cast<void*>(this),
                                      entity()->name(), _objectID->primaryKey());
}
