// Folding another device's transactions into the open database: the worker owns the store while
// the main thread spins its nested loop, and the keyboard holds the fold back until it hides.
// Built into the ThreadSanitizer program too.
#include <gtest/gtest.h>

#include "app/Classes/ProgressController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "model/TQMTask.h"
#include "sync/TestSupport/XMLTestContexts.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

class AppControllerIncorporationTest : public vorn_test::AppControllerFixture {
protected:
    void SetUp() override {
        launch();
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_TRUE(controller->dataStore());
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        ASSERT_TRUE(controller->shouldApplyAutomaticChanges());
    }
    // A transaction of another device after this one's tail, as a sync would have pulled it.
    void pullContext(const std::string& identifier, const std::string& name) {
        xml_test::writeTestTransaction(
            controller->dataStoreURL()->path()->UTF8String(),
            "20260105000000=" + std::string(controller->dataStore()->tailTransactionIdentifier()->UTF8String()) + "+" +
                identifier + ".zip",
            "<context id=\"" + identifier + "\"><name>" + name + "</name></context>");
    }
    bool hasContext(const std::string& name) {
        std::vector<std::string> names = xml_test::contextNames(controller->dataStore());
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(AppControllerIncorporationTest, TheKeyboardHoldsThePulledEditBackUntilItHidesThenTheWorkerFoldsItIn) {
    pullContext("kb9", "Garden");
    controller->setKeyboardVisible(true);
    EXPECT_FALSE(controller->incorporatePulledTransactionsIfReady()) << "nothing is folded in under the keyboard";
    EXPECT_TRUE(controller->incorporationPending());
    host.advance(0.2);
    EXPECT_FALSE(hasContext("Garden"));

    // The first pass of the nested loop, while the worker folds the edit in, pictures the bezel
    // with its fade-in ended.
    Ref<CGImage> during;
    NSRunLoop::currentRunLoop()->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] {
        if (!controller->incorporationInProgress())
            return;
        CALayer::tickAnimations(Clock::now() + 1);
        UIView* bezel = controller->progressController()->bezelView();
        during = CGImageCreateWithImageInRect(host.renderWindow().get(), bezel->convertRect_toView(bezel->bounds(), nullptr));
    });
    controller->keyboardDidHide(nullptr);
    EXPECT_FALSE(controller->incorporationPending()) << "folded in by the time the keyboard's hiding is handled";
    EXPECT_TRUE(hasContext("Garden"));
    ASSERT_TRUE(during) << "the main thread did not wait in its nested loop";
    vorn_host::GoldenResult bezel = vorn_host::compareWithGolden(
        during.get(), std::string(VORNIX_SOURCE_DIR) + "/app/goldens/incorporation-bezel.png",
        (std::filesystem::temp_directory_path() / "incorporation-bezel-diff.png").string());
    EXPECT_TRUE(bezel.matches) << bezel.message;

    // Asked directly, as the synchronizer does, the fold answers the graph it made.
    pullContext("kb10", "Shed");
    EXPECT_TRUE(controller->incorporatePulledTransactionsIfReady());
    EXPECT_TRUE(hasContext("Shed"));
}

// Quick entry opened from the bezel while the worker folds an edit in: the nested loop ends at
// once, so that the editor works; the fold finishes behind it, and an entry parked earlier reaches
// the inbox only once quick entry has closed, not under it.
TEST_F(AppControllerIncorporationTest, QuickEntryOpenedDuringTheFoldEndsTheNestedLoopAndTheFoldFinishesBehindIt) {
    vorn_test::clearQuickEntryParking();
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject_forKey(NSDictionary::dictionaryWithObject_forKey(NS("Fix the gate"), NS("name")).get(),
                               QuickEntryEditor::entryKey(0).get());
    defaults->setObject_forKey(NSNumber::numberWithInteger(1).get(), QuickEntryCountKey);
    auto inboxHasParkedEntry = [this] {
        Ref<NSArray> inbox = controller->inboxTasks();
        for (const id& task : *inbox)
            if (Ref<NSString> name = cast<NSString>(cast<TQMTask>(task.get())->name()); name && name->isEqualToString(NS("Fix the gate")))
                return true;
        return false;
    };
    pullContext("qe1", "Garage");
    bool openedDuringTheFold = false;
    NSRunLoop::currentRunLoop()->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] {
        openedDuringTheFold = controller->incorporationInProgress();
        if (openedDuringTheFold)
            controller->showQuickEntry();
    });
    (void)controller->incorporatePulledTransactionsIfReady();
    ASSERT_TRUE(openedDuringTheFold) << "the main thread did not wait in its nested loop";
    auto* quickEntry = cast<QuickEntryEditor>(ItemEditor::currentItemEditor());
    ASSERT_NE(quickEntry, nullptr) << "quick entry did not open";

    finishWorkers();
    ASSERT_TRUE(waitUntil([this] { return !controller->incorporationPending(); })) << "the fold did not finish";
    EXPECT_TRUE(hasContext("Garage"));
    EXPECT_FALSE(inboxHasParkedEntry()) << "parked entries moved while quick entry is open";
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 1);

    quickEntry->cancel(nullptr);
    ASSERT_TRUE(waitUntil([] { return !ItemEditor::currentItemEditor(); }));
    EXPECT_TRUE(inboxHasParkedEntry()) << "closing quick entry moves the parked entry into the inbox";
    EXPECT_EQ(vorn_test::parkedQuickEntryCount(), 0);
    vorn_test::clearQuickEntryParking();
}

}  // namespace
