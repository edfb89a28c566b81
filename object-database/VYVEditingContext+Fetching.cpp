#include "object-database/VYVEditingContext+Fetching.h"

#include <sqlite3.h>

#include <chrono>
#include <unordered_set>

#include "foundation/Base/NSError+KZExtensions.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVRelationship.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNull.h"

namespace {

NSString* reasonOrUnknown(VYVFetchRequest* request) {
    NSString* reason = request->reason();
    return reason && reason->length() > 0 ? reason : NS("UNKNOWN");
}

int32_t columnType(VYVProperty* property) {
    if (auto* attribute = cast<VYVAttribute>(property))
        return attribute->type();
    return static_cast<VYVRelationship*>(property)->destinationEntity()->primaryKeyAttribute()->type();
}


// The identity of the current row's object.
Ref<VYVObjectID> rowObjectID(sqlite3* sqlite, VYVSQLStatement* statement, const VYVFetchContext& fetch,
                             Ref<NSError>* outError) {
    id key;
    if (!VYVColumnValueOfType(sqlite, statement, static_cast<int>(fetch.primaryKeyIndex), &key,
                              fetch.entity->primaryKeyAttribute()->type(), outError))
        return nullptr;
    return make<VYVObjectID>(fetch.entity, key);
}

// A fault's values from the current row; a fault that cannot be loaded stays a fault.
bool loadFault(sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object, const VYVFetchContext& fetch,
               Ref<NSError>* outError) {
    VYVObjectCreateEmptyValues(object);
    if (!VYVLoadRowIntoObject(sqlite, statement, object, fetch, outError)) {
        object->_dropValues();
        return false;
    }
    object->_setIsFault(false);
    return true;
}

struct FetchRows {
    VYVEditingContext* context;
    VYVFetchContext fetch;
    NSMutableArray* result;
    std::vector<Ref<VYVObject>> owingAwake;
};

bool fetchRow(sqlite3* sqlite, VYVSQLStatement* statement, void* info, Ref<NSError>* outError) {
    auto& rows = *static_cast<FetchRows*>(info);
    Ref<VYVObjectID> objectID = rowObjectID(sqlite, statement, rows.fetch, outError);
    if (!objectID)
        return false;
    auto [object, made] = rows.context->_registeredObjectOrInsert(objectID, [&] {
        Ref<VYVObject> created = rows.fetch.entity->_newInstance();
        created->initWithEditingContext_objectID_isFault(rows.context, objectID, false);
        return created;
    });
    if (made) {
        if (!VYVLoadRowIntoObject(sqlite, statement, object, rows.fetch, outError)) {
            rows.context->_unregisterObject(object);
            return false;
        }
    } else {
        // An inserted object is not stored yet: the row is that of an object it replaces, and
        // the merge of unsaved changes answers the inserted one when it matches.
        if (rows.context->isDeleted(object) || rows.context->isInserted(object))
            return true;
        // A loaded object keeps its values: what is changed in memory wins over the row.
        if (!object->isFault()) {
            rows.result->addObject(object);
            return true;
        }
        if (!loadFault(sqlite, statement, object, rows.fetch, outError))
            return false;
    }
    rows.owingAwake.push_back(object);
    rows.result->addObject(object);
    return true;
}

[[noreturn]] void raiseInaccessible(NSError* error) {
    NSException::raise_format(NSObjectInaccessibleException, VYVLocalizedString(NS("Unable to fulfill fault: %@")),
                              error ? id(toPropertyList(error)) : id());
}

bool matches(NSPredicate* predicate, VYVObject* object) { return !predicate || predicate->evaluateWithObject(object); }

// Corrects the result for one inserted and one updated set.
void applyChanges(NSMutableArray* result, std::unordered_set<NSObject*>& members, NSSet* inserted, NSSet* updated,
                  VYVEntity* entity, NSPredicate* predicate) {
    if (updated) {
        for (NSUInteger index = result->count(); index-- > 0;) {
            auto* object = static_cast<VYVObject*>(result->objectAtIndex(index));
            if (updated->containsObject(object) && !matches(predicate, object)) {
                members.erase(object);
                result->removeObjectAtIndex(index);
            }
        }
    }
    // Never the same object twice: an updated object comes with the rows and again with its
    // set, and an object can be in two of the sets.
    auto append = [&](NSSet* set) {
        for (const id& member : *set) {
            auto* object = static_cast<VYVObject*>(member.get());
            if (object->entity() == entity && !members.count(object) && matches(predicate, object)) {
                members.insert(object);
                result->addObject(object);
            }
        }
    };
    if (updated)
        append(updated);
    if (inserted)
        append(inserted);
}

}  // namespace

bool VYVLoadRowIntoObject(sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object,
                          const VYVFetchContext& fetch, Ref<NSError>* outError) {
    bool wasDisabled = object->_isChangeProcessingDisabled();
    object->_setChangeProcessingDisabled(true);
    struct Restore {
        VYVObject* object;
        bool wasDisabled;
        ~Restore() { object->_setChangeProcessingDisabled(wasDisabled); }
    } restore{object, wasDisabled};
    for (const VYVFetchContext::Column& column : fetch.columns) {
        id value;
        if (!VYVColumnValueOfType(sqlite, statement, column.index, &value, column.type, outError))
            return false;
        object->_moveIntoSlot(column.property, std::move(value));
    }
    return true;
}

VYVFetchContext::VYVFetchContext(VYVEntity* entity)
    : entity(entity),
      properties(entity->_schemaProperties()),
      primaryKeyIndex(properties->indexOfObjectIdenticalTo(entity->primaryKeyAttribute())) {
    for (NSUInteger index = properties->count(); index-- > 0;) {
        if (index == primaryKeyIndex)
            continue;
        auto* property = static_cast<VYVProperty*>(properties->objectAtIndex(index));
        columns.push_back(Column{property, columnType(property), static_cast<int>(index)});
    }
}

Ref<NSMutableArray> VYVEditingContext::executeFetchRequest_error(VYVFetchRequest* request, Ref<NSError>* outError) {
    Ref<NSMutableArray> result = NSMutableArray::array();
    if (_isResetting)
        return result;
    VYVEntity* entity = request->entity();
    NSPredicate* predicate = request->predicate();
    bool logging = VYVSQLLoggingOn();
    if (_database->connectedURL() && !_database->isFreshlyCreated()) {
        if (logging)
            VYVWriteSQLLogLine(NS("/* SQL fetch: %@  reason: %@ */ "), entity->name(), reasonOrUnknown(request));
        FetchRows rows{this, VYVFetchContext(entity), result, {}};
        Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
            rows.fetch.properties, entity, _database, predicate, outError);
        if (!statement)
            return nullptr;
        bool stepped;
        try {
            stepped = VYVStepStatement(_database->_sqlite(), statement, fetchRow, &rows, outError);
        } catch (...) {
            statement->invalidate();
            throw;
        }
        statement->invalidate();
        if (!stepped)
            return nullptr;
        VYVObjectsAwakeFromFetch(rows.owingAwake);
    }
    if (hasChanges()) {
        auto start = std::chrono::steady_clock::now();
        VYVEditingContextMergeUnsavedChanges(this, result, entity, predicate);
        if (logging) {
            std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            VYVWriteSQLLogLine(NS("/* Memory fetch: %@  reason: %@ */\n/* ... %g sec, count now %d */\n"), entity->name(),
                               reasonOrUnknown(request), elapsed.count(), result->count());
        }
    }
    if (request->sortDescriptors() && request->sortDescriptors()->count() > 0)
        result->sortUsingDescriptors(request->sortDescriptors());
    return result;
}

id VYVEditingContext::fetchObjectWithObjectID_error(VYVObjectID* objectID, Ref<NSError>* outError) {
    if (!objectID->entity())
        return nullptr;
    if (VYVObject* registered = objectRegisteredForID(objectID))
        return registered->isInvalid() ? id(NSNull::null()) : id(registered);
    if (_database->isFreshlyCreated())
        return NSNull::null();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(objectID->entity());
    request->setPredicate(VYVKeyPathEqualToValue(objectID->entity()->primaryKeyAttribute()->name(), objectID->primaryKey()));
    Ref<NSMutableArray> result = executeFetchRequest_error(request, outError);
    if (!result)
        return nullptr;
    return result->count() > 0 ? id(result->objectAtIndex(0)) : id(NSNull::null());
}

void VYVEditingContextFillFault(VYVEditingContext* context, VYVObject* object) {
    Ref<VYVObject> keepAlive(object);
    VYVDatabase* database = context->database();
    VYVEntity* entity = object->entity();
    if (VYVSQLLoggingOn())
        VYVWriteSQLLogLine(NS("/* object fault %@ */ "), object->shortDescription());
    Ref<NSError> error;
    NSObject* key = object->objectID()->primaryKey();
    if (!database->_sqlite()) {
        VYVFillError(&error, VYVFaultError, VYVLocalizedString(NS("Unable to fulfill fault.")),
                     VYVLocalizedString(NS("Cannot prepare fetch for key %@ for query %@ while not connected to a database.")), key,
                     _queryByPrimaryKeySQL(entity));
        raiseInaccessible(error);
    }
    Ref<VYVSQLStatement> statement = _queryByPrimaryKeyStatement_database(entity, &error, database);
    if (!statement || !VYVBindConstantToSlot(statement, database->_sqlite(), key, 1, &error))
        raiseInaccessible(error);
    struct FillRows {
        VYVEditingContext* context;
        VYVFetchContext fetch;
        int rows = 0;
    } fill{context, VYVFetchContext(entity)};
    auto fillRow = [](sqlite3* sqlite, VYVSQLStatement* row, void* info, Ref<NSError>* outError) {
        auto& fill = *static_cast<FillRows*>(info);
        Ref<VYVObjectID> objectID = rowObjectID(sqlite, row, fill.fetch, outError);
        if (!objectID)
            return false;
        VYVObject* registered = fill.context->objectRegisteredForID(objectID);
        if (!registered) {
            VYVFillError(outError, VYVFaultError, VYVLocalizedString(NS("Unable to fulfill fault.")),
                         VYVLocalizedString(NS("Fetch for fault returned object with ID '%@' and no such object was registered.")), objectID);
            return false;
        }
        if (!registered->isFault()) {
            VYVFillError(outError, VYVFaultError, VYVLocalizedString(NS("Unable to fulfill fault.")),
                         VYVLocalizedString(NS("Fetch for fault returned object with ID '%@', but that object has "
                                               "already had its fault cleared.")),
                         objectID);
            return false;
        }
        ++fill.rows;
        return loadFault(sqlite, row, registered, fill.fetch, outError);
    };
    if (!VYVStepStatement(database->_sqlite(), statement, fillRow, &fill, &error))
        raiseInaccessible(error);
    if (fill.rows == 0)
        raiseInaccessible(nullptr);
    VYVObjectAwakeFromFetch(object);
}

Ref<NSMutableSet> VYVEditingContextFetchToManyRelationship(VYVEditingContext* context, VYVObject* owner,
                                                           VYVRelationship* relationship) {
    if (context->_isResetting)
        return NSMutableSet::set();
    if (VYVSQLLoggingOn())
        VYVWriteSQLLogLine(NS("/* to-many fault %@.%@ */ "), owner->shortDescription(), relationship->name());
    VYVDatabase* database = context->database();
    VYVEntity* destinationEntity = relationship->destinationEntity();
    Ref<NSMutableArray> destinations = NSMutableArray::array();
    if (database->connectedURL() && !database->isFreshlyCreated()) {
        Ref<NSError> error;
        Ref<VYVSQLStatement> statement =
            database->_queryForDestinationPrimaryKeysByDestinationForeignKeyStatement_error(relationship, &error);
        if (!statement || !VYVBindConstantToSlot(statement, database->_sqlite(), owner->objectID()->primaryKey(), 1, &error))
            raiseInaccessible(error);
        struct KeyRows {
            VYVEditingContext* context;
            VYVEntity* entity;
            NSMutableArray* destinations;
        } rows{context, destinationEntity, destinations};
        auto keyRow = [](sqlite3* sqlite, VYVSQLStatement* row, void* info, Ref<NSError>* outError) {
            auto& rows = *static_cast<KeyRows*>(info);
            id key;
            if (!VYVColumnValueOfType(sqlite, row, 0, &key, rows.entity->primaryKeyAttribute()->type(), outError))
                return false;
            Ref<VYVObject> destination =
                VYVEditingContextObjectOrFaultForID(rows.context, make<VYVObjectID>(rows.entity, key));
            if (!rows.context->isDeleted(destination) && !rows.context->isInserted(destination))
                rows.destinations->addObject(destination);
            return true;
        };
        if (!VYVStepStatement(database->_sqlite(), statement, keyRow, &rows, &error))
            raiseInaccessible(error);
    }
    if (context->hasChanges())
        VYVEditingContextMergeUnsavedChanges(context, destinations, destinationEntity,
                                             VYVKeyPathEqualToValue(relationship->inverseRelationship()->name(), owner));
    Ref<NSMutableSet> set = NSMutableSet::set();
    for (const id& destination : *destinations)
        set->addObject(destination);
    return set;
}

void VYVEditingContextMergeUnsavedChanges(VYVEditingContext* context, NSMutableArray* result, VYVEntity* entity,
                                          NSPredicate* predicate) {
    Ref<NSSet> processedInserted = context->_processedInsertedObjects.get();
    Ref<NSSet> processedUpdated = context->_processedUpdatedObjects.get();
    NSSet* recentlyDeleted = context->_recentlyDeletedObjects;
    if (recentlyDeleted) {
        auto without = [recentlyDeleted](Ref<NSSet>& set) {
            if (set && set->intersectsSet(recentlyDeleted)) {
                Ref<NSMutableSet> kept = NSMutableSet::setWithSet(set);
                kept->minusSet(recentlyDeleted);
                set = Ref<NSSet>(kept);
            }
        };
        without(processedInserted);
        without(processedUpdated);
    }
    std::unordered_set<NSObject*> members;
    for (const id& object : *result)
        members.insert(object.get());
    if (processedInserted || processedUpdated || context->_processedDeletedObjects)
        applyChanges(result, members, processedInserted, processedUpdated, entity, predicate);
    if (context->hasUnprocessedChanges())
        applyChanges(result, members, context->_recentlyInsertedObjects, context->_recentlyUpdatedObjects, entity,
                     predicate);
}
