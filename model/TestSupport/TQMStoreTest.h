/*
 * Opens a task-model store on a database in a temporary folder before a test and lets go of it
 * afterwards. The insert, task and project helpers put objects into the one editing context that
 * fetch reads and save writes, so openStore must have succeeded before they are called. keysOf
 * turns objects into sorted key strings, and the change recorder builds on it to make
 * announcements comparable as text. The query counter hooks into the SQLite connection itself and
 * has to be gone before that connection closes.
 */
#pragma once
// A test fixture with a store of the task model connected to a fresh database file, helpers that
// make valid objects of each entity, and recorders of what the caches announce and what the
// database is asked.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace tqm_test {

// The casts are unchecked, so the object must be a persistent one whose primary key is a string.
inline std::string keyOf(NSObject* object) {
    return static_cast<NSString*>(static_cast<VYVObject*>(object)->objectID()->primaryKey())->UTF8String();
}

using Keys = std::vector<std::string>;

// The primary keys of the objects, sorted.
template <class Collection>
Keys keysOf(Collection* objects) {
    Keys keys;
    if (objects)
        for (const id& object : *objects)
            keys.push_back(keyOf(object));
    // A set hands out its members in no fixed order; sorting lets a test compare the result with a
    // literal list. Duplicates stay, and a null collection gives an empty list.
    std::sort(keys.begin(), keys.end());
    return keys;
}

inline Ref<NSNumber> yes() { return NSNumber::numberWithBool(true); }
inline Ref<NSNumber> no() { return NSNumber::numberWithBool(false); }

// Each set-valued change of a key path that an object announces: its kind and the primary keys
// it carries ("+a b" for a union, "-a" for a removal, "=" for a plain change).
class ChangeRecorder : public NSObject {
public:
    void observe(NSObject* object, NSString* keyPath) {
        // Both options are needed: an insertion is described from the new value, a removal from
        // the old one.
        object->addObserver_forKeyPath_options_context(this, keyPath,
                                                       NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                                                       nullptr);
        _observed.push_back({object, keyPath});
    }
    void stop() {
        for (const auto& [object, keyPath] : _observed)
            object->removeObserver_forKeyPath(this, keyPath);
        // With the list empty, a second stop, such as the destructor's, removes nothing twice. The
        // recorded changes stay readable.
        _observed.clear();
    }
    ~ChangeRecorder() override { stop(); }

    void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary* change, void*) override {
        auto kind = static_cast<NSKeyValueChange>(cast<NSNumber>(change->objectForKey(NSKeyValueChangeKindKey))->intValue());
        auto describe = [&](const char* sign, NSString* key) {
            std::string text = sign;
            // The sign is one character, so the first key follows it directly and later ones get a
            // space: "+" becomes "+a", then "+a b". An empty or absent set leaves the bare sign.
            for (const std::string& objectKey : keysOf(cast<NSSet>(change->objectForKey(key))))
                text += (text.size() > 1 ? " " : "") + objectKey;
            return text;
        };
        if (kind == NSKeyValueChangeInsertion)
            changes.push_back(describe("+", NSKeyValueChangeNewKey));
        else if (kind == NSKeyValueChangeRemoval)
            changes.push_back(describe("-", NSKeyValueChangeOldKey));
        else
            changes.push_back("=");
    }

    std::vector<std::string> changes;

private:
    std::vector<std::pair<id, Ref<NSString>>> _observed;
};

// Counts the queries the database runs while it lives, and keeps the text of every statement.
class QueryCounter {
public:
    explicit QueryCounter(VYVDatabase* database) : _handle(database->_sqlite()) {
        // SQLite keeps one trace callback per connection, so a second counter on the same database
        // silences the first, and the end of either stops the tracing.
        sqlite3_trace_v2(_handle, SQLITE_TRACE_STMT, &QueryCounter::traced, this);
    }
    ~QueryCounter() { sqlite3_trace_v2(_handle, 0, nullptr, nullptr); }
    // The connection holds this object's address. A copy would receive no statements, yet its
    // destructor would switch the tracing off.
    QueryCounter(const QueryCounter&) = delete;
    QueryCounter& operator=(const QueryCounter&) = delete;

    int selects = 0;
    std::vector<std::string> statements;

private:
    static int traced(unsigned, void* context, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql)
            return 0;
        auto* counter = static_cast<QueryCounter*>(context);
        counter->statements.push_back(sql);
        // The match is case-sensitive and looks at the start only, so a query that opens with
        // "WITH" is kept in the statements but not counted.
        if (std::string_view(sql).starts_with("SELECT"))
            ++counter->selects;
        return 0;
    }
    sqlite3* _handle;
};

// googletest builds a new fixture object for each test, so tests share neither folder nor store. A
// subclass that overrides SetUp or TearDown has to call these versions too.
class TQMStoreTest : public ::testing::Test {
protected:
    void SetUp() override { openStore(); }
    void TearDown() override { closeStore(); }

    void openStore(Class* liveFetchClass = nullptr) {
        // The store keeps a plain pointer to its owner, so the owner is made first and held here.
        // To reopen within a test, call closeStore first; otherwise this line can free the owner
        // while the old store still points to it.
        owner = make<TQMTestDataStoreOwner>(folder.url("Document"));
        store = make<TQMTestDataStore>(owner.get(), liveFetchClass);
        // A failed assertion leaves only this function; a test that calls it directly runs on,
        // with context and caches not set.
        ASSERT_TRUE(store->isUsable());
        Ref<NSError> error;
        ASSERT_TRUE(store->connectToURL_error(folder.url("cache.db"), &error)) << error->description()->UTF8String();
        context = store->editingContext();
        caches = store->caches();
    }

    void closeStore() {
        // The owner and the folder stay, so the store never outlives its owner and a later
        // openStore connects to the same cache.db path.
        caches = nullptr;
        context = nullptr;
        store = nullptr;
    }

    VYVObject* insert(NSString* entityName, const char* key,
                      std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return insertTestObject(context, entityName, key, values);
    }

    // Objects that a save accepts: the attributes without a default that may not be null are
    // set, the given values after them.
    TQMTask* task(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return insertTestTask(context, key, values);
    }
    TQMContext* contextObject(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return cast<TQMContext>(insertNamedTestObject(context, TQMContextEntityName, key, values));
    }
    TQMFolder* folderObject(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return cast<TQMFolder>(insertNamedTestObject(context, TQMFolderEntityName, key, values));
    }
    // A project: its root task and its project info, which share the key.
    TQMProjectInfo* project(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* root = task(key);
        VYVObject* info = insert(TQMProjectInfoEntityName, key,
                                 {{TQMStatusKey, TQMStatusActive}, {TQMFolderEffectiveActiveKey, yes()}, {TQMTaskKey, root}});
        // The given values go to the project info alone, not to the root task, and come last so
        // that they can replace the defaults above.
        for (const auto& [name, value] : values)
            info->setValue_forKey(value, name);
        return cast<TQMProjectInfo>(info);
    }

    Ref<NSMutableArray> fetch(NSString* entityName, NSPredicate* predicate = nullptr) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(entityName));
        request->setPredicate(predicate);
        Ref<NSError> error;
        Ref<NSMutableArray> objects = context->executeFetchRequest_error(request, &error);
        // ASSERT_TRUE works only in functions that return void, so a failed fetch is reported here
        // and the caller still gets the null result.
        EXPECT_TRUE(objects) << (error ? error->description()->UTF8String() : "");
        return objects;
    }

    bool save(Ref<NSError>* error = nullptr) {
        // The fixed date, 1000 seconds after the reference date, keeps saved dates the same from
        // run to run.
        return context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(1000), error);
    }

    // Members are destroyed in reverse order: caches, context and store go before the owner, and
    // the folder with the database file goes last.
    vorn_test::TemporaryFolder folder;
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<TQMEditingContext> context;
    Ref<TQMDataStoreCaches> caches;
};

}  // namespace tqm_test
