/*
 * Exercises how a picker turns the selected document into something that leaves the application:
 * export types, file wrappers, mail, pasteboard, the open-in check, the export menu, the photo
 * album and icons. Small delegate classes each add one optional operation, and the tests swap them
 * on the picker to see which choices and results follow. The fixture supplies the picker, its
 * selection and the current delegate, so a test shows the picker first and then acts on it.
 * Several tests change settings reached through static functions, such as the list of open-in
 * applications, and put them back before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Base/TQNull.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UIImagePickerController.h"
#include "platform/UIKit/UIPasteboard.h"
#include "ui-library/iPad/TestSupport/ExportPickerFixture.h"
#include "ui-toolkit/Alerts/YJIActionSheet.h"

// The subclasses stay empty here and gain their one operation from the registration below. It is
// attached to the subclass's own class object, so a plain ExportDelegate does not answer that
// selector and can stand for a delegate without the operation.
VORN_DEFINE_CLASS(ExportDelegate, NSObject)
VORN_DEFINE_CLASS(PDFExportDelegate, ExportDelegate)
VORN_DEFINE_CLASS(PNGExportDelegate, ExportDelegate)
VORN_DEFINE_CLASS(NoMailBodyDelegate, ExportDelegate)

// Gives a picture for the saved-photos album.
class PhotosDelegate : public ExportDelegate {
    VORN_DECLARE_CLASS(PhotosDelegate)
public:
    // Ignores both arguments and draws a new picture on each call, so the result does not depend
    // on which document is selected.
    id cameraRollImage(NSObject*, NSObject*) {
        return UIImage::imageWithCGImage(TestTextDocumentClass::picture(false, "photo").get());
    }
};

VORN_DEFINE_CLASS(PhotosDelegate, ExportDelegate)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool exportDelegatesRegistered =
    registerMethod<&ExportDelegate::pdfData>(PDFExportDelegate::classObject(), "documentPicker:PDFDataForFileItem:error:") &&
    registerMethod<&ExportDelegate::pngData>(PNGExportDelegate::classObject(), "documentPicker:PNGDataForFileItem:error:") &&
    registerMethod<&ExportDelegate::canUseEmailBody>(NoMailBodyDelegate::classObject(),
                                                     "documentPicker:canUseEmailBodyForType:") &&
    registerMethod<&PhotosDelegate::cameraRollImage>(PhotosDelegate::classObject(),
                                                                "documentPicker:cameraRollImageForFileItem:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

using PickerExportTest = ExportPickerFixture;

// Flattens a list of types into strings that can be compared. NSNull, which stands for the
// document's own file, becomes "own", so a list of NSNull and public.pdf reads as {"own",
// "public.pdf"}.
std::vector<std::string> typeNames(NSArray* types) {
    std::vector<std::string> names;
    for (NSObject* type : *types)
        names.push_back(isNull(type) ? "own" : cast<NSString>(type)->UTF8String());
    return names;
}

// Checks that a type is offered when the delegate has the operation that produces its data. With
// the PDF delegate the list is "own" and "public.pdf", while the image list stays empty because
// PDF does not count as an image type.
TEST_F(PickerExportTest, ExportTypesFollowTheDelegatesDataOperations) {
    const struct {
        Ref<ExportDelegate> delegate;
        std::vector<std::string> types;
        std::vector<std::string> imageTypes;
    } cases[] = {
        {make<ExportDelegate>(), {"own"}, {}},
        {make<PDFExportDelegate>(), {"own", "public.pdf"}, {}},
        {make<PNGExportDelegate>(), {"own", "public.png"}, {"public.png"}},
    };
    // Shown with the fixture's default delegate, before any case installs its own.
    showPickerWithSelectedDocument();
    picker->_updateToolbarItemsEnabledness();
    EXPECT_TRUE(picker->exportItem()->isEnabled()) << "the document's own file can always leave";
    for (const auto& c : cases) {
        picker->setDelegate(c.delegate.get());
        EXPECT_EQ(typeNames(picker->availableExportTypesForFileItem_withSyncType_exportOptionsType(selected(), 4, 0).get()), c.types);
        EXPECT_EQ(typeNames(picker->availableImageExportTypesForFileItem(selected()).get()), c.imageTypes);
    }
    // Sending to another application keeps only what some application opens.
    picker->setDelegate(cases[1].delegate.get());
    // The one application opens PDF alone. The PDF delegate's list of "own" and "public.pdf"
    // therefore shrinks to "public.pdf" when the last argument below is 3 instead of 0.
    UIDocumentInteractionController::setOpenInApplications({{"Viewer", {"public.pdf"}, {"/bin/true"}}});
    EXPECT_EQ(typeNames(picker->availableExportTypesForFileItem_withSyncType_exportOptionsType(selected(), 4, 3).get()),
              std::vector<std::string>{"public.pdf"});
    // The list is set through a static function and would otherwise carry over into later tests.
    UIDocumentInteractionController::setOpenInApplications({});
}

// Follows the three ways a request can end: a wrapper named after the document with the extension
// of the type, neither wrapper nor error when the delegate has no operation for the type, and the
// delegate's error. The last two also check that the handler ran exactly once.
TEST_F(PickerExportTest, DelegateDataBecomesANamedFileOrItsErrorOnce) {
    showPickerWithSelectedDocument("notes", make<PDFExportDelegate>());
    ExportAnswer pdf = exportOfType(kUTTypePDF);
    ASSERT_TRUE(pdf.wrapper);
    EXPECT_EQ(pdf.wrapper->preferredFilename()->UTF8String(), "Notes.pdf");
    EXPECT_EQ(pdf.wrapper->regularFileContents()->view(), "%PDF-1.4 pdf");

    ExportAnswer png = exportOfType(kUTTypePNG);
    EXPECT_EQ(png.calls, 1);
    EXPECT_FALSE(png.wrapper) << "no operation for the type";
    EXPECT_FALSE(png.error);

    // From here the same PDF request fails in the delegate. The error is compared by pointer, so
    // the picker has to pass on the delegate's own object and not a wrapped or copied one.
    delegate->failData = true;
    ExportAnswer failed = exportOfType(kUTTypePDF);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.wrapper);
    EXPECT_EQ(failed.error.get(), delegate->dataError.get());
}

// Runs each wrapper through the mail composer and checks where its content ends up. Text that can
// be shown becomes the body, a single file that cannot becomes an attachment under its own type,
// and a folder of two files is zipped, so "Notes.pkg" arrives as "Notes.pkg.zip".
TEST_F(PickerExportTest, MailGoesAsBodyAttachmentOrZip) {
    // The byte E9 opens a three-byte sequence in UTF-8 but nothing follows it, so the text cannot
    // be decoded and has to travel as an attachment.
    const std::string notUTF8 = "caf\xe9";
    const struct {
        const char* what;
        bool refuseBody;
        Ref<NSFileWrapper> wrapper;
        NSString* type;
        // Null where no body is expected.
        const char* body;
        bool html;
        std::vector<std::string> attachments;
    } cases[] = {
        {"one HTML page", false, folderWrapper("Notes", {fileWrapper("index.html", "<p>Hi</p>")}), NS("public.html"),
         "<p>Hi</p>", true, {}},
        {"an HTML page with no body allowed", true, folderWrapper("Notes", {fileWrapper("index.html", "<p>Hi</p>")}),
         NS("public.html"), nullptr, false, {"Notes.html text/html"}},
        {"plain text", false, fileWrapper("Notes.txt", "hello"), NS("public.plain-text"), "hello", false, {}},
        {"plain text not UTF-8", false, fileWrapper("Notes.txt", notUTF8), NS("public.plain-text"), nullptr, false,
         {"Notes.txt text/plain"}},
        {"the document's own file", false, fileWrapper("Notes.bin", "bytes"), nullptr, nullptr, false,
         {"Notes.bin application/octet-stream"}},
        {"a package of two files", false, folderWrapper("Notes.pkg", {fileWrapper("a.txt", "a"), fileWrapper("b.txt", "b")}),
         NS("com.example.package"), nullptr, false, {"Notes.pkg.zip application/zip"}},
    };
    showPickerWithSelectedDocument();
    for (const auto& c : cases) {
        // The local reference keeps the delegate alive until the end of the iteration, since
        // setDelegate is handed a bare pointer.
        Ref<ExportDelegate> caseDelegate = c.refuseBody ? Ref<ExportDelegate>(make<NoMailBodyDelegate>()) : make<ExportDelegate>();
        picker->setDelegate(caseDelegate.get());
        // A null type in the table is passed as NSNull, the picker's mark for the document's own
        // file.
        picker->sendEmailWithFileWrapper_forExportType(c.wrapper.get(), c.type ? static_cast<NSObject*>(c.type) : NSNull::null());
        MFMailComposeViewController* mail = composer();
        ASSERT_NE(mail, nullptr) << c.what;
        const MIMEMessage& message = mail->message();
        EXPECT_EQ(message.subject->UTF8String(), "Notes") << c.what;
        // A missing body and an empty one compare equal here, so a null in the table accepts
        // either.
        EXPECT_EQ(message.body ? message.body->UTF8String() : "", c.body ? c.body : "") << c.what;
        EXPECT_EQ(message.bodyIsHTML, c.html) << c.what;
        std::vector<std::string> attachments;
        for (const MIMEAttachment& attachment : message.attachments)
            attachments.push_back(attachment.fileName->UTF8String() + " " + attachment.mimeType->UTF8String());
        EXPECT_EQ(attachments, c.attachments) << c.what;
        // The composer has to be closed and the run loop settled before the next case, or
        // composer() could still find this message.
        mail->finishWithResult(MFMailComposeResultCancelled);
        settle();
        EXPECT_EQ(composer(), nullptr) << c.what << ": dismissed";
        // Selects the document again so that the next case starts with something to send.
        selected()->setSelected(true);
    }
}

// With PNG as the single image type, the copy goes straight to the pasteboard as two items, the
// picture first and the document's name second. The second half makes the delegate fail and
// expects the name alone plus one alert.
TEST_F(PickerExportTest, CopyAsImageWithOnlyPNGDataPutsThePictureAndTheName) {
    showPickerWithSelectedDocument("notes", make<PNGExportDelegate>());
    // Emptied first so that the items counted below come from this copy.
    UIPasteboard::generalPasteboard()->setItems(nullptr);
    picker->copyAsImage(nullptr);
    NSArray* items = UIPasteboard::generalPasteboard()->items();
    ASSERT_EQ(items->count(), 2u);
    auto* image = cast<NSDictionary>(items->objectAtIndex(0));
    auto* png = cast<NSData>(image->objectForKey(NS("public.png")));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->view(), "png bytes");
    auto* text = cast<NSDictionary>(items->objectAtIndex(1));
    EXPECT_TRUE(cast<NSString>(text->objectForKey(NS("public.utf8-plain-text")))->isEqualToString(NS("Notes")));
    // A copy that succeeds clears the selection and leaves editing mode.
    EXPECT_EQ(picker->selectedFileItemCount(), 0u);
    EXPECT_FALSE(picker->isEditing());

    // Data that fails is presented and leaves only the name.
    delegate->failData = true;
    // The first copy ended editing and dropped the selection, so both are set up again before the
    // second.
    picker->setEditing_animated(true, false);
    selected()->setSelected(true);
    picker->copyAsImage(nullptr);
    EXPECT_EQ(UIPasteboard::generalPasteboard()->items()->count(), 1u);
    settle();
    EXPECT_EQ(takeAlerts().size(), 1u);
}

// Finding out whether an application opens a type writes a dummy file in the temporary folder. The
// test uses that file as a trace: its presence shows that a probe ran, its absence that the answer
// came from the cache.
TEST_F(PickerExportTest, TheOpenInAnswerIsProbedOncePerType) {
    showPickerWithSelectedDocument();
    UIDocumentInteractionController::setOpenInApplications({{"Editor", {"public.plain-text"}, {"/bin/true"}}});
    std::string probe = std::string(NSTemporaryDirectory()->UTF8String()) + "/dummy.txt";
    // A file left by an earlier run would pass for a fresh probe.
    std::filesystem::remove(probe);
    EXPECT_TRUE(picker->_canUseOpenInWithExportType(NS("public.plain-text")));
    EXPECT_TRUE(std::filesystem::is_regular_file(probe));
    std::filesystem::remove(probe);
    // With no applications left, a new probe would answer false, so a true below has to be the
    // remembered answer.
    UIDocumentInteractionController::setOpenInApplications({});
    EXPECT_TRUE(picker->_canUseOpenInWithExportType(NS("public.plain-text"))) << "the cached answer";
    EXPECT_FALSE(std::filesystem::exists(probe)) << "no second probe";
    // The cache is kept per type: the remembered yes for plain text does not leak to PDF, which
    // gets its own answer.
    EXPECT_FALSE(picker->_canUseOpenInWithExportType(NS("public.pdf")));
}

// Reads the button titles of the export menu under different conditions. Mail is offered while the
// device can send it, and "Copy as Image" needs a delegate with image data.
TEST_F(PickerExportTest, TheExportMenuOffersWhatTheDeviceAndTheDelegateAllow) {
    TQPreference::preferenceForKey(NS("YJIExportEnabled"))->setBoolValue(false);
    // Opens the menu, collects its titles, then closes it and selects the document again so the
    // next call starts from the same state. With no sheet visible the loop does not run and the
    // list is empty.
    auto titles = [&] {
        std::vector<std::string> shown;
        picker->export_(picker->exportItem());
        YJIActionSheet* sheet = controller->visibleActionSheet();
        for (NSInteger index = 0; sheet && index < sheet->numberOfButtons(); ++index)
            shown.push_back(sheet->buttonTitleAtIndex(index)->UTF8String());
        controller->dismissActionSheetAndPopover(false);
        selected()->setSelected(true);
        return shown;
    };
    showPickerWithSelectedDocument();
    EXPECT_EQ(titles(), std::vector<std::string>{"Send via Mail"});
    // What the first menu learnt of other applications is kept.
    UIDocumentInteractionController::setOpenInApplications({{"Editor", {"public.plain-text"}, {"/bin/true"}}});
    EXPECT_EQ(titles(), std::vector<std::string>{"Send via Mail"});
    Ref<ExportDelegate> pngDelegate = make<PNGExportDelegate>();
    picker->setDelegate(pngDelegate.get());
    // Removes the mail entry, so what remains comes from the PNG delegate alone.
    MFMailComposeViewController::setCanSendMail(false);
    EXPECT_EQ(titles(), std::vector<std::string>{"Copy as Image"});
    UIDocumentInteractionController::setOpenInApplications({});
    // Puts the fixture's delegate back before the local one goes out of scope.
    picker->setDelegate(delegate.get());
    TQPreference::preferenceForKey(NS("YJIExportEnabled"))->restoreDefaultValue();
}

// Sends the same picture twice and expects two numbered files, which shows that the second save
// takes the next name and does not overwrite the first.
TEST_F(PickerExportTest, SendToPhotosSavesThePictureInTheAlbum) {
    showPickerWithSelectedDocument("notes", make<PhotosDelegate>());
    Ref<NSString> album = UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceTypeSavedPhotosAlbum);
    // The folder is removed so that numbering starts from IMG_0001 and older pictures do not upset
    // the exact comparison.
    std::filesystem::remove_all(album->UTF8String());
    picker->sendToCameraRoll(nullptr);
    picker->sendToCameraRoll(nullptr);
    auto saved = [&] {
        std::vector<std::string> names;
        // Iterating a folder that does not exist throws, and the album is missing until the first
        // save creates it.
        if (std::filesystem::exists(album->UTF8String()))
            for (const auto& entry : std::filesystem::directory_iterator(album->UTF8String()))
                names.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Each picture is written beside its name first and renamed into it: wait for the names alone.
    const std::vector<std::string> expected{"IMG_0001.PNG", "IMG_0002.PNG"};
    ASSERT_TRUE(spinRunLoopUntil([&] { return saved() == expected; })) << ::testing::PrintToString(saved());
    Ref<UIImage> image = UIImage::imageWithContentsOfFile(NSString::stringWithFormat(NS("%@/IMG_0001.PNG"), album.get()).get());
    ASSERT_TRUE(image);
    // Loading the file back shows that it holds a picture that decodes, not just a file with the
    // right name.
    EXPECT_GT(image->size().width, 0);
}

// PDF and PNG have a label of their own and plain text has none. Icons are wider in reach: a known
// type, plain text and an unknown type each get one 32 wide and one 128 wide.
TEST_F(PickerExportTest, LabelsAndIconsOfTypes) {
    showPickerWithSelectedDocument();
    EXPECT_EQ(picker->exportLabelForUTI(kUTTypePDF)->UTF8String(), "PDF");
    EXPECT_EQ(picker->exportLabelForUTI(kUTTypePNG)->UTF8String(), "PNG");
    EXPECT_FALSE(picker->exportLabelForUTI(NS("public.plain-text")));
    EXPECT_EQ(picker->printTitle()->UTF8String(), "Print");
    for (NSString* type : {kUTTypePDF, NS("public.plain-text"), NS("com.example.unknown")}) {
        Ref<UIImage> small = picker->iconForUTI(type);
        Ref<UIImage> large = picker->exportIconForUTI(type);
        ASSERT_TRUE(small && large) << type->UTF8String();
        EXPECT_EQ(small->size().width, 32) << type->UTF8String();
        EXPECT_EQ(large->size().width, 128) << type->UTF8String();
        // Compared by pointer: a second request has to return the same image, not an equal one
        // drawn again.
        EXPECT_EQ(picker->exportIconForUTI(type).get(), large.get()) << "a drawn icon is kept";
    }
}

}  // namespace
}  // namespace vorn_test
