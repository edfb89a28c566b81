#pragma once
// Filling objects from rows: fetches merged with the changes not saved yet, object faults and
// to-many relationships filled when first touched. Runs on the thread that uses the context; a
// fault is filled during the call that touches it.
#include "object-database/VYVEditingContext.h"
#include <vector>

#include "object-database/VYVSQL.h"
#include "platform/Foundation/NSMutableArray.h"

struct sqlite3;
class ObjectBlock;
class VYVProperty;
class VYVSQLStatement;

// The columns a fetch reads (all the entity's schema columns) and where the primary key is among
// them, worked out once per fetch rather than once per row.
struct VYVFetchContext {
    explicit VYVFetchContext(VYVEntity* entity);

    VYVEntity* entity;
    NSArray* properties;
    NSUInteger primaryKeyIndex;
    // Every column but the primary key, from the last to the first, with its property's slot and
    // the attribute's type, or for a to-one relationship its destination's key type.
    std::vector<VYVColumnSlot> columns;
    // What a row's identity and values take in an ObjectBlock.
    size_t rowRoom;
};

// Fills an object fault from its row; raises NSObjectInaccessibleException when it cannot, the
// object staying a fault.
void VYVEditingContextFillFault(VYVEditingContext* context, VYVObject* object);
// The destinations of the owner's to-many relationship, as registered objects or faults, merged
// with the unsaved changes; raises NSObjectInaccessibleException when they cannot be read.
Ref<NSMutableSet> VYVEditingContextFetchToManyRelationship(VYVEditingContext* context, VYVObject* owner,
                                                           VYVRelationship* relationship);
// Corrects a fetch result of the entity for the unsaved inserts, updates and deletions.
void VYVEditingContextMergeUnsavedChanges(VYVEditingContext* context, NSMutableArray* result, VYVEntity* entity,
                                          NSPredicate* predicate);
// Stores the current row's columns (all but the primary key) in the object's slots as read: a
// to-one slot receives the destination's primary key.
// With a block, the values are made in it while it has room.
bool VYVLoadRowIntoObject(sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object,
                          const VYVFetchContext& fetch, ObjectBlock* block, Ref<NSError>* outError);
