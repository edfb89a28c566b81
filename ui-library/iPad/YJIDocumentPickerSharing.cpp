// Sharing one selected document: by mail (its own file, or an export as the message body, an
// attachment or a zip of a package), as an image on the pasteboard, into the saved-photos album,
// to the printer through the application, and to other applications through the export options.
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/Zip/YJZipArchive.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQNull.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIBarStyle.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UISavedPhotosAlbum.h"
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-toolkit/ViewControllers/YJISheetNavigationController.h"

// Runs at load time, so the actions can be found by name before a picker exists. The calls are
// chained with &&, so one that returns false stops those after it. A new action sent by name needs
// an entry here, with one colon in its name for each argument.
VORN_LOAD_TIME_REGISTRATION_BEGIN
// The export menu's buttons and the export options screen send these by name.
[[maybe_unused]] static const bool pickerSharingRegistered =
    registerMethod<&YJIDocumentPicker::emailDocument>(YJIDocumentPicker::classObject(), "emailDocument:") &&
    registerMethod<&YJIDocumentPicker::emailDocumentChoice>(YJIDocumentPicker::classObject(), "emailDocumentChoice:") &&
    registerMethod<&YJIDocumentPicker::emailExportType>(YJIDocumentPicker::classObject(), "emailExportType:") &&
    registerMethod<&YJIDocumentPicker::sendEmailWithFileWrapper_forExportType>(YJIDocumentPicker::classObject(),
                                                                               "sendEmailWithFileWrapper:forExportType:") &&
    registerMethod<&YJIDocumentPicker::sendToApp>(YJIDocumentPicker::classObject(), "sendToApp:") &&
    registerMethod<&YJIDocumentPicker::copyAsImage>(YJIDocumentPicker::classObject(), "copyAsImage:") &&
    registerMethod<&YJIDocumentPicker::sendToCameraRoll>(YJIDocumentPicker::classObject(), "sendToCameraRoll:") &&
    registerMethod<&YJIDocumentPicker::printDocument>(YJIDocumentPicker::classObject(), "printDocument:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Used for an attachment whose type is null or has no MIME type of its own.
constexpr NSString* fallbackMIMEType = NS("application/octet-stream");

// The type of a file name's extension, the application's own declarations first.
Ref<NSString> typeForFileName(NSString* name) {
    // A null name gives a null type. The flag is false, so the extension is looked up as that of a
    // plain file, not of a package.
    return name ? TQUTIForFileExtensionIsDirectory(pathExtension(name).get(), false) : nullptr;
}

// Tests conformance, not equality, so a more special type counts too: a UTF-8 plain text type
// passes as plain text. A null name or a null type answers no.
bool nameIsOfType(NSString* name, NSString* type) {
    Ref<NSString> found = typeForFileName(name);
    return found && UTTypeConformsTo(found.get(), type);
}

// The contents as text, or null when they are not valid UTF-8.
Ref<NSString> utf8Text(NSData* data) { return data ? NSString::stringWithUTF8String(data->view()) : nullptr; }

// Null without an application controller; the callers then present nothing.
UIViewController* topViewController() {
    YJIAppController* app = YJIAppController::controller();
    return app ? app->topViewController() : nullptr;
}

void reportFirstUse(bool& reported) {
    if (!std::exchange(reported, true))
        KZFinishPortingLater("the file item does not yet carry a type of its own for exporting");
}

// The delegate lets an export of the type go as the message body; it does unless it says no.
bool allowsEmailBody(NSObject* delegate, YJIDocumentPicker* picker, NSObject* type) {
    // Without a delegate, or with one that does not implement the question, the body is allowed.
    if (!delegate || !respondsToSelector(delegate, "documentPicker:canUseEmailBodyForType:"))
        return true;
    return sendMessage<bool>(delegate, "documentPicker:canUseEmailBodyForType:", picker, type);
}

}  // namespace

// Mail

void YJIDocumentPicker::sendEmailWithFileWrapper_forExportType(NSFileWrapper* wrapper, NSObject* type) {
    // Picks one of three forms. A directory holding a single HTML file is reduced to that file, a
    // plain file goes as body text or attachment, and any other directory is zipped. The subject
    // is the name of the item selected when this runs, so the selection must still hold one file.
    TQSDocumentStoreFileItem* item = singleSelectedFileItem();
    if (!item || !wrapper)
        return;
    Ref<NSString> subject = item->name();
    Ref<NSFileWrapper> toSend = wrapper;
    // Asked once for the export type and used for both the HTML and the plain text case below.
    bool bodyAllowed = allowsEmailBody(_delegate, this, type);

    // More than one child means the HTML may depend on files beside it, so such a directory is
    // left whole for the zip.
    if (wrapper->isDirectory() && wrapper->fileWrappers()->count() == 1) {
        Ref<NSArray> names = wrapper->fileWrappers()->allKeys();
        auto* childName = cast<NSString>(names->firstObject());
        auto* child = cast<NSFileWrapper>(wrapper->fileWrappers()->objectForKey(childName));
        if (child && child->isRegularFile() && nameIsOfType(childName, kUTTypeHTML)) {
            if (bodyAllowed) {
                // Contents that are not valid UTF-8 cannot become a body. The directory then stays
                // in toSend and falls through to the zip at the end.
                if (Ref<NSString> html = utf8Text(child->regularFileContents())) {
                    _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(subject.get(), html.get(), true,
                                                                                           nullptr, nullptr, nullptr);
                    return;
                }
            } else {
                // The lone HTML file becomes an attachment named after the directory: "index.html"
                // inside "Plan" is sent as "Plan.html". A new wrapper is made for this, so the
                // caller's keeps its name. Without a preferred filename the document's name is
                // used.
                toSend = NSFileWrapper::initRegularFileWithContents(child->regularFileContents());
                Ref<NSString> base = wrapper->preferredFilename() ? Ref<NSString>(wrapper->preferredFilename()) : subject;
                toSend->setPreferredFilename(
                    NSString::stringWithFormat(NS("%@.%@"), base.get(), pathExtension(childName).get()).get());
            }
        }
    }

    // Reached by exports that were plain files from the start and by the HTML file renamed above.
    // That one has no body allowed, so it goes on to the attachment.
    if (toSend->isRegularFile()) {
        NSString* name = toSend->preferredFilename();
        // Text that fails the UTF-8 check is not lost: it drops to the attachment below, with its
        // bytes unchanged.
        if (bodyAllowed && nameIsOfType(name, kUTTypePlainText))
            if (Ref<NSString> text = utf8Text(toSend->regularFileContents())) {
                _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(subject.get(), text.get(), false, nullptr,
                                                                                       nullptr, nullptr);
                return;
            }
        // The export type may be null or a null object; both are passed on as no type, and the
        // composer then uses the fallback MIME type.
        _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(
            subject.get(), nullptr, false, name, toSend->regularFileContents(), isNull(type) ? nullptr : cast<NSString>(type));
        return;
    }

    // The ending is added to the full name, so a package "Plan.pkg" goes out as "Plan.pkg.zip".
    Ref<NSString> zipName = NSString::stringWithFormat(NS("%@.zip"), toSend->preferredFilename() ? toSend->preferredFilename()
                                                                                                  : subject.get());
    Ref<NSString> zipPath = stringByAppendingPathComponent(NSTemporaryDirectory(), zipName.get());
    Ref<NSData> zipped;
    Ref<NSError> error;
    {
        // The archive's working objects go as soon as it is written; only its mapped bytes stay.
        if (YJZipArchive::createZipFile_fromFileWrappers_error(zipPath.get(), NSArray::arrayWithObject(toSend.get()).get(), &error))
            zipped = NSData::dataWithContentsOfFile_options_error(zipPath.get(), NSDataReadingMappedIfSafe, &error);
    }
    // Covers both steps: whether writing the archive or reading it back failed, zipped is still
    // null and the error comes from the step that failed.
    if (!zipped) {
        YJIPresentError(error);
        return;
    }
    // The type is taken from the zip name, not from the export type, because the attachment is the
    // archive and no longer the exported format.
    _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(subject.get(), nullptr, false, zipName.get(),
                                                                           zipped.get(), typeForFileName(zipName.get()).get());
}

void YJIDocumentPicker::emailDocument(NSObject*) {
    TQSDocumentStoreFileItem* item = singleSelectedFileItem();
    if (!item)
        return;
    static bool reported = false;
    reportFirstUse(reported);
    // Sends what the item itself offers for mail, with no export and no body; the attachment's
    // type is read from the extension of this name.
    Ref<NSString> name = item->emailFilename();
    _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(item->name().get(), nullptr, false, name.get(),
                                                                           item->emailData().get(), typeForFileName(name.get()).get());
}

void YJIDocumentPicker::emailExportType(NSObject* type) {
    // A counted reference, unlike in the methods that finish before they return, since the export
    // may complete later.
    Ref<TQSDocumentStoreFileItem> item = singleSelectedFileItem();
    if (!item)
        return;
    // The handler can run after this method has returned, so it holds the picker and the type
    // itself until the mail is composed.
    Ref<YJIDocumentPicker> hold = this;
    Ref<NSObject> exportType = type;
    auto handler = make<YJIExportFileWrapperCompletionHandler>([hold, exportType](NSFileWrapper* wrapper, NSError* error) {
        // The arguments are plain pointers meant for the length of this call. The references carry
        // them over to the main queue, where the block runs later.
        Ref<NSFileWrapper> made = wrapper;
        Ref<NSError> failure = error;
        // The document's own file is read on a background queue; mail is composed on the main one.
        NSOperationQueue::mainQueue()->addOperationWithBlock([hold, exportType, made, failure] {
            if (made)
                hold->sendEmailWithFileWrapper_forExportType(made.get(), exportType.get());
            else
                YJIPresentError(failure);
        });
    });
    // Success and failure both come back through the handler, so nothing is presented from here.
    exportFileWrapperOfType_forFileItem_withCompletionHandler(type, item.get(), handler.get());
}

void YJIDocumentPicker::_sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(
    NSString* subject, NSString* body, bool isHTML, NSString* attachmentName, NSData* data, NSString* fileType) {
    // The common end of the mail paths. Body and attachment are independent: a null body or null
    // data is left out, and with both null the message has only its subject. The picker is set as
    // mail delegate so that closing the composer comes back to it.
    auto composer = make<MFMailComposeViewController>();
    composer->navigationBar()->setBarStyle(UIBarStyleBlack);
    composer->mailComposeDelegate = this;
    composer->setSubject(subject);
    if (body)
        composer->setMessageBody_isHTML(body, isHTML);
    if (data) {
        // The type identifier is turned into a MIME type, so a PDF type gives "application/pdf".
        Ref<NSString> mimeType = fileType ? UTTypeCopyPreferredTagWithClass(fileType, kUTTagClassMIMEType) : nullptr;
        composer->addAttachmentData_mimeType_fileName(data, mimeType ? mimeType.get() : fallbackMIMEType, attachmentName);
    }
    if (UIViewController* top = topViewController())
        top->presentModalViewController_animated(composer.get(), true);
}

void YJIDocumentPicker::mailComposeController_didFinishWithResult_error(MFMailComposeViewController*, MFMailComposeResult,
                                                                        NSError*) {
    // Sent, saved, cancelled and failed messages end alike: the selection is cleared and the sheet
    // goes.
    clearSelection(true);
    if (UIViewController* top = topViewController())
        top->dismissModalViewControllerAnimated(true);
}

// Choosing a format first

void YJIDocumentPicker::emailDocumentChoice(NSObject*) {
    // Sends nothing yet. It shows the format list for mail, and the chosen type then comes back
    // through emailExportType.
    auto options = make<YJIExportOptionsController>(YJIExportTypeEmail);
    auto navigation = make<YJISheetNavigationController>(options.get());
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    if (UIViewController* top = topViewController())
        top->presentModalViewController_animated(navigation.get(), true);
}

void YJIDocumentPicker::sendToApp(NSObject*) {
    // Same list as for mail, but opened for handing the document to another application, and
    // presented by the picker itself instead of the top controller.
    auto options = make<YJIExportOptionsController>(YJIExportTypeOpenIn);
    auto navigation = make<UINavigationController>(options.get());
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    presentModalViewController_animated(navigation.get(), true);
}

// Pictures and printing

void YJIDocumentPicker::copyAsImage(NSObject*) {
    Ref<TQSDocumentStoreFileItem> item = singleSelectedFileItem();
    if (!item)
        return;
    // Gathers up to two pasteboard items, the picture and then the document's name as text. If the
    // picture fails, its error is shown and the name is still copied.
    Ref<NSMutableArray> items = NSMutableArray::array();
    SEL selector = "";
    NSString* imageType = nullptr;
    // The first method the delegate answers wins: its own copy data, then PDF, then PNG. A
    // delegate with both PDF and PNG thus gives PDF. With none of them imageType stays null and no
    // data is asked for.
    if (delegateAnswers("documentPicker:copyAsImageDataForFileItem:error:")) {
        selector = "documentPicker:copyAsImageDataForFileItem:error:";
        imageType = kUTTypePDF;
    } else if (delegateAnswers("documentPicker:PDFDataForFileItem:error:")) {
        selector = "documentPicker:PDFDataForFileItem:error:";
        imageType = kUTTypePDF;
    } else if (delegateAnswers("documentPicker:PNGDataForFileItem:error:")) {
        selector = "documentPicker:PNGDataForFileItem:error:";
        imageType = kUTTypePNG;
    }
    if (imageType) {
        Ref<NSError> error;
        if (Ref<NSData> data = _delegateDataForFileItem(selector, item.get(), &error))
            items->addObject(NSDictionary::dictionaryWithObject_forKey(data.get(), imageType).get());
        else
            YJIPresentError(error);
    }
    Ref<NSString> name = item->name();
    if (name && name->length() > 0)
        items->addObject(NSDictionary::dictionaryWithObject_forKey(name.get(), kUTTypeUTF8PlainText).get());
    // Setting the items replaces what is on the pasteboard, so with nothing gathered the old
    // contents stay.
    if (items->count() > 0)
        UIPasteboard::generalPasteboard()->setItems(items.get());
    clearSelection(true);
}

void YJIDocumentPicker::sendToCameraRoll(NSObject*) {
    TQSDocumentStoreFileItem* item = singleSelectedFileItem();
    if (!item || !delegateAnswers("documentPicker:cameraRollImageForFileItem:"))
        return;
    // The answer arrives as a plain object; the cast gives null for anything but an image, and
    // nothing is then saved.
    Ref<UIImage> image = cast<UIImage>(sendMessage<id>(_delegate, "documentPicker:cameraRollImageForFileItem:", this,
                                                       static_cast<NSObject*>(item)).get());
    if (!image)
        return;
    // Saving finishes later, and the callback speaks up only on an error. The selection stays as
    // it was, unlike after copying.
    UIImageWriteToSavedPhotosAlbum(image.get(), [](NSError* error) {
        if (error)
            YJIPresentError(error);
    });
}

void YJIDocumentPicker::printDocument(NSObject*) {
    TQSDocumentStoreFileItem* item = singleSelectedFileItem();
    if (!item || !delegateAnswers("documentPicker:printFileItem:fromButton:"))
        return;
    // The delegate does the printing. It gets the export button along with the item, so it can
    // tell which control the request came from.
    sendMessage<void>(_delegate, "documentPicker:printFileItem:fromButton:", this, static_cast<NSObject*>(item),
                      static_cast<NSObject*>(_exportItem.get()));
}
