// Folding pulled transactions in: the worker owns the database while the main thread turns its
// loop in the tracking mode; a keyboard that is up postpones it, and the retry every 0.05 s
// folds them in once it is down; a roll forward that fails rebuilds the cache by reopening.
#include <filesystem>
#include <set>

#include "app/Classes/ProgressController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TQMEditingContext.h"
#include "object-database/VYVDatabase.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSFileManager.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

namespace fs = std::filesystem;

class AppControllerIncorporationTest : public vorn_test::AppControllerFixture {
protected:
    AppControllerIncorporationTest() {
        launch();
        controller->createLocalDataStore();
        finishWorkers();
    }

    fs::path package() { return controller->dataStoreURL()->path()->UTF8String(); }

    // Another device's save, as a sync leaves it in the package: a copy of the package gets an
    // inbox action, and its new transaction is put beside ours.
    void pullActionNamed(const char* name) {
        fs::path copy = fs::path(container.root()) / "other.vornx";
        fs::remove_all(copy);
        fs::copy(package(), copy, fs::copy_options::recursive);
        std::set<fs::path> before{fs::directory_iterator(copy), fs::directory_iterator()};
        Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(copy.string()), true);
        Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url);
        Ref<XMLDataStore> other = make<XMLDataStore>();
        ASSERT_TRUE(other->initWithOwner_liveFetchClass(owner.get(), nullptr));
        Ref<NSError> error;
        ASSERT_TRUE(other->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            url, false, owner.get(), NSMutableArray::array(), &error))
            << error;
        TQMTask::createInboxInEditingContext(other->editingContext())->setName(NSString::stringWithUTF8String(name));
        ASSERT_TRUE(other->saveTransaction(&error)) << error;
        other->documentClosed();
        int added = 0;
        for (const auto& entry : fs::directory_iterator(copy))
            if (!before.count(entry.path()) && entry.path().extension() == ".zip") {
                fs::copy_file(entry.path(), package() / entry.path().filename());
                ++added;
            }
        ASSERT_EQ(added, 1);
    }

    bool inboxHas(const char* name) {
        if (!controller->dataStore())
            return false;
        for (const id& task : *controller->inboxTasks()) {
            Ref<NSString> taskName = cast<NSString>(cast<TQMTask>(task.get())->name().get());
            if (taskName && taskName->isEqualToString(NSString::stringWithUTF8String(name)))
                return true;
        }
        return false;
    }
};

TEST_F(AppControllerIncorporationTest, PulledTransactionsWaitForTheKeyboardAndAreFoldedInOnAWorker) {
    pullActionNamed("Pulled while typing");
    controller->setKeyboardVisible(true);
    controller->incorporatePulledTransactionsWhenReady();
    EXPECT_TRUE(controller->incorporationPending());
    EXPECT_FALSE(controller->incorporationInProgress());
    host.advance(0.2);
    EXPECT_FALSE(inboxHas("Pulled while typing")) << "nothing is applied while the keyboard is up";

    // The keyboard goes without its notice: the retry, 0.05 s later, folds them in.
    controller->setKeyboardVisible(false);
    host.advance(0.05);
    EXPECT_FALSE(controller->incorporationPending());
    EXPECT_FALSE(controller->incorporationInProgress());
    EXPECT_TRUE(controller->graphAfterIncorporatingPulledTransactions());
    EXPECT_TRUE(inboxHas("Pulled while typing"));
    EXPECT_FALSE(controller->hasRunningWorkers());
    EXPECT_FALSE(AppController::sharedUndoManager()->canUndo()) << "undo does not reach across pulled changes";

    // The store is the main thread's again: an edit after it saves as usual.
    TQMTask::createInboxInEditingContext(controller->editingContext())->setName(NS("Typed after"));
    EXPECT_TRUE(controller->saveTransactionIfNeeded());
}

TEST_F(AppControllerIncorporationTest, AFailedRollForwardOutsideASyncReopensWithARebuiltCache) {
    pullActionNamed("Pulled across a failed roll forward");
    // A marker left by an earlier roll forward that did not finish: this one is refused.
    Ref<NSString> marker = controller->dataStore()->database()->connectedURL()->path()->stringByAppendingFormat(
        NS(".%@"), XMLDataStoreRollForwardMarkerExtension);
    ASSERT_TRUE(NSData::data()->writeToFile_options_error(marker, 0, nullptr));
    Ref<XMLTransactionGraph> graph = controller->incorporatePulledTransactionsIfReady();
    EXPECT_FALSE(graph);
    EXPECT_FALSE(controller->incorporationInProgress()) << "the nested loop ended";
    finishWorkers();
    ASSERT_TRUE(controller->dataStore()) << "the package was opened again";
    EXPECT_FALSE(controller->incorporationPending());
    EXPECT_TRUE(inboxHas("Pulled across a failed roll forward"));
}

}  // namespace
