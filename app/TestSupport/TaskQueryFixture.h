#pragma once
// Tests of what the application delegate answers from an open store: an AppController as the
// shared application's delegate, handed a document store made as a new document in a folder of
// the test's own (the delegate's own open path is not run), and helpers that make valid objects
// of each entity in its editing context.
#include <gtest/gtest.h>

#include "app/Classes/AppController.h"
#include "app/TestSupport/AppFixture.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"

namespace vorn_test {

// The delegate with a store handed to it, as its open path would leave it.
class TestStoreAppController : public AppController {
public:
    void useDataStore(XMLDataStore* store) { _dataStore = store; }
};

class TaskQueryFixture : public AppFixture {
protected:
    TaskQueryFixture() {
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        window->setHidden(true);
        application->setDelegate(controller.get());
    }
    ~TaskQueryFixture() override {
        controller->useDataStore(nullptr);
        if (store)
            store->invalidate();
        application->setDelegate(nullptr);
    }

    void openStore() {
        store = newDocument("Test.vornx", owner);
        ASSERT_TRUE(store);
        context = store->editingContext();
        controller->useDataStore(store);
    }
    // A store of a new document of that name in the test's folder, or null after a failure.
    Ref<XMLDataStore> newDocument(const char* name, Ref<xml_test::XMLTestDataStoreOwner>& madeOwner) {
        madeOwner = make<xml_test::XMLTestDataStoreOwner>(folder.url(name));
        Ref<XMLDataStore> made = make<XMLDataStore>();
        if (!made->initWithOwner_liveFetchClass(madeOwner.get(), nullptr)) {
            ADD_FAILURE() << "cannot make the store of " << name;
            return nullptr;
        }
        Ref<NSError> error;
        if (!made->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
                folder.url(name), false, nullptr, &error)) {
            ADD_FAILURE() << error->description()->UTF8String();
            return nullptr;
        }
        return made;
    }

    // A save takes a date later than the store's last one, so the host's clock moves on first.
    void save() {
        host.clock().advance(0.001);
        Ref<NSError> error;
        ASSERT_TRUE(store->saveTransaction(&error)) << error->description()->UTF8String();
    }

    VYVObject* insert(NSString* entityName, const char* key, std::initializer_list<std::pair<NSString*, id>> values) {
        return tqm_test::insertTestObject(context, entityName, key, values);
    }
    TQMTask* task(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return tqm_test::insertTestTask(context, key, values);
    }
    TQMContext* contextObject(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return cast<TQMContext>(tqm_test::insertNamedTestObject(context, TQMContextEntityName, key, values));
    }
    TQMFolder* folderObject(const char* key, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return cast<TQMFolder>(tqm_test::insertNamedTestObject(context, TQMFolderEntityName, key, values));
    }
    // A project in the folder (null: the top level): its root task and its project info.
    TQMProjectInfo* project(const char* key, TQMFolder* in = nullptr,
                            std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* root = task(key);
        VYVObject* info = insert(TQMProjectInfoEntityName, key,
                                 {{TQMStatusKey, TQMStatusActive}, {TQMTaskKey, root}, {TQMFolderKey, in}});
        for (const auto& [name, value] : values)
            info->setValue_forKey(value, name);
        return cast<TQMProjectInfo>(info);
    }

    TemporaryFolder folder{"vornix-queries"};
    ScopedEnvironment environment;
    Ref<TestStoreAppController> controller = make<TestStoreAppController>();
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<TQMEditingContext> context;
};

}  // namespace vorn_test
