#pragma once
// An editing context on a fresh database of a small task model, for the tests of objects,
// changes, undo, saving and fetching, with helpers that insert objects, read keys back and
// record the context's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUndoManager.h"

namespace vorn_test {

// Folders hold folders and projects, tasks hold tasks and attachments and sit in a context, a
// context and a folder may name each other as defaults. Every delete rule appears: cascade
// (children, attachments), nullify (the rest) and deny (an attachment may go only with its task).
inline std::vector<EntitySpec> editingSpecs(const std::string& taskClass = "VYVObject") {
    auto optional = [](XMLAttributes pairs) {
        pairs.push_back({"optional", "true"});
        return pairs;
    };
    auto toOne = [&](const char* name, const char* entity, const char* inverse, const char* rule) {
        return optional({{"name", name}, {"entity", entity}, {"inverse", inverse}, {"delete", rule}});
    };
    auto toMany = [](const char* name, const char* entity, const char* inverse, const char* rule) {
        return XMLAttributes{{"name", name}, {"entity", entity}, {"inverse", inverse}, {"delete", rule}, {"many", "true"}};
    };
    return {
        {{{"name", "Folder"}, {"class", "VYVObject"}},
         {primaryKey(), optional({{"name", "name"}, {"type", "string"}}), {{"name", "rank"}, {"type", "int32"}, {"default", "0"}}},
         {toOne("parent", "Folder", "children", "nullify"), toMany("children", "Folder", "parent", "cascade"),
          toMany("projects", "Task", "folder", "nullify"), toOne("defaultContext", "Context", "defaultFolder", "nullify")}},
        {{{"name", "Task"}, {"class", taskClass}},
         {primaryKey(), optional({{"name", "name"}, {"type", "string"}}), optional({{"name", "added"}, {"type", "date"}}),
          {{"name", "flagged"}, {"type", "boolean"}, {"default", "false"}},
          {{"name", "rank"}, {"type", "int32"}, {"default", "0"}}, optional({{"name", "estimate"}, {"type", "float64"}}),
          optional({{"name", "note"}, {"type", "data"}})},
         {toOne("folder", "Folder", "projects", "nullify"), toOne("parent", "Task", "children", "nullify"),
          toMany("children", "Task", "parent", "cascade"), toOne("context", "Context", "tasks", "nullify"),
          toMany("attachments", "Attachment", "task", "cascade")}},
        {{{"name", "Context"}, {"class", "VYVObject"}},
         {primaryKey(), {{"name", "name"}, {"type", "string"}}},
         {toMany("tasks", "Task", "context", "nullify"), toOne("defaultFolder", "Folder", "defaultContext", "nullify")}},
        {{{"name", "Attachment"}, {"class", "VYVObject"}},
         {primaryKey(), optional({{"name", "name"}, {"type", "string"}})},
         {toOne("task", "Task", "attachments", "deny")}},
    };
}

inline std::string keyOf(NSObject* object) {
    return static_cast<NSString*>(static_cast<VYVObject*>(object)->objectID()->primaryKey())->UTF8String();
}

// The primary keys of the objects, sorted.
template <class Collection>
std::vector<std::string> keysOf(Collection* objects) {
    std::vector<std::string> keys;
    if (objects)
        for (const id& object : *objects)
            keys.push_back(keyOf(object));
    std::sort(keys.begin(), keys.end());
    return keys;
}

using Keys = std::vector<std::string>;

// The user information of each notification of one name from one context, as sorted keys.
class ChangeLog {
public:
    struct Entry {
        Keys inserted, updated, materiallyUpdated, deleted;
        bool hasInserted, hasUpdated, hasDeleted;
    };

    ChangeLog(VYVEditingContext* context, NSString* name) : _observer(make<NSObject>()) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            _observer,
            [this](NSNotification* notification) {
                NSDictionary* info = notification->userInfo();
                auto set = [info](NSString* key) { return info ? cast<NSSet>(info->objectForKey(key)) : nullptr; };
                entries.push_back(Entry{keysOf(set(VYVInsertedObjectsKey)), keysOf(set(VYVUpdatedObjectsKey)),
                                        keysOf(set(VYVMateriallyUpdatedObjectsKey)), keysOf(set(VYVDeletedObjectsKey)),
                                        set(VYVInsertedObjectsKey) != nullptr, set(VYVUpdatedObjectsKey) != nullptr,
                                        set(VYVDeletedObjectsKey) != nullptr});
            },
            name, context);
    }
    ~ChangeLog() { NSNotificationCenter::defaultCenter()->removeObserver(_observer); }

    std::vector<Entry> entries;

private:
    Ref<NSObject> _observer;
};

class VYVContextTest : public ::testing::Test {
protected:
    void SetUp() override { open(editingSpecs()); }
    void TearDown() override {
        for (const auto& other : _others)
            other->reset();
        if (context)
            context->reset();
    }

    void open(const std::vector<EntitySpec>& specs) {
        model = buildModel(specs);
        ASSERT_TRUE(model);
        database = make<VYVDatabase>(model);
        Ref<NSError> error;
        ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), &error)) << error->description()->UTF8String();
        context = make<VYVEditingContext>()->initWithDatabase(database);
    }

    // A second, independent connection to the same file, for reading back what was saved.
    Ref<VYVEditingContext> reopened() {
        Ref<VYVDatabase> other = make<VYVDatabase>(model);
        EXPECT_TRUE(other->connectToURL_error(folder.url("cache.db"), nullptr));
        _others.push_back(make<VYVEditingContext>()->initWithDatabase(other));
        return _others.back();
    }

    VYVEntity* entity(const char* name) { return model->entityNamed(NSString::stringWithUTF8String(name)); }

    // Borrowed from the context, which keeps what it inserts until it is reset.
    VYVObject* insert(const char* entityName, const char* key,
                      std::initializer_list<std::pair<const char*, id>> values = {}) {
        Ref<VYVObject> object = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            NSString::stringWithUTF8String(entityName), context, NSString::stringWithUTF8String(key));
        for (const auto& [name, value] : values)
            object->setValue_forKey(value, NSString::stringWithUTF8String(name));
        return context->objectRegisteredForID(object->objectID());
    }

    bool save(Ref<NSError>* error = nullptr) {
        return context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(1000), error);
    }

    Ref<NSMutableArray> fetch(VYVEditingContext* from, const char* entityName, NSPredicate* predicate = nullptr,
                              NSArray* sortDescriptors = nullptr) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(entity(entityName));
        request->setPredicate(predicate);
        request->setSortDescriptors(sortDescriptors);
        Ref<NSError> error;
        Ref<NSMutableArray> result = from->executeFetchRequest_error(request, &error);
        EXPECT_TRUE(result) << (error ? error->description()->UTF8String() : "");
        return result;
    }

    // The values of one column of the entity's table, ordered by primary key, read over the
    // context's own connection.
    std::vector<std::string> column(const char* entityName, const char* columnName) {
        return textColumn(database, NSString::stringWithFormat(NS("select %s from %s order by persistentIdentifier"),
                                                               columnName, entityName));
    }

    TemporaryFolder folder;
    std::vector<Ref<VYVEditingContext>> _others;
    Ref<VYVModel> model;
    Ref<VYVDatabase> database;
    Ref<VYVEditingContext> context;
};

}  // namespace vorn_test
