#pragma once
// Tests of the document picker: an application controller that also answers what the picker
// and its tiles send the single-document controller by name, a picker delegate that records what
// it is asked, store items whose cloud state a test sets, and a store over a temporary folder of
// text documents.
#include <functional>
#include <string>
#include <vector>

#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSMutableArray.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"

class TestPickerAppController : public TestDocumentAppController {
    VORN_DECLARE_CLASS(TestPickerAppController)
public:
    id documentClassForURL(NSObject*) { return TestTextDocumentClass::shared(); }
    void makeNewDocument(NSObject*) { ++newDocumentRequests; }
    int newDocumentRequests = 0;
};

// Records the picker's questions; export types are answered from exportTypes.
class TestPickerDelegate : public NSObject {
    VORN_DECLARE_CLASS(TestPickerDelegate)
public:
    void openTappedFileItem(NSObject*, NSObject* item) { opened.emplace_back(item); }
    id availableExportTypes(NSObject*, NSObject*, NSInteger, NSInteger) { return exportTypes; }
    std::vector<Ref<NSObject>> opened;
    Ref<NSArray> exportTypes = NSArray::array();
};

// A document whose readiness and cloud transfer state the test sets; each setter announces its
// key as the store's items do.
class TestTransferFileItem : public TQSDocumentStoreFileItem {
    VORN_DECLARE_CLASS(TestTransferFileItem)
public:
    struct State {
        bool ready = true;
        bool conflicts = false;
        bool downloaded = true;
        bool downloading = false;
        double percentDownloaded = 100;
        bool uploaded = true;
        bool uploading = false;
        double percentUploaded = 100;
    };
    bool isReady() override { return state.ready; }
    bool hasUnresolvedConflicts() override { return state.conflicts; }
    bool isDownloaded() override { return state.downloaded; }
    bool isDownloading() override { return state.downloading; }
    bool isUploaded() override { return state.uploaded; }
    bool isUploading() override { return state.uploading; }
    double percentDownloaded() override { return state.percentDownloaded; }
    double percentUploaded() override { return state.percentUploaded; }
    void setState(const State& newState, NSString* announcedKey) {
        willChangeValueForKey(announcedKey);
        state = newState;
        didChangeValueForKey(announcedKey);
    }
    State state;
};

namespace vorn_test {

// Writes the file when it is missing.
inline Ref<TestTransferFileItem> transferItemFor(NSURL* url, NSDate* date) {
    if (!std::filesystem::exists(url->path()->UTF8String()))
        document_store_test::writeFile(url->path()->UTF8String());
    auto item = make<TestTransferFileItem>();
    EXPECT_TRUE(item->initWithDocumentStore_fileURL_date(nullptr, url, date));
    return item;
}

// A store delegate that may name a type for new documents.
class PickerStoreDelegate : public document_store_test::RecordingDelegate {
public:
    Ref<NSString> documentStoreDocumentTypeForNewFiles(TQSDocumentStore*) override { return newDocumentType; }
    Ref<NSString> newDocumentType;
};

class PickerFixture : public FrameFixture {
protected:
    PickerFixture() {
        application->setDelegate(controller.get());
        window->setRootViewController(controller->mainViewController.get());
        controller->mainViewController->view();
        window->layoutIfNeeded();
    }
    ~PickerFixture() override { application->setDelegate(nullptr); }

    // The main view's size: the grids measure their cells from it, less the toolbar.
    void setMainViewSize(CGFloat width, CGFloat height) {
        controller->mainViewController->view()->setFrame(CGRectMake(0, 0, width, height));
    }

    // A text document in the folder with the modification time given in seconds since 1970.
    std::string addDocument(const std::string& name, time_t modified = 1700000000) {
        std::string path = documents.path(name);
        document_store_test::writeFile(path, name);
        document_store_test::setModificationTime(path, modified);
        return path;
    }
    Ref<TQSDocumentStore> makeStore() { return document_store_test::makeStore(documents.root(), &storeDelegate); }
    // Runs the clock and the main loop until the picker's animations and queued work are done.
    void settle() {
        for (int turn = 0; turn < 12; ++turn) {
            host.advance(0.25);
            spinRunLoopUntil([] { return false; }, 0.01);
        }
    }
    // The same until the condition holds, stepping the clock a frame at a time.
    bool settleUntil(const std::function<bool()>& condition) {
        for (int frame = 0; frame < 600 && !condition(); ++frame) {
            host.advance(1.0 / 60);
            spinRunLoopUntil(condition, 0.005);
        }
        return condition();
    }

    Ref<TestPickerAppController> controller = make<TestPickerAppController>();
    TemporaryFolder documents{"picker-documents"};
    PickerStoreDelegate storeDelegate;
};

// The names of the grid's items in display order.
inline std::vector<std::string> namesOf(NSArray* items) {
    std::vector<std::string> names;
    for (NSObject* item : *items)
        names.push_back(cast<TQSDocumentStoreItem>(item)->name()->UTF8String());
    return names;
}

}  // namespace vorn_test
