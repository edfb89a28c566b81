// What the lists hand to the document picker: a downloaded document, and a sample document chosen
// among the resources, ordered by display name. The application controller and its picker answer
// the operations sent to them by name, as the single-document controller does.
#include <gtest/gtest.h>

#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-library/iPad/Sync/TestSupport/SyncFixture.h"
#include "ui-library/iPad/Sync/YJIRestoreSampleDocumentListController.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"

// The picker's side: what it was handed.
class TestSyncPicker : public NSObject {
    VORN_DECLARE_CLASS(TestSyncPicker)
public:
    // Both methods only record the URL, so a test can wait for a list to fill and then look at
    // what arrived.
    void addDocumentFromURL(NSObject* url) { added.push_back(cast<NSURL>(url)); }
    void addSampleDocumentFromURL(NSObject* url) { samples.push_back(cast<NSURL>(url)); }
    std::vector<Ref<NSURL>> added;
    std::vector<Ref<NSURL>> samples;
};

// Adds the named operations that the sync screens look up with respondsToSelector. Without their
// registration below, the requests would quietly do nothing.
class TestSyncAppController : public TestFrameAppController {
    VORN_DECLARE_CLASS(TestSyncAppController)
public:
    id documentPicker() { return picker; }
    id sampleDocumentsDirectoryURL() { return samplesURL; }
    id sampleDocumentsDirectoryTitle() { return NS("Sample Documents"); }
    // "b" reads as "Alpha", "a" as "Beta": display order differs from file order.
    id localizedNameForSampleDocumentNamed(NSObject* name) {
        auto* text = cast<NSString>(name);
        if (text && text->isEqualToString(NS("b")))
            return NS("Alpha");
        if (text && text->isEqualToString(NS("a")))
            return NS("Beta");
        // Other names, such as "c", have no localized name.
        return nullptr;
    }
    // The picker exists from the start, while samplesURL stays null until a test sets it.
    Ref<TestSyncPicker> picker = make<TestSyncPicker>();
    Ref<NSURL> samplesURL;
};

VORN_DEFINE_CLASS(TestSyncPicker, NSObject)
VORN_DEFINE_CLASS(TestSyncAppController, TestFrameAppController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testSyncAppRegistered =
    registerMethod<&TestSyncPicker::addDocumentFromURL>(TestSyncPicker::classObject(), "addDocumentFromURL:") &&
    registerMethod<&TestSyncPicker::addSampleDocumentFromURL>(TestSyncPicker::classObject(), "addSampleDocumentFromURL:") &&
    registerMethod<&TestSyncAppController::documentPicker>(TestSyncAppController::classObject(), "documentPicker") &&
    registerMethod<&TestSyncAppController::sampleDocumentsDirectoryURL>(TestSyncAppController::classObject(),
                                                                        "sampleDocumentsDirectoryURL") &&
    registerMethod<&TestSyncAppController::sampleDocumentsDirectoryTitle>(TestSyncAppController::classObject(),
                                                                          "sampleDocumentsDirectoryTitle") &&
    registerMethod<&TestSyncAppController::localizedNameForSampleDocumentNamed>(
        TestSyncAppController::classObject(), "localizedNameForSampleDocumentNamed:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

// Puts syncApp in the place of the base fixture's appController for the length of one test.
class YJISyncHandOff_Integration : public SyncFixture {
protected:
    YJISyncHandOff_Integration() {
        // The delegate and the root view controller change together, so sheets are presented over
        // the same main view controller that shownScreen() looks at.
        application->setDelegate(syncApp.get());
        window->setRootViewController(syncApp->mainViewController.get());
    }
    ~YJISyncHandOff_Integration() override {
        // Runs before the member syncApp is released, so the window and the application are handed
        // back while it still exists. The connection is shared by the whole process and is closed
        // so that its address and session do not reach the next test.
        window->setRootViewController(appController->mainViewController.get());
        application->setDelegate(appController.get());
        YJIWebDAVConnection::sharedConnection()->close();
    }
    UIViewController* shownScreen() {
        // Gives a sheet that was just presented time to appear. The answer is null when no
        // navigation controller is presented.
        host.advance(1);
        auto* sheet = cast<UINavigationController>(syncApp->mainViewController->modalViewController());
        return sheet ? sheet->topViewController() : nullptr;
    }

    Ref<TestSyncAppController> syncApp = make<TestSyncAppController>();
};

TEST_F(YJISyncHandOff_Integration, AChosenRemoteDocumentIsDownloadedAndHandedToThePicker) {
    std::filesystem::path served = servedFolder("handoff");
    writeText(served / "Report.txt", "remote report");
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    connection->setAddress(davURL("/handoff/"));
    connection->setUsername(NS("anyone"));
    auto list = make<YJIWebDAVSyncListController>(1, false);
    YJIPresentSyncSheet(list);
    // files() stays null until the folder has been read, so a value marks the end of loading. The
    // host is advanced in small steps because the list starts loading only after it has appeared,
    // in a later pass of the run loop.
    ASSERT_TRUE(spinRunLoopUntil([&] { host.advance(0.1); return list->files() != nullptr; }, 20));
    // The folder holds one file, so row 0 is Report.txt.
    list->tableView_didSelectRowAtIndexPath(list->tableView(), indexPathForRow_inSection(0, 0));
    EXPECT_TRUE(list->isDownloading());
    // The picker is called at the end of the transfer, so waiting for its record covers the whole
    // download. The assertion also keeps front() from running on an empty vector.
    ASSERT_TRUE(spinRunLoopUntil([&] { host.advance(0.1); return !syncApp->picker->added.empty(); }, 20));
    Ref<NSURL> added = syncApp->picker->added.front();
    EXPECT_TRUE(added->isFileURL());
    EXPECT_EQ(readText(added->path()->UTF8String()), "remote report");
    // The list clears this flag before it calls the picker, so it is already false when the URL
    // arrives.
    EXPECT_FALSE(list->isDownloading());
    // Half a second later the sheet goes, and the connection with it.
    spinRunLoopUntil([&] { host.advance(0.1); return !syncApp->mainViewController->modalViewController(); }, 5);
    // The wait above may run out without a word; this check is what fails if the sheet is still
    // there.
    EXPECT_FALSE(syncApp->mainViewController->modalViewController());
    EXPECT_FALSE(connection->fileManager());
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(YJISyncHandOff_Integration, SampleDocumentsAreOrderedByDisplayNameAndTheChosenOneGoesToThePicker) {
    TemporaryFolder samples("sync-samples");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::ofstream(samples.path(name)) << name;
    // Has to be set before the list is opened, which reads the folder from the application
    // controller.
    syncApp->samplesURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(samples.root()));
    syncApp->restoreSampleDocuments(nullptr);
    auto* list = cast<YJIRestoreSampleDocumentListController>(shownScreen());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title()->UTF8String(), "Sample Documents");
    std::vector<std::string> names;
    for (NSUInteger index = 0; index < list->files()->count(); ++index)
        names.push_back(cast<TQSFileInfo>(list->files()->objectAtIndex(index))->name()->UTF8String());
    // b.txt reads as "Alpha", a.txt as "Beta" and c.txt has no localized name, so display order is
    // b, a, c. Sorting by file name would give a, b, c and fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
    // Row 0 is a different file in the two orders, so finding b.txt also shows that the choice is
    // looked up in the sorted list.
    list->tableView_didSelectRowAtIndexPath(list->tableView(), indexPathForRow_inSection(0, 0));
    ASSERT_EQ(syncApp->picker->samples.size(), 1u);
    EXPECT_EQ(lastPathComponent(syncApp->picker->samples.front()->path())->UTF8String(), "b.txt");
}

}  // namespace
}  // namespace vorn_test
