#pragma once
// Reaching entities and creating objects through an editing context: how the task model, the
// transaction store and the screens make new persistent objects.
#include "object-database/VYVEntity.h"

class VYVEditingContext;
class VYVObject;

struct VYVEntity_VYVEditingContext {
    // The entity of that name in the model of the context's database, or null.
    static VYVEntity* entityForName_inEditingContext(NSString* name, VYVEditingContext* context);
    // A new object of the entity's instance class, inserted into the context, which keeps it; a
    // missing key is generated. Null, inserting nothing, for an unknown entity.
    [[nodiscard]] static Ref<VYVObject> insertNewObjectForEntityForName_inEditingContext_primaryKey(NSString* name,
                                                                                 VYVEditingContext* context,
                                                                                 NSObject* primaryKey);
    [[nodiscard]]
    static Ref<VYVObject> insertNewObjectForEntityForName_inEditingContext(NSString* name, VYVEditingContext* context) {
        return insertNewObjectForEntityForName_inEditingContext_primaryKey(name, context, nullptr);
    }
};
