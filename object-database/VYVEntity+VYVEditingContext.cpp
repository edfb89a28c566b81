#include "object-database/VYVEntity+VYVEditingContext.h"

#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVObjectID.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/ObjectBlock.h"

VYVEntity* VYVEntity_VYVEditingContext::entityForName_inEditingContext(NSString* name, VYVEditingContext* context) {
    return context->entityNamed(name);
}

Ref<VYVObject> VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
    NSString* name, VYVEditingContext* context, NSObject* primaryKey) {
    VYVEntity* entity = entityForName_inEditingContext(name, context);
    if (!entity)
        return nullptr;
    // The caller's key is held by the identity; only a generated one needs holding meanwhile.
    id generatedKey;
    if (!primaryKey) {
        generatedKey = id(context->database()->_generatePrimaryKeyForEntity(entity));
        primaryKey = generatedKey;
    }
    // The object and its identity share one allocation, as they mostly share their lifetime.
    ObjectBlock block(ObjectBlock::roomFor(sizeof(VYVObjectID)));
    Ref<VYVObject> object = entity->_newInstance(&block);
    object->_initLoadedTakingObjectID(context, block.make<VYVObjectID>(entity, primaryKey));
    context->insertObject(object);
    return object;
}
