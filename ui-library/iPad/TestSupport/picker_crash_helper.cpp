// One command of the document picker in a process of its own, for the crash check that kills it
// at each of its file steps (picker_crash_check.py builds the tree and judges what a kill
// leaves):
//
//   picker_crash_helper duplicate|replace ROOT
//
// The picker shows a store over ROOT/Documents, which holds Notes.txt. "duplicate" duplicates
// Notes.txt; "replace" adds ROOT/Incoming/Notes.txt in its place, as the Replace answer to the
// replace question does. ROOT/home is the application's container. Exits 0 once the command has
// ended and the picker accepts touches again, 1 when it did not end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/EveryFileDelegate.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/YJIDocumentPicker.h"

namespace {

Ref<NSURL> fileURL(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); }

int run(const std::string& command, const std::string& root, UIApplication* application) {
    document_store_test::EveryFileDelegate delegate;
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        fileURL(root + "/Documents").get(), NSArray::array().get(), &delegate, [&] { scanned = true; });
    if (!vorn_test::spinRunLoopUntil([&] { return scanned; }, 120))
        return 1;
    auto picker = make<YJIDocumentPicker>();
    picker->setDocumentStore(store.get());
    TQSDocumentStoreFileItem* notes = store->fileItemWithURL(fileURL(root + "/Documents/Notes.txt").get());
    if (!notes)
        return 1;
    if (command == "duplicate")
        picker->_duplicateFileItemsWithoutConfirmation(NSArray::arrayWithObject(notes).get());
    else if (command == "replace")
        picker->replaceDocumentAlert_didDismissWithButtonIndex_documentURL(nullptr, YJIReplaceDocumentAlertDelegate::Replace,
                                                                           fileURL(root + "/Incoming/Notes.txt").get());
    else
        return 2;
    if (!application->isIgnoringInteractionEvents())
        return 1;
    if (!vorn_test::spinRunLoopUntil([&] { return !application->isIgnoringInteractionEvents(); }, 120))
        return 1;
    bool settled = false;
    store->scanItemsWithCompletionHandler([&] { settled = true; });
    vorn_test::spinRunLoopUntil([&] { return settled; }, 120);
    picker->setDocumentStore(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picker_crash_helper duplicate|replace ROOT\n");
        return 2;
    }
    const std::string root = argv[2];
    setenv("VORNIX_HOME", (root + "/home").c_str(), 1);
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    int status = run(argv[1], root, application.get());
    UIApplication::setSharedApplication(nullptr);
    return status;
}
