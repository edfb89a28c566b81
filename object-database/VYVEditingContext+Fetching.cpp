#include "object-database/VYVEditingContext+Fetching.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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
#include "platform/Foundation/ObjectBlock.h"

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
Ref<VYVObjectID> rowObjectID(VYVSQLStatement* statement, const VYVFetchContext& fetch, ObjectBlock& block,
                             Ref<NSError>* outError) {
    id key;
    if (!VYVColumnKeyOfType(statement, static_cast<int>(fetch.primaryKeyIndex), &key,
                            fetch.entity->primaryKeyAttribute()->type(), &block, outError))
        return nullptr;
    return block.make<VYVObjectID>(fetch.entity, VYVObjectID::OwnImmutableKey{std::move(key)});
}

// A fault's values from the current row; a fault that cannot be loaded stays a fault.
bool loadFault(sqlite3* sqlite, VYVSQLStatement* statement, VYVObject* object, const VYVFetchContext& fetch,
               ObjectBlock& block, Ref<NSError>* outError) {
    VYVObjectCreateEmptyValues(object);
    if (!VYVLoadRowIntoObject(sqlite, statement, object, fetch, &block, outError)) {
        object->_dropValues();
        return false;
    }
    object->_setIsFault(false);
    return true;
}

// Consecutive rows after the first share blocks of this size: one allocation for dozens of rows,
// which lie in memory in the order they are read, while a fetch of one row takes no more than its
// room. Blocks doubling from the first row's room measured slower.
constexpr size_t rowBlockCapacity = 16 * 1024;

struct FetchRows {
    VYVEditingContext* context;
    VYVFetchContext fetch;
    NSMutableArray* result;
    // Held by the result meanwhile.
    std::vector<VYVObject*> owingAwake;
    // Whether a row's object is first looked for by the text of its key, which saves making an
    // identity where the context holds the object already.
    bool lookUpByKeyText;
    // Whether objects of the entity are inserted or deleted, which the rows then skip.
    bool entityHasInsertedOrDeleted;
    // Whether the registry was empty: every row's object is then new, and is registered with the
    // others once the rows are read, in one index sized for all of them rather than grown row by
    // row.
    bool registersAtEnd;
    std::vector<Ref<VYVObject>> unregistered;
    // The rows' objects, identities and values, row after row.
    ObjectBlock blocks{std::min(fetch.rowRoom, rowBlockCapacity), rowBlockCapacity};
};

bool anyHoldsEntity(std::initializer_list<NSSet*> sets, VYVEntity* entity) {
    for (NSSet* set : sets)
        if (set)
            for (const id& member : *set)
                if (static_cast<VYVObject*>(member.get())->entity() == entity)
                    return true;
    return false;
}

// The text of a row's key when it is ASCII, with the hash its string would answer.
std::optional<std::pair<std::string_view, uint32_t>> asciiKeyOfRow(VYVSQLStatement* statement, int column) {
    sqlite3_value* value = sqlite3_column_value(statement->_statement(), column);
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    std::string_view key(text, static_cast<size_t>(sqlite3_value_bytes(value)));
    std::optional<uint32_t> hash = NSString::hashOfASCII(key);
    if (!hash)
        return std::nullopt;
    return std::pair{key, *hash};
}

VYVObject* registeredObjectOfRow(VYVSQLStatement* statement, const FetchRows& rows) {
    auto key = asciiKeyOfRow(statement, static_cast<int>(rows.fetch.primaryKeyIndex));
    return key ? rows.context->_registeredObjects().objectForASCIIKey(rows.fetch.entity, key->first, key->second)
               : nullptr;
}

// An inserted object is not stored yet: the row is that of an object it replaces, and the merge
// of unsaved changes answers the inserted one when it matches.
bool skipsRowOf(const FetchRows& rows, VYVObject* registered) {
    return rows.entityHasInsertedOrDeleted && (rows.context->isDeleted(registered) || rows.context->isInserted(registered));
}

// The new object of the current row, which registerRowObjects registers. It lies in the fetch's
// block before its identity and values.
bool unregisteredObjectOfRow(sqlite3* sqlite, VYVSQLStatement* statement, FetchRows& rows, VYVObject** outObject,
                             Ref<NSError>* outError) {
    Ref<VYVObject> object = rows.fetch.entity->_newInstance(&rows.blocks);
    Ref<VYVObjectID> objectID = rowObjectID(statement, rows.fetch, rows.blocks, outError);
    if (!objectID)
        return false;
    object->_initLoadedTakingObjectID(rows.context, std::move(objectID));
    if (!VYVLoadRowIntoObject(sqlite, statement, object, rows.fetch, &rows.blocks, outError))
        return false;
    rows.owingAwake.push_back(object);
    *outObject = object;
    rows.unregistered.push_back(std::move(object));
    return true;
}

// A later row of a key already read, which a table without its key constraint can hold, answers
// the first row's object, as a registered object answers a row.
void answerFirstOfEqualRows(FetchRows& rows, VYVObject* later, VYVObject* first) {
    rows.result->replaceObjectAtIndex_withObject(rows.result->indexOfObjectIdenticalTo(later), first);
    std::erase(rows.owingAwake, later);
}

void registerRowObjects(FetchRows& rows) {
    rows.context->_registerObjectsInOrder(
        rows.unregistered, [&rows](VYVObject* later, VYVObject* first) { answerFirstOfEqualRows(rows, later, first); });
    rows.unregistered.clear();
}

// The object that the current row stands for, loaded and registered (or to be registered, see
// FetchRows::registersAtEnd); null for a row that the fetch skips.
bool objectOfRow(sqlite3* sqlite, VYVSQLStatement* statement, FetchRows& rows, VYVObject** outObject,
                 Ref<NSError>* outError) {
    *outObject = nullptr;
    VYVObject* object = rows.lookUpByKeyText ? registeredObjectOfRow(statement, rows) : nullptr;
    bool made = false;
    // The row's object, identity and values lie together.
    rows.blocks.reserve(rows.fetch.rowRoom);
    if (!object) {
        if (rows.registersAtEnd)
            return unregisteredObjectOfRow(sqlite, statement, rows, outObject, outError);
        Ref<VYVObjectID> objectID = rowObjectID(statement, rows.fetch, rows.blocks, outError);
        if (!objectID)
            return false;
        // Such a row's object is almost always new: made before the registry is asked, it leaves
        // time for the registry's slot to arrive in the cache, and is dropped should the registry
        // hold the object after all.
        rows.context->_registeredObjects().prefetchIndexForID(objectID);
        Ref<VYVObject> created = rows.fetch.entity->_newInstance(&rows.blocks);
        created->_initLoadedTakingObjectID(rows.context, std::move(objectID));
        std::tie(object, made) =
            rows.context->_registeredObjectOrInsert(created->objectID(), [&] { return std::move(created); });
    }
    if (made) {
        if (!VYVLoadRowIntoObject(sqlite, statement, object, rows.fetch, &rows.blocks, outError)) {
            rows.context->_unregisterObject(object);
            return false;
        }
    } else {
        if (skipsRowOf(rows, object))
            return true;
        // A loaded object keeps its values: what is changed in memory wins over the row.
        if (!object->isFault()) {
            *outObject = object;
            return true;
        }
        if (!loadFault(sqlite, statement, object, rows.fetch, rows.blocks, outError))
            return false;
    }
    rows.owingAwake.push_back(object);
    *outObject = object;
    return true;
}

bool fetchRow(sqlite3* sqlite, VYVSQLStatement* statement, void* info, Ref<NSError>* outError) {
    auto& rows = *static_cast<FetchRows*>(info);
    VYVObject* object;
    if (!objectOfRow(sqlite, statement, rows, &object, outError))
        return false;
    if (object)
        rows.result->addObject(object);
    return true;
}

// Steps the statement, which is invalidated afterwards whatever happens.
bool stepOnce(VYVDatabase* database, VYVSQLStatement* statement, VYVRowFunction row, void* info,
              Ref<NSError>* outError) {
    bool stepped;
    try {
        stepped = VYVStepStatement(database->_sqlite(), statement, row, info, outError);
    } catch (...) {
        statement->invalidate();
        throw;
    }
    statement->invalidate();
    return stepped;
}

// Reads every row whole; the objects of the rows read are registered whatever happens.
bool readRows(VYVDatabase* database, VYVSQLStatement* statement, FetchRows& rows, Ref<NSError>* outError) {
    bool read;
    try {
        read = stepOnce(database, statement, fetchRow, &rows, outError);
    } catch (...) {
        registerRowObjects(rows);
        throw;
    }
    registerRowObjects(rows);
    return read;
}

// A context that holds many objects mostly fetches objects it has loaded already. Then the rows'
// keys are read first, without their other columns, and only the rows of objects not loaded are
// read whole, one by one by key. Past a few such rows the fetch reads every row whole instead.
constexpr NSUInteger keysFirstRegisteredCount = 256;

struct KeyRows {
    explicit KeyRows(FetchRows& rows) : rows(rows) {}

    FetchRows& rows;
    // In row order; null where the row is read whole afterwards.
    std::vector<VYVObject*> objects;
    std::vector<std::string> unloadedKeys;
    std::vector<size_t> unloadedPositions;
    bool gaveUp = false;
    // The keys of the rows not looked up yet: their texts one after the other, and each one's end
    // and hash.
    std::string batchText;
    std::vector<std::pair<size_t, uint32_t>> batchKeys;
    std::vector<VYVObject*> batchObjects;
};

// The rows' keys are looked up a batch at a time, asking the cache for what each look-up reads a
// few keys ahead: one by one, each look-up waited for its index slot, its entry and its object in
// turn.
constexpr size_t keyBatchSize = 64;

bool lookUpKeyBatch(KeyRows& keys) {
    FetchRows& rows = keys.rows;
    const VYVObjectRegistry& registry = rows.context->_registeredObjects();
    VYVEntity* entity = rows.fetch.entity;
    const auto& batch = keys.batchKeys;
    constexpr size_t indexAhead = 16;
    constexpr size_t entryAhead = 8;
    for (size_t index = 0; index < std::min(indexAhead, batch.size()); ++index)
        registry.prefetchIndexForASCIIKey(entity, batch[index].second);
    keys.batchObjects.clear();
    size_t start = 0;
    for (size_t index = 0; index < batch.size(); ++index) {
        if (index + indexAhead < batch.size())
            registry.prefetchIndexForASCIIKey(entity, batch[index + indexAhead].second);
        if (index + entryAhead < batch.size())
            registry.prefetchEntryForASCIIKey(entity, batch[index + entryAhead].second);
        std::string_view key(keys.batchText.data() + start, batch[index].first - start);
        start = batch[index].first;
        VYVObject* object = registry.objectForASCIIKey(entity, key, batch[index].second);
        if (object)
            __builtin_prefetch(object);
        keys.batchObjects.push_back(object);
    }
    start = 0;
    for (size_t index = 0; index < batch.size(); ++index) {
        std::string_view key(keys.batchText.data() + start, batch[index].first - start);
        start = batch[index].first;
        VYVObject* object = keys.batchObjects[index];
        if (object && skipsRowOf(rows, object))
            continue;
        if (object && !object->isFault()) {
            keys.objects.push_back(object);
            continue;
        }
        if (keys.unloadedKeys.size() >= 16 + keys.objects.size() / 8) {
            keys.gaveUp = true;
            return false;
        }
        keys.unloadedPositions.push_back(keys.objects.size());
        keys.objects.push_back(nullptr);
        keys.unloadedKeys.emplace_back(key);
    }
    keys.batchText.clear();
    keys.batchKeys.clear();
    return true;
}

bool keyRow(sqlite3*, VYVSQLStatement* statement, void* info, Ref<NSError>*) {
    auto& keys = *static_cast<KeyRows*>(info);
    auto key = asciiKeyOfRow(statement, 0);
    if (!key) {
        keys.gaveUp = true;
        return false;
    }
    keys.batchText.append(key->first);
    keys.batchKeys.emplace_back(keys.batchText.size(), key->second);
    return keys.batchKeys.size() < keyBatchSize || lookUpKeyBatch(keys);
}

bool readUnloadedRows(KeyRows& keys, Ref<NSError>* outError) {
    VYVDatabase* database = keys.rows.context->database();
    Ref<VYVSQLStatement> statement = _queryByPrimaryKeyStatement_database(keys.rows.fetch.entity, outError, database);
    if (!statement)
        return false;
    struct OneRow {
        FetchRows& rows;
        VYVObject* object = nullptr;
    };
    auto row = [](sqlite3* sqlite, VYVSQLStatement* statement, void* info, Ref<NSError>* outError) {
        auto& one = *static_cast<OneRow*>(info);
        return objectOfRow(sqlite, statement, one.rows, &one.object, outError);
    };
    for (size_t index = 0; index < keys.unloadedKeys.size(); ++index) {
        OneRow one{keys.rows};
        if (!VYVBindConstantToSlot(statement, database->_sqlite(), NSString::stringWithUTF8String(keys.unloadedKeys[index]),
                                   1, outError) ||
            !VYVStepStatement(database->_sqlite(), statement, row, &one, outError))
            return false;
        // A row gone since its key was read is left out.
        keys.objects[keys.unloadedPositions[index]] = one.object;
    }
    return true;
}

// False on an error; *outFetched false when the fetch gave up, having changed nothing.
bool fetchKeysFirst(FetchRows& rows, NSPredicate* predicate, bool* outFetched, Ref<NSError>* outError) {
    *outFetched = false;
    VYVDatabase* database = rows.context->database();
    // With one more column, which no index holds together with the key, SQLite plans the query
    // as it plans the whole rows' one and answers the rows in the same order: the key alone it
    // could read from the key's index, in the order of the keys.
    NSArray* columns = rows.fetch.properties;
    Ref<NSArray> keyAndOne = NSArray::arrayWithObjects(
        {columns->objectAtIndex(rows.fetch.primaryKeyIndex), columns->objectAtIndex(rows.fetch.primaryKeyIndex == 0 ? 1 : 0)});
    Ref<VYVSQLStatement> statement = make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
        keyAndOne, rows.fetch.entity, database, predicate, outError);
    if (!statement)
        return false;
    KeyRows keys{rows};
    if (!stepOnce(database, statement, keyRow, &keys, outError) || !lookUpKeyBatch(keys))
        return keys.gaveUp;
    if (!readUnloadedRows(keys, outError))
        return false;
    for (VYVObject* object : keys.objects)
        if (object)
            rows.result->addObject(object);
    *outFetched = true;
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

bool VYVLoadRowIntoObject(sqlite3*, VYVSQLStatement* statement, VYVObject* object, const VYVFetchContext& fetch,
                          ObjectBlock* block, Ref<NSError>* outError) {
    bool wasDisabled = object->_isChangeProcessingDisabled();
    object->_setChangeProcessingDisabled(true);
    struct Restore {
        VYVObject* object;
        bool wasDisabled;
        ~Restore() { object->_setChangeProcessingDisabled(wasDisabled); }
    } restore{object, wasDisabled};
    return VYVColumnValuesIntoSlots(statement, fetch.columns, object->_valueSlots(), block, outError);
}

VYVFetchContext::VYVFetchContext(VYVEntity* entity)
    : entity(entity),
      properties(entity->_schemaProperties()),
      primaryKeyIndex(properties->indexOfObjectIdenticalTo(entity->primaryKeyAttribute())),
      rowRoom(ObjectBlock::roomFor(sizeof(VYVObjectID)) + VYVColumnValueRoom(entity->primaryKeyAttribute()->type())) {
    for (NSUInteger index = properties->count(); index-- > 0;) {
        if (index == primaryKeyIndex)
            continue;
        auto* property = static_cast<VYVProperty*>(properties->objectAtIndex(index));
        columns.push_back(VYVColumnSlot{static_cast<int>(index), columnType(property), property->snapshotIndex()});
        rowRoom += VYVColumnValueRoom(columns.back().type);
    }
    rowRoom = std::min(rowRoom, ObjectBlock::maximumCapacity);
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
        FetchRows rows{this, VYVFetchContext(entity), result, {}, _registeredObjectByID.count() > 0,
                       anyHoldsEntity({_processedInsertedObjects, _recentlyInsertedObjects, _processedDeletedObjects,
                                       _recentlyDeletedObjects},
                                      entity),
                       _registeredObjectByID.count() == 0,
                       {}};
        bool fetched = false;
        if (_registeredObjectByID.count() >= keysFirstRegisteredCount && rows.fetch.properties->count() > 1 &&
            !fetchKeysFirst(rows, predicate, &fetched, outError))
            return nullptr;
        if (!fetched) {
            Ref<VYVSQLStatement> statement =
                make<VYVSQLStatement>()->initSelectProperties_fromEntity_database_predicate_error(
                    rows.fetch.properties, entity, _database, predicate, outError);
            if (!statement || !readRows(_database, statement, rows, outError))
                return nullptr;
        }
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
        ObjectBlock values(fill.fetch.rowRoom);
        Ref<VYVObjectID> objectID = rowObjectID(row, fill.fetch, values, outError);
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
        return loadFault(sqlite, row, registered, fill.fetch, values, outError);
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
    // Only inserted and updated objects of the entity correct the result; deleted ones never
    // entered it.
    if (!anyHoldsEntity({context->_processedInsertedObjects, context->_processedUpdatedObjects,
                         context->_recentlyInsertedObjects, context->_recentlyUpdatedObjects},
                        entity))
        return;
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
