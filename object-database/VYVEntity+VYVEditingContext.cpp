#include "object-database/VYVEntity+VYVEditingContext.h"

#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Class.h"

VYVEntity* VYVEntity_VYVEditingContext::entityForName_inEditingContext(NSString* name, VYVEditingContext* context) {
    return context->entityNamed(name);
}

Ref<VYVObject> VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
    NSString* name, VYVEditingContext* context, NSObject* primaryKey) {
    VYVEntity* entity = entityForName_inEditingContext(name, context);
    if (!entity)
        return nullptr;
    Ref<VYVObject> object = entity->_newInstance();
    object->initWithEditingContext_entity_primaryKey(context, entity, primaryKey);
    context->insertObject(object);
    return object;
}
