// The conflict screen in a process of its own, for the checks that read what it shows and what a
// keep leaves (conflict_keep_check.py), and that kill the process at each file step of a keep.
// The store is opened over the documents folder of the container at HOME, the screen made for the
// document named NAME there and shown in a window of the headless host.
//
//   conflict_keep_helper list HOME NAME
//       prints one line a row: "<host label>|<date label>"
//   conflict_keep_helper keep HOME NAME ROW...
//       taps the rows in the order given, then Keep
//   conflict_keep_helper taps HOME NAME ROW...
//       the same, but ends the process at once where Keep would be pressed: the file steps it
//       took are those that come before the keep's
//
// Exits 0 once the screen has finished (or listed), 1 when it did not finish, 2 on wrong
// arguments or when the document has no screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentTypesBundle.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionTableViewCell.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"

namespace {

class EveryFileIsADocument : public TQSDocumentStoreDelegate {
public:
    Class* documentStore_fileItemClassForURL(TQSDocumentStore*, NSURL*) override {
        return TQSDocumentStoreFileItem::classObject();
    }
    Ref<NSString> documentStoreBaseNameForNewFiles(TQSDocumentStore*) override { return nullptr; }
    void createNewDocumentAtURL_completionHandler(NSURL*, CreationHandler handler) override { handler(false, nullptr); }
    bool documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore*, NSString*) override { return true; }
};

class Ending : public YJIDocumentConflictResolutionViewControllerDelegate {
public:
    void conflictResolutionCancelled(YJIDocumentConflictResolutionViewController*) override { ending = "cancelled"; }
    void conflictResolutionFinished(YJIDocumentConflictResolutionViewController*) override { ending = "finished"; }
    std::string ending;
};

// The application's controller, whose root view controller presents the screen.
class HelperAppController : public YJIAppController {
public:
    UIViewController* topViewController() override { return root.get(); }
    Ref<UIViewController> root = make<UIViewController>();
};

}  // namespace

int main(int argc, char** argv) {
    const std::string operation = argc > 1 ? argv[1] : "";
    if (argc < 4 || (operation != "list" && operation != "keep" && operation != "taps")) {
        std::fprintf(stderr, "usage: conflict_keep_helper list|keep|taps HOME NAME [ROW...]\n");
        return 2;
    }
    setenv("VORNIX_HOME", argv[2], 1);
    // The document is a package of the type "vpkg".
    document_store_test::useDocumentTypes();
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    ApplicationHostBridge bridge(application.get());
    HeadlessHost host(&bridge, 1000);
    Ref<HelperAppController> controller = make<HelperAppController>();
    application->setDelegate(controller.get());
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(controller->root.get());
    window->makeKeyAndVisible();

    EveryFileIsADocument storeDelegate;
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        TQSDocumentStore::userDocumentsDirectoryURL(), nullptr, &storeDelegate, [&] { scanned = true; });
    if (!vorn_test::spinRunLoopUntil([&] { return scanned; }, 60))
        return 1;
    TQSDocumentStoreFileItem* item = store->fileItemNamed(NSString::stringWithUTF8String(argv[3]).get());
    Ending ending;
    Ref<YJIDocumentConflictResolutionViewController> screen =
        item ? YJIDocumentConflictResolutionViewController::initWithDocumentStore_fileItem_delegate(store.get(), item, &ending)
             : nullptr;
    if (!screen) {
        std::fprintf(stderr, "no conflict screen for %s\n", argv[3]);
        return 2;
    }
    controller->root->presentModalViewController_animated(screen.get(), false);
    host.advance(0.5);
    UITableView* table = screen->tableView();
    int status = 0;
    if (operation == "list") {
        for (NSInteger row = 0; row < table->numberOfRowsInSection(0); ++row) {
            table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(row, 0).get(),
                                                                  UITableViewScrollPositionNone, false);
            auto* cell = static_cast<YJIDocumentConflictResolutionTableViewCell*>(
                table->cellForRowAtIndexPath(indexPathForRow_inSection(row, 0).get()));
            std::printf("%s|%s\n", cell->hostNameLabel()->text()->UTF8String().c_str(),
                        cell->modificationDateLabel()->text()->UTF8String().c_str());
        }
        screen->cancel_(nullptr);
    } else {
        for (int index = 4; index < argc; ++index) {
            table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(std::atoi(argv[index]), 0).get(),
                                                                  UITableViewScrollPositionNone, false);
            const CGRect rect = table->convertRect_toView(
                table->rectForRowAtIndexPath(indexPathForRow_inSection(std::atoi(argv[index]), 0).get()), nullptr);
            const std::string at = std::to_string(CGRectGetMidX(rect)) + " " + std::to_string(CGRectGetMidY(rect));
            Ref<NSError> error;
            if (!host.runScript_baseFolder_error(
                    NSString::stringWithUTF8String("touch 1 began " + at + "\nadvance 0.05\ntouch 1 ended " + at + "\nadvance 0.1").get(),
                    NS("/"), &error))
                return 2;
        }
        if (operation == "taps")
            std::_Exit(0);
        sendMessage<void>(screen.get(), "keep:", nullptr);
        if (!vorn_test::spinRunLoopUntil([&] { return !ending.ending.empty(); }, 60) || ending.ending != "finished")
            status = 1;
    }
    controller->root->dismissModalViewControllerAnimated(false);
    screen = nullptr;
    bool settled = false;
    store->scanItemsWithCompletionHandler([&] { settled = true; });
    vorn_test::spinRunLoopUntil([&] { return settled; }, 60);
    application->setDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
    return status;
}
