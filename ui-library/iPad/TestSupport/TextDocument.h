/*
 * Gives tests a text document whose view controller, class object and application controller write
 * down the calls they get, so a test can drive a document and then compare lists and counters.
 * Documents take their class object from one shared instance, which also makes documents on a file
 * item or a new URL and draws previews from their text. Flags and counts set on that instance last
 * for the whole process, so a test has to put them back. DocumentFixture makes the controller the
 * application's delegate for as long as a test runs.
 */
#pragma once
// A document kind for tests of the frame's documents: a UTF-8 text file whose previews are solid
// pictures of the largest preview size, shaded from the text's length; with the application
// controller that answers what a document sends the single-document controller by name.
#include <string>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/TestSupport/PlainTextContents.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "ui-library/iPad/TestSupport/PreviewWriting.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

class TestTextViewController : public UIViewController, public YJIDocumentViewController {
    VORN_DECLARE_CLASS(TestTextViewController)
public:
    void setDocument(YJIDocument* document) override { this->document = document; }
    void documentDidOpenUndoGroup() override { calls.push_back("didOpen"); }
    void documentWillCloseUndoGroup() override { calls.push_back("willClose"); }
    // A field still being typed in commits its edit as the document saves.
    void documentWillSave() override {
        // Recorded before the pending edit runs, so notices caused by that edit come after
        // "willSave" in calls.
        calls.push_back("willSave");
        if (pendingEdit) {
            pendingEdit();
            pendingEdit = nullptr;
        }
    }
    // A plain pointer, so the view controller does not keep its document alive.
    YJIDocument* document = nullptr;
    std::vector<std::string> calls;
    std::function<void()> pendingEdit;
};

class TestTextDocument : public YJIDocument {
    VORN_DECLARE_CLASS(TestTextDocument)
public:
    using YJIDocument::YJIDocument;
    YJIDocumentClass* documentClass() override;
    Ref<UIViewController> makeViewController() override { return make<TestTextViewController>(); }
    TestTextViewController* textViewController() { return cast<TestTextViewController>(viewController().get()); }

    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>* outError) override {
        // The error is written straight through outError, so a caller must pass a place for it
        // while refuseContents is set.
        if (refuseContents) {
            *outError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileWriteUnknownError, nullptr);
            return nullptr;
        }
        return vorn_test::plainTextContents(text);
    }
    // Reports true whatever readPlainTextContents makes of the contents; loading has no refusing
    // flag like the one for saving.
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        vorn_test::readPlainTextContents(contents, text);
        return true;
    }
    void handleError_userInteractionPermitted(NSError* error, bool permitted) override {
        // Noted before the base class runs, so the error is already listed if handling it ends
        // within the same call.
        handledErrors.emplace_back(error);
        YJIDocument::handleError_userInteractionPermitted(error, permitted);
    }
    void finishedHandlingError_recovered(NSError* error, bool recovered) override {
        finishedErrors.emplace_back(error);
        YJIDocument::finishedHandlingError_recovered(error, recovered);
    }
    void willClose() override { ++willCloseCalls; }

    // One edit: the text changes and the undo manager can take it back.
    void edit(const std::string& newText) {
        std::string old = text;
        text = newText;
        // Undo calls edit again, which registers the opposite change, and that is what makes redo
        // work. With text "a", edit("ab") registers a return to "a"; undoing it sets "a" and
        // registers "ab" for redo. The old text is captured by value because the member has
        // changed by the time the handler runs.
        undoManager()->registerUndoWithTarget_handler(this, [old](NSObject* target) {
            static_cast<TestTextDocument*>(target)->edit(old);
        });
    }

    std::string text;
    // Saves fail while set, as on a full disk.
    bool refuseContents = false;
    std::vector<Ref<NSError>> handledErrors;
    std::vector<Ref<NSError>> finishedErrors;
    int willCloseCalls = 0;
};

class TestTextDocumentClass : public YJIDocumentClass {
    VORN_DECLARE_CLASS(TestTextDocumentClass)
public:
    static TestTextDocumentClass* shared() {
        static Ref<TestTextDocumentClass> shared = make<TestTextDocumentClass>();
        return shared.get();
    }
    Ref<YJIDocument> initWithExistingFileItem_conflictFileVersion_error(TQSDocumentStoreFileItem* item, NSFileVersion* version,
                                                                       Ref<NSError>* outError) override {
        // Recorded before the refusal below, so refused attempts are listed too. With a conflict
        // version it is the version's path that is listed, not the item's. Documents made for a
        // new URL are not added.
        made.push_back(version ? version->URL()->path()->UTF8String() : item->fileURL()->path()->UTF8String());
        if (refuseToMake) {
            *outError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, 259, nullptr);
            return nullptr;
        }
        return make<TestTextDocument>(item, version);
    }
    Ref<YJIDocument> initEmptyDocumentToBeSavedToURL_error(NSURL* url, Ref<NSError>*) override {
        auto document = make<TestTextDocument>(url);
        // The flag is copied, so clearing refuseNewContents later does not free this document;
        // clear its own refuseContents for that.
        document->refuseContents = refuseNewContents;
        return document;
    }
    Ref<NSString> placeholderPreviewImageNameForFileURL_landscape(NSURL*, bool) override { return placeholderName; }
    void writePreviewsForDocument_withCompletionHandler(YJIDocument* document, std::function<void()> handler) override {
        ++previewWrites;
        if (holdPreviews) {
            // A released write passes through this method again and would count twice, so the
            // closure takes one off: 1 when held, 2 on the second pass, 1 afterwards. Releasing
            // one also clears holdPreviews, so new requests draw at once while the other held ones
            // still wait. The text is read on release, so the picture shows the text of that
            // moment.
            heldPreviews.push_back([this, document = Ref<YJIDocument>(document), handler] {
                holdPreviews = false;
                writePreviewsForDocument_withCompletionHandler(document.get(), handler);
                --previewWrites;
            });
            return;
        }
        std::string text = static_cast<TestTextDocument*>(document)->text;
        vorn_test::cachePreviews(document, [&](bool landscape) { return picture(landscape, text); });
        // The handler runs in a later turn of the main queue, so a test must let the main loop run
        // before it can expect the answer.
        dispatch_async(dispatch_get_main_queue(), [handler] { handler(); });
    }
    // A solid picture of the largest preview size at the preview scale.
    static Ref<CGImage> picture(bool landscape, const std::string& text) {
        return vorn_test::drawnPreview(landscape, YJIDocumentPreview::previewImageScale(), [&](CGContext* context, CGSize pixels) {
            // Red is the last digit of the byte length in tenths: 5 bytes give 0.5 and 12 give
            // 0.2. Texts whose lengths differ by a multiple of 10 get the same picture, so a test
            // that looks for a changed preview needs other lengths.
            CGContextSetRGBFillColor(context, double(text.size() % 10) / 10, 0.4, 0.8, 1);
            CGContextFillRect(context, CGRectMake(0, 0, pixels.width, pixels.height));
        });
    }

    // Null until a test sets it, and the placeholder question is then answered with null.
    Ref<NSString> placeholderName;
    bool refuseToMake = false;
    // New documents cannot write their contents while set.
    bool refuseNewContents = false;
    int previewWrites = 0;
    // The files documents were made on, in order.
    std::vector<std::string> made;
    // While set, renderings wait in heldPreviews until the test lets them go.
    bool holdPreviews = false;
    // Each entry holds a reference to its document, and running an entry does not remove it; clear
    // the list to let the documents go.
    std::vector<std::function<void()>> heldPreviews;
};

// Defined down here because it needs the complete TestTextDocumentClass, which in turn needs
// TestTextDocument; inline lets several source files include the header.
inline YJIDocumentClass* TestTextDocument::documentClass() { return TestTextDocumentClass::shared(); }

// Answers by name what a document asks of the single-document controller.
class TestDocumentAppController : public TestFrameAppController {
    VORN_DECLARE_CLASS(TestDocumentAppController)
public:
    id mainViewControllerByName() { return mainViewController; }
    // Checks isViewLoaded first, because asking a view controller for its view would load it.
    id windowByName() { return mainViewController->isViewLoaded() ? mainViewController->view()->window() : nullptr; }
    id undoBarButtonItemByName() { return undoItem; }
    void documentDidDisableEnditing(NSObject*) { ++disableEditingNotices; }
    // Closes the open document as the controller would, then reports.
    void closeDocumentWithAnimationType_completionHandler(NSInteger type, NSObject* handler) {
        closeAnimationTypes.push_back(type);
        Ref<YJIDocumentCompletionHandler> completion = cast<YJIDocumentCompletionHandler>(handler);
        // With nothing open there is nothing to close, which counts as success and is answered
        // within the call.
        if (!openDocument) {
            completion->callWithSuccess(true);
            return;
        }
        // The captured reference keeps the handler object alive until the close reports.
        // openDocument stays set afterwards.
        openDocument->closeWithCompletionHandler([completion](bool success) { completion->callWithSuccess(success); });
    }
    void closeDocumentAndStartConflictResolution(NSObject* handler) {
        // Counts the request and reports success at once, without touching openDocument.
        ++conflictResolutions;
        cast<YJIDocumentCompletionHandler>(handler)->callWithSuccess(true);
    }

    Ref<YJIDocument> openDocument;
    Ref<UIBarButtonItem> undoItem = make<UIBarButtonItem>();
    std::vector<NSInteger> closeAnimationTypes;
    int disableEditingNotices = 0;
    int conflictResolutions = 0;
};

namespace vorn_test {

// A frame whose application controller answers documents.
class DocumentFixture : public FrameFixture {
protected:
    DocumentFixture() {
        application->setDelegate(controller.get());
        window->setRootViewController(controller->mainViewController.get());
    }
    // Runs before the controller member is released, so the application does not keep a delegate
    // that is gone.
    ~DocumentFixture() override { application->setDelegate(nullptr); }

    // Runs the main loop until the operation's handler reports.
    static bool finishes(const std::function<void(UIDocument::CompletionHandler)>& operation) {
        // Empty means no answer yet, which differs from an answer of false: silence fails the
        // test, while false is just returned for the caller to judge.
        std::optional<bool> outcome;
        operation([&](bool success) { outcome = success; });
        EXPECT_TRUE(spinRunLoopUntil([&] { return outcome.has_value(); })) << "no answer";
        return outcome.value_or(false);
    }

    Ref<TestDocumentAppController> controller = make<TestDocumentAppController>();
};

}  // namespace vorn_test
