#pragma once
// Tests of the picker's export side: a delegate whose data operations a test switches on one by
// one, and a picker on a store of text documents with one document selected.
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/MobileCoreServices/UTType.h"
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"

// A picker delegate that answers none of the export operations; the subclasses below each
// answer one more (their registrations are in YJIDocumentPickerExport_test.cpp).
class ExportDelegate : public NSObject {
    VORN_DECLARE_CLASS(ExportDelegate)
public:
    id pdfData(NSObject*, NSObject*, const void* error) { return data("%PDF-1.4 pdf", error); }
    id pngData(NSObject*, NSObject*, const void* error) { return data("png bytes", error); }
    bool canUseEmailBody(NSObject*, NSObject*) { return false; }
    bool failData = false;
    Ref<NSError> dataError = NSError::errorWithDomain_code_userInfo(NS("ExportTest"), 7, nullptr);

private:
    id data(const char* bytes, const void* error) {
        if (failData) {
            YJIDocumentPickerSetError(error, dataError.get());
            return nullptr;
        }
        return NSData::dataWithBytes_length(bytes, std::strlen(bytes));
    }
};

// Gives PDF data.
class PDFExportDelegate : public ExportDelegate {
    VORN_DECLARE_CLASS(PDFExportDelegate)
};

// Gives PNG data only.
class PNGExportDelegate : public ExportDelegate {
    VORN_DECLARE_CLASS(PNGExportDelegate)
};

// Lets no export go as a message body.
class NoMailBodyDelegate : public ExportDelegate {
    VORN_DECLARE_CLASS(NoMailBodyDelegate)
};

namespace vorn_test {

class ExportPickerFixture : public PickerFixture {
protected:
    ExportPickerFixture() { setMainViewSize(1024, 748); }
    ~ExportPickerFixture() override {
        if (picker) {
            picker->setDelegate(nullptr);
            controller->mainViewController->setInnerViewController(nullptr);
        }
        MFMailComposeViewController::setCanSendMail(true);
    }

    // A picker over "Notes.txt" holding the text, with that document selected.
    void showPickerWithSelectedDocument(const std::string& text = "notes", Ref<ExportDelegate> pickerDelegate = make<ExportDelegate>()) {
        delegate = pickerDelegate;
        addDocument("Notes.txt");
        std::ofstream(documents.path("Notes.txt")) << text;
        store = makeStore();
        picker = make<YJIDocumentPicker>();
        picker->setDelegate(delegate.get());
        picker->setDocumentStore(store.get());
        controller->mainViewController->setInnerViewController(picker.get());
        settle();
        picker->setEditing_animated(true, false);
        selected()->setSelected(true);
    }
    TQSDocumentStoreFileItem* selected() { return document_store_test::itemAt(store.get(), documents.path("Notes.txt")); }
    // Runs the export and waits for its one answer.
    struct ExportAnswer {
        int calls = 0;
        Ref<NSFileWrapper> wrapper;
        Ref<NSError> error;
    };
    ExportAnswer exportOfType(NSObject* type) {
        auto answer = std::make_shared<ExportAnswer>();
        auto handler = make<YJIExportFileWrapperCompletionHandler>([answer](NSFileWrapper* wrapper, NSError* error) {
            ++answer->calls;
            answer->wrapper = wrapper;
            answer->error = error;
        });
        picker->exportFileWrapperOfType_forFileItem_withCompletionHandler(type, selected(), handler.get());
        EXPECT_TRUE(spinRunLoopUntil([&] { return answer->calls > 0; }));
        settle();
        return *answer;
    }
    // The mail composer the picker presented, if any.
    MFMailComposeViewController* composer() {
        return cast<MFMailComposeViewController>(controller->mainViewController->presentedViewController());
    }

    Ref<TQSDocumentStore> store;
    Ref<YJIDocumentPicker> picker;
    Ref<ExportDelegate> delegate;
};

// A file of the bytes, and a folder of files, as an export makes them.
inline Ref<NSFileWrapper> fileWrapper(const std::string& name, const std::string& bytes) {
    Ref<NSFileWrapper> wrapper =
        NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length(bytes.data(), bytes.size()).get());
    wrapper->setPreferredFilename(NSString::stringWithUTF8String(name).get());
    return wrapper;
}

inline Ref<NSFileWrapper> folderWrapper(const std::string& name, std::initializer_list<Ref<NSFileWrapper>> children) {
    Ref<NSMutableDictionary> byName = NSMutableDictionary::dictionary();
    for (const Ref<NSFileWrapper>& child : children)
        byName->setObject_forKey(child.get(), child->preferredFilename());
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(byName.get());
    folder->setPreferredFilename(NSString::stringWithUTF8String(name).get());
    return folder;
}

}  // namespace vorn_test
