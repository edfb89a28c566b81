// One document operation in a process of its own, for the crash check that kills it at each of
// its file steps (document_crash_check.py): the text document at PATH is opened, its text
// replaced by NEW TEXT, and then saved over its file, autosaved, or closed (which writes its
// previews into the caches of the container at HOME).
//
//   document_crash_helper save|autosave|close PATH NEW-TEXT HOME
//
// Exits 0 once the operation and every preview write it queued have finished, 1 when it failed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/TestSupport/PlainTextContents.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/TestSupport/PreviewWriting.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

namespace {

// Draws previews that depend on the orientation alone, not on the text, so runs with different
// texts draw the same pictures.
class CrashTextDocumentClass : public YJIDocumentClass {
public:
    Ref<NSString> placeholderPreviewImageNameForFileURL_landscape(NSURL*, bool) override { return nullptr; }
    void writePreviewsForDocument_withCompletionHandler(YJIDocument* document, std::function<void()> handler) override {
        vorn_test::cachePreviews(document, [](bool landscape) {
            return vorn_test::drawnPreview(landscape, 2, [landscape](CGContext* context, CGSize) {
                const CGSize size = YJIDocumentPreview::maximumPreviewSizeForLandscape(landscape);
                CGContextSetRGBFillColor(context, 0.2, 0.5, 0.8, 1);
                CGContextFillRect(context, CGRectMake(10, 10, size.width, size.height));
            });
        });
        // Called before the method returns, so the caller has its answer without a turn of the
        // main loop.
        handler();
    }
};

class CrashTextDocument : public YJIDocument {
public:
    using YJIDocument::YJIDocument;
    YJIDocumentClass* documentClass() override {
        // Made on the first call and kept until the process ends, so the plain pointer handed out
        // stays valid.
        static Ref<CrashTextDocumentClass> shared = make<CrashTextDocumentClass>();
        return shared.get();
    }
    Ref<UIViewController> makeViewController() override { return make<UIViewController>(); }
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override {
        return vorn_test::plainTextContents(text);
    }
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        vorn_test::readPlainTextContents(contents, text);
        return true;
    }
    std::string text;
};

// Returns false both when the operation reports failure and when no answer comes within the limit
// of 60. The outcome is read only after the wait has succeeded, so an empty one is not
// dereferenced.
bool finishes(const std::function<void(UIDocument::CompletionHandler)>& operation) {
    std::optional<bool> outcome;
    operation([&](bool success) { outcome = success; });
    return vorn_test::spinRunLoopUntil([&] { return outcome.has_value(); }, 60) && *outcome;
}

}  // namespace

// Opens the document, changes it, runs the named operation, closes what is still open and waits
// for the previews before taking things down. Wrong arguments exit with 2, but an unknown
// operation is noticed only after the document has been opened and its text changed in memory.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: document_crash_helper save|autosave|close PATH NEW-TEXT HOME\n");
        return 2;
    }
    const std::string operation = argv[1];
    // Set before the application and the document exist, so that they already find the container
    // at HOME; the 1 replaces a value inherited from the parent process.
    setenv("VORNIX_HOME", argv[4], 1);
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());

    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(argv[2]).get());
    Ref<NSDictionary> attributes = NSFileManager::defaultManager()->attributesOfItemAtPath_error(url->path(), nullptr);
    auto item = make<TQSDocumentStoreFileItem>();
    // A missing file has no attributes, and the check stops there before the modification date is
    // read from them. The item is given no store, just the URL and date.
    if (!attributes || !item->initWithDocumentStore_fileURL_date(nullptr, url.get(),
                                                                  cast<NSDate>(attributes->objectForKey(NSFileModificationDate))))
        return 1;
    auto document = make<CrashTextDocument>(item.get(), nullptr);
    if (!finishes([&](auto done) { document->openWithCompletionHandler(done); }))
        return 1;
    document->text = argv[3];
    // The text was assigned directly, without the undo manager, so the document has to be told of
    // the change; otherwise autosaving or closing would find nothing to save.
    document->updateChangeCount(UIDocumentChangeDone);
    bool done;
    if (operation == "save")
        done = finishes([&](auto handler) {
            document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForOverwriting, handler);
        });
    else if (operation == "autosave")
        done = finishes([&](auto handler) { document->autosaveWithCompletionHandler(handler); });
    else if (operation == "close")
        done = finishes([&](auto handler) { document->closeWithCompletionHandler(handler); });
    else
        return 2;
    // After a save or autosave the document is still open, and closing it is what writes the
    // previews. After "close" the state bit is normally set and this is skipped. The result is not
    // kept, so the exit status speaks for the named operation alone.
    if (!(document->documentState() & UIDocumentStateClosed))
        finishes([&](auto handler) { document->closeWithCompletionHandler(handler); });
    bool written = false;
    // Asked for after the close, so that the wait also covers the preview writes which the close
    // queued.
    YJIDocumentPreview::afterAsynchronousPreviewOperation([&] { written = true; });
    if (!vorn_test::spinRunLoopUntil([&] { return written; }, 60))
        return 1;
    item->_invalidate();
    UIApplication::setSharedApplication(nullptr);
    // A failed operation still goes through the closing and waiting above before it is reported as
    // 1.
    return done ? 0 : 1;
}
