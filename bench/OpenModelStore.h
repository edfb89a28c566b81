#pragma once
// A model store opened on a database file with every folder, context, project and task fetched,
// so that all stay registered while a benchmark runs, and the insert the model benchmarks
// fill their libraries with. The model benchmarks share both.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Foundation.h"

namespace vorn_bench {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::abort();
}

// Inserts an object of the entity with the given values.
inline VYVObject* insert(TQMEditingContext* context, NSString* entity, NSString* primaryKey,
                         std::initializer_list<std::pair<NSString*, id>> values) {
    Ref<VYVObject> inserted =
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(entity, context, primaryKey);
    // The context keeps what it inserts, so the borrowed pointer outlives this call.
    VYVObject* object = inserted;
    for (const auto& [name, value] : values)
        object->setValue_forKey(value, name);
    return object;
}

struct OpenModelStore {
    explicit OpenModelStore(const std::string& path)
        : owner(make<TQMTestDataStoreOwner>(nullptr)), store(make<TQMTestDataStore>(owner.get())) {
        if (!store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path)), nullptr))
            fail("cannot open the database");
        context = store->editingContext();
        context->setUndoManager(nullptr);
        for (NSString* entity : {TQMFolderEntityName, TQMContextEntityName, TQMProjectInfoEntityName, TQMTaskEntityName}) {
            Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
            request->setEntity(store->model()->entityNamed(entity));
            Ref<NSMutableArray> objects = context->executeFetchRequest_error(request, nullptr);
            if (!objects)
                fail("cannot fetch");
            for (const id& object : *objects)
                registered.push_back(object);
        }
    }
    ~OpenModelStore() {
        registered.clear();
        context->reset();
    }

    Ref<VYVObject> object(NSString* entity, NSString* primaryKey) {
        return cast<VYVObject>(context->fetchObjectWithPrimaryKey_entityName_error(primaryKey, entity, nullptr));
    }

    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<TQMEditingContext> context;
    std::vector<id> registered;
};

}  // namespace vorn_bench
