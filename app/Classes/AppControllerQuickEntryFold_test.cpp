// Quick entry during an incorporation: once quick entry has ended the nested loop, the worker
// still folds into the model while the main thread turns its loop, and nothing on the main thread
// may read the model until the worker has finished. Built into the ThreadSanitizer program too.
#include <gtest/gtest.h>

#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/TestSupport/IncorporationFixture.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSRunLoop.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

using AppControllerQuickEntryFoldTest = vorn_test::IncorporationFixture;

// Quick entry opened from the bezel while the worker folds an edit in: the nested loop ends at
// once, so that the editor works; the fold finishes behind it, and an entry parked earlier reaches
// the inbox only once quick entry has closed, not under it.
TEST_F(AppControllerQuickEntryFoldTest, QuickEntryOpenedDuringTheFoldEndsTheNestedLoopAndTheFoldFinishesBehindIt) {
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
