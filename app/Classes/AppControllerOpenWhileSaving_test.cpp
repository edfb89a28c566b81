// The database opened on a worker while the main thread goes on with its events: quick entry
// saves an action meanwhile, and every pass of the main loop asks to save, which reads the lock's
// condition that the worker changes. Built into the ThreadSanitizer program too, where a read of
// the worker's state without the lock or its atomic condition is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/UIKit/UITextField.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

class AppControllerOpenWhileSavingTest : public vorn_test::AppControllerFixture {
protected:
    AppControllerOpenWhileSavingTest() { vorn_test::clearQuickEntryParking(); }
    ~AppControllerOpenWhileSavingTest() override { vorn_test::clearQuickEntryParking(); }

    long tasksNamed(const char* name) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(controller->dataStore()->model()->entityNamed(TQMTaskEntityName));
        Ref<NSMutableArray> found = controller->editingContext()->executeFetchRequest_error(request, nullptr);
        long count = 0;
        for (const id& task : *found)
            count += task->valueForKey(TQMNameKey)->description()->UTF8String() == name;
        return count;
    }
};

TEST_F(AppControllerOpenWhileSavingTest, WhatTheMainThreadSavesWhileAWorkerOpensTheDatabaseLandsInItOnce) {
    launch();
    if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
        firstRun->dismissModalViewControllerAnimated(false);
    controller->createLocalDataStore();

    controller->showQuickEntry();
    auto* quickEntry = cast<QuickEntryEditor>(ItemEditor::currentItemEditor());
    ASSERT_NE(quickEntry, nullptr) << "no database yet: quick entry";
    quickEntry->nameEditField()->setText(NS("Entered during the open"));
    quickEntry->save(nullptr);
    // The main loop turns while the worker opens; each pass asks to save, which must wait.
    while (controller->hasRunningWorkers()) {
        EXPECT_TRUE(controller->saveTransactionIfNeeded(nullptr)) << "a save put off is no failure";
        host.advance(0.01);
    }
    host.advance(1);
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    EXPECT_EQ(tasksNamed("Entered during the open"), 1) << "the parked entry is in, once";

    // After the open, an event's edit is one transaction.
    const std::string package = controller->dataStoreURL()->path()->UTF8String();
    const size_t before = xml_test::zipNames(package).size();
    TQMTask::createInboxInEditingContext(controller->editingContext())->setName(NS("After the open"));
    host.advance(0);
    EXPECT_EQ(xml_test::zipNames(package).size(), before + 1);
}

}  // namespace
