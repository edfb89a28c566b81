/*
 * Keeps the list of an action's attachments and shows it in a table where they can be added,
 * copied, deleted and opened. While the database is still loading, a row is a dictionary pointing
 * to a file in Documents; afterwards it is a model object, and changes to the list are written
 * back into the action's note. Shared helpers turn either form into an extension, a kind, data or
 * a file wrapper, so the table code seldom needs to know which it has. The list, the playback
 * index and the recording state together decide what a row shows. setup creates the list and
 * connects the table, so it has to come first.
 */
#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Attachments/AttachmentImages.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/QuickEntryEditor.h"
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipMember.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSSet.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(ActionEditorAttachmentsTab, ActionEditorTab)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool attachmentsTabOperationsRegistered =
    registerMethod<&ActionEditorAttachmentsTab::editAttachments>(ActionEditorAttachmentsTab::classObject(),
                                                                 "editAttachments:") &&
    registerMethod<&ActionEditorAttachmentsTab::addPhoto>(ActionEditorAttachmentsTab::classObject(), "addPhoto:") &&
    registerMethod<&ActionEditorAttachmentsTab::recordOrStop>(ActionEditorAttachmentsTab::classObject(), "recordOrStop:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Serves both as the key in quick entry dictionaries and as the model attribute, which lets
// nameOfAttachment read either form through valueForKey.
constexpr NSString* NameKey = NS("name");
// Found only in quick entry dictionaries, where the number is one of the three parts from which
// the file path is rebuilt.
constexpr NSString* AttachmentNumberKey = NS("attachmentNumber");
// Only ordinary attachment rows carry this identifier. The levels cell and the blank cell are made
// without one, so they do not come back through the reuse queue.
constexpr NSString* AttachmentCellIdentifier = NS("attachment_cell");
constexpr CGFloat RowFontSize = 14;

struct MIMEEntry {
    const char* extension;
    const char* type;
};

// Extensions are in lower case and without a dot, because the lookup is an exact match.
// kindForExtension reads just the front of the type, so adding a row here also changes how such
// files open: an extension that is missing goes to the open-in menu.
constexpr MIMEEntry MIMETable[] = {
    {"txt", "text/plain"},
    {"text", "text/plain"},
    {"log", "text/plain"},
    {"list", "text/plain"},
    {"in", "text/plain"},
    {"def", "text/plain"},
    {"conf", "text/plain"},
    {"html", "text/html"},
    {"tiff", "image/tiff"},
    {"tif", "image/tiff"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"gif", "image/gif"},
    {"webarchive", "application/x-webarchive"},
    {"rtfd", "application/x-rtfd"},
    {"pages", "application/x-iwork-pages-sffpages"},
    {"numbers", "application/x-iwork-numbers-sffnumbers"},
    {"key", "application/x-iwork-keynote-sffkey"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"xls", "application/vnd.ms-excel"},
    {"rtf", "application/rtf"},
    {"doc", "application/msword"},
    {"pdf", "application/pdf"},
};

// Makes the small picture stored beside an attachment for its row. The result is null if scaling
// gives no image, and callers pass that on as no thumbnail.
Ref<NSData> previewPNGDataOfImage(UIImage* image) {
    Ref<UIImage> preview = ScaledImageWithMaxDimension(image, ActionEditorAttachmentsTab::PreviewMaxSize);
    return preview ? UIImagePNGRepresentation(preview.get()) : nullptr;
}

// A null string matches nothing, so callers can compare a missing name or extension without
// testing it first.
bool isString(NSString* string, const char* text) {
    return string && string->isEqualToString(NSString::stringWithUTF8String(text).get());
}

}  // namespace

ActionEditorAttachmentsTab::~ActionEditorAttachmentsTab() {
    // There may be no recording on disk, so the result of the removal is ignored.
    if (_soundFileURL)
        (void)NSFileManager::defaultManager()->removeItemAtPath_error(_soundFileURL->path(), nullptr);
    // Recorder, player and table may be held elsewhere and live longer than the tab. Taking the
    // tab out of them keeps a late callback from reaching a destroyed object.
    if (_audioRecorder)
        _audioRecorder->setDelegate(nullptr);
    if (_audioPlayer)
        _audioPlayer->setDelegate(nullptr);
    resignAudioSessionDelegate();
    if (_documentInteractionController)
        _documentInteractionController->dismissMenuAnimated(false);
    // Catches temporary files written since the last dismissal; when none are registered this does
    // nothing.
    removeTemporaryAttachmentFiles();
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
        _tableView->setAttachmentsDataSource(nullptr);
    }
}

NSString* ActionEditorAttachmentsTab::mimeTypeForExtension(NSString* extension) {
    // Built on the first call and then kept for the life of the process by giving up the
    // reference. The strings returned below belong to this table, which is why a plain pointer can
    // be handed out.
    static NSDictionary* table = [] {
        Ref<NSMutableDictionary> types = NSMutableDictionary::dictionary();
        for (const MIMEEntry& entry : MIMETable)
            types->setObject_forKey(NSString::stringWithUTF8String(entry.type).get(),
                                    NSString::stringWithUTF8String(entry.extension).get());
        return types.leakRef();
    }();
    return extension ? cast<NSString>(table->objectForKey(extension)) : nullptr;
}

// Expects the extension in lower case, as extensionForAttachment delivers it. For example html
// maps to text/html and gives Document, png gives Image, caf gives Audio, and zip, which the table
// lacks, gives Other.
AttachmentKind ActionEditorAttachmentsTab::kindForExtension(NSString* extension) {
    // Sound is recognised before the table is asked, since the table has no entry for either
    // extension and they would otherwise end up as Other.
    if (isString(extension, "caf") || isString(extension, "m4a"))
        return AttachmentKind::Audio;
    NSString* type = mimeTypeForExtension(extension);
    if (type && type->hasPrefix(NS("image/")))
        return AttachmentKind::Image;
    if (type && (type->hasPrefix(NS("text/")) || type->hasPrefix(NS("application/"))))
        return AttachmentKind::Document;
    return AttachmentKind::Other;
}

Ref<NSString> ActionEditorAttachmentsTab::temporaryFileNameForAttachmentName(NSString* name, NSString* extension) {
    // Names come from other devices: whatever they hold, the file stays one name in the folder.
    Ref<NSString> file = name ? name->stringByReplacingOccurrencesOfString_withString(NS("/"), NS("_")) : nullptr;
    // An empty name cannot name a file, and the two dot names would mean the folder itself or its
    // parent, so all of them are replaced.
    if (!file || file->length() == 0 || isString(file.get(), ".") || isString(file.get(), ".."))
        file = EditorLocalizedString(NS("Attachment"));
    // The extension is added only if the name does not already end in it, ignoring the case of the
    // name. With pdf, Plan.PDF stays as it is, Plan becomes Plan.pdf and a/b becomes a_b.pdf.
    if (extension && extension->length() > 0 && !pathExtension(file.get())->lowercaseString()->isEqualToString(extension))
        file = NSString::stringWithFormat(NS("%@.%@"), file.get(), extension);
    return file;
}

// Null when the tab sits in another kind of editor; the quick entry helpers use that as their
// signal to do nothing.
QuickEntryEditor* ActionEditorAttachmentsTab::quickEntryEditor() const { return cast<QuickEntryEditor>(itemEditor()); }

NSString* ActionEditorAttachmentsTab::nameOfAttachment(NSObject* attachment) const {
    return attachment ? cast<NSString>(attachment->valueForKey(NameKey).get()) : nullptr;
}

// Rebuilds the path from the quick entry number, the attachment number and the name.
// addQuickEntryAttachment places the file with the same three values, so changing one of them in
// an entry would lose its file. Model attachments give null.
Ref<NSString> ActionEditorAttachmentsTab::quickEntryFilePath(NSObject* attachment) const {
    QuickEntryEditor* editor = quickEntryEditor();
    auto* entry = cast<NSDictionary>(attachment);
    auto* number = entry ? cast<NSNumber>(entry->objectForKey(AttachmentNumberKey)) : nullptr;
    if (!editor || !number)
        return nullptr;
    return QuickEntryEditor::attachmentFilePath(editor->quickEntryNumber(), number->integerValue(), nameOfAttachment(entry));
}

// Kinds and contents.

Ref<NSString> ActionEditorAttachmentsTab::extensionForAttachment(NSObject* attachment) {
    // Quick entry rows take the extension from the stored name. Model attachments take it from the
    // first item of their zipped contents instead, so the attachment's name plays no part there.
    if (auto* entry = cast<NSDictionary>(attachment))
        return pathExtension(cast<NSString>(entry->objectForKey(NameKey)))->lowercaseString();
    auto* model = cast<TQMAttachment>(attachment);
    if (!model)
        return nullptr;
    Ref<NSString> fileName;
    // With this value set, the contents are looked up in a stored archive; without it, they are
    // still expected as zip members held by the attachment.
    if (model->valueForKey(TQMContainingTransactionHintKey)) {
        Ref<NSError> error;
        Ref<YJUnzipArchive> archive = model->findUnzipArchive(&error);
        Ref<NSArray> entries = archive ? model->readUnzipEntriesFromArchive_error(archive.get(), &error) : nullptr;
        if (!entries || entries->count() == 0) {
            NSLog(NS("Error reading zip entries: %@"), error ? error->localizedDescription().get() : nullptr);
            return nullptr;
        }
        fileName = cast<YJUnzipEntry>(entries->objectAtIndex(0))->name();
    } else if (NSArray* members = model->rootZipMembers(); members && members->count() > 0) {
        fileName = cast<YJZipMember>(members->objectAtIndex(0))->name();
    }
    // Lower case is what the MIME table and the sound test compare against: Report.PDF gives pdf.
    // Without any file name the result is null, which counts as Other.
    return fileName ? pathExtension(fileName.get())->lowercaseString() : nullptr;
}

AttachmentKind ActionEditorAttachmentsTab::kindForAttachment(NSObject* attachment) {
    return kindForExtension(extensionForAttachment(attachment).get());
}

// Yields the bytes of a single file. This and fileWrapperForAttachment call each other, but for
// opposite forms: dictionaries are read here and wrapped there, models are unwrapped here, so the
// calls do not go round in a loop.
Ref<NSData> ActionEditorAttachmentsTab::dataForAttachment(NSObject* attachment) {
    if (cast<NSDictionary>(attachment)) {
        Ref<NSString> path = quickEntryFilePath(attachment);
        if (!path)
            return nullptr;
        Ref<NSError> error;
        Ref<NSData> data = NSData::dataWithContentsOfFile_options_error(path.get(), 0, &error);
        if (!data)
            NSLog(NS("Error reading quick entry attachment file: %@ - %@"), path.get(),
                  error ? error->localizedDescription().get() : nullptr);
        return data;
    }
    auto* model = cast<TQMAttachment>(attachment);
    Ref<NSFileWrapper> wrapper = model ? fileWrapperForAttachment(model) : nullptr;
    // A package is a folder and has no single run of bytes, so it yields null and cannot be copied
    // or previewed as an image.
    return wrapper && wrapper->isRegularFile() ? Ref<NSData>(wrapper->regularFileContents()) : nullptr;
}

// Gives either form of attachment as a file wrapper, which may be a folder for packages. Null
// means the contents could not be read.
Ref<NSFileWrapper> ActionEditorAttachmentsTab::fileWrapperForAttachment(NSObject* attachment) {
    if (cast<NSDictionary>(attachment)) {
        Ref<NSData> data = dataForAttachment(attachment);
        if (!data) {
            NSLog(NS("Error reading Quick Entry attachment data into file wrapper: %@"), nameOfAttachment(attachment));
            return nullptr;
        }
        Ref<NSFileWrapper> wrapper = NSFileWrapper::initRegularFileWithContents(data.get());
        // The bytes alone carry no name, so the entry's name is attached to the wrapper here.
        wrapper->setPreferredFilename(nameOfAttachment(attachment));
        return wrapper;
    }
    auto* model = cast<TQMAttachment>(attachment);
    if (!model)
        return nullptr;
    if (!model->valueForKey(TQMContainingTransactionHintKey)) {
        NSArray* members = model->rootZipMembers();
        // A single member held in memory can be turned into a wrapper directly, without going
        // through an archive.
        if (members && members->count() == 1)
            return cast<YJZipMember>(members->objectAtIndex(0))->fileWrapperRepresentation();
        // With no member or several, the contents are read from the archive below, so pending
        // changes are saved first to give that read something to find.
        if (AppController* delegate = cast<AppController>(AppController_Common::appController()))
            delegate->saveTransactionIfNeeded();
    }
    Ref<NSError> error;
    Ref<NSFileWrapper> wrapper = model->readUnzipEntriesIntoFileWrapper(&error);
    if (!wrapper)
        NSLog(NS("Error reading attachment data into file wrapper: %@"),
              error ? error->localizedDescription().get() : nullptr);
    return wrapper;
}

// Tab events.

void ActionEditorAttachmentsTab::setup() {
    ActionEditorTab::setup();
    // One fixed file serves all recordings of this tab, and the destructor deletes it.
    _soundFileURL = NSURL::fileURLWithPath(stringByAppendingPathComponent(
        ApplicationContainerPath(ApplicationContainerFolder::Documents).get(), NS("Recording.caf")).get());
    _audioLevelsView = make<AudioLevelsView>(AudioLevelsFrame);
    // NoRow stands for nothing being played; the table compares row numbers with this index to
    // find the row that shows levels.
    _playbackAttachmentIndex = NoRow;
    // An empty list, not null, is put in place before the table gets its data source, because the
    // row count is read from it without a test.
    _attachments = NSMutableArray::array();
    if (_tableView) {
        _tableView->setDataSource(this);
        _tableView->setDelegate(this);
        _tableView->setAttachmentsDataSource(this);
    }
}

void ActionEditorAttachmentsTab::actionChanged() {
    // The delegate is cleared before stopping, so that a recording cut off by the switch to
    // another action is not reported back to the tab.
    if (_audioRecorder) {
        _audioRecorder->setDelegate(nullptr);
        _audioRecorder->stop();
        _audioRecorder = nullptr;
    }
    if (_audioPlayer) {
        _audioPlayer->setDelegate(nullptr);
        _audioPlayer->stop();
        _audioPlayer = nullptr;
    }
    // The index refers to a row of the old action's list, so it is reset before the new list is
    // loaded and the table redrawn.
    _playbackAttachmentIndex = NoRow;
    detachAudioLevelsView();
    reloadAttachments();
    if (_tableView)
        _tableView->reloadData();
}

// Replaces the list with what the action's note holds. With the database still loading or no live
// action the list becomes empty, which is why adding and deleting quick entry rows work on the
// list directly and do not come through here.
void ActionEditorAttachmentsTab::reloadAttachments() {
    if (isDatabaseStillLoading() || !liveAction()) {
        _attachments = NSMutableArray::array();
        return;
    }
    Ref<NSArray> attachments;
    liveAction()->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, nullptr);
    // Filled as a new mutable array, so later additions and removals here do not touch the array
    // the note handed out.
    _attachments = NSMutableArray::array();
    if (attachments)
        _attachments->addObjectsFromArray(attachments.get());
}

void ActionEditorAttachmentsTab::viewWillAppear(bool) {
    // Scrolling to a row that does not exist raises an exception in UITableView, hence the test
    // for an empty list.
    if (_tableView && _attachments->count() > 0)
        _tableView->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(0, 0).get(),
                                                                     UITableViewScrollPositionTop, false);
    updateRecordButton();
    // Paired with the resignation in viewWillDisappear; the destructor resigns as well, in case
    // the tab goes without disappearing first.
    becomeAudioSessionDelegate();
}

void ActionEditorAttachmentsTab::viewDidAppear(bool) {
    if (_tableView)
        _tableView->flashScrollIndicators();
}

void ActionEditorAttachmentsTab::viewWillDisappear(bool) {
    stopRecordingAndBlockIfNecessary();
    stopPlaying();
    resignAudioSessionDelegate();
}

// Ends sound before the temporary files are removed. The quick entry files in Documents are left
// alone here; only cancelling deletes those.
void ActionEditorAttachmentsTab::editorWillDismiss() {
    stopRecordingAndBlockIfNecessary();
    stopPlaying();
    removeTemporaryAttachmentFiles();
}

void ActionEditorAttachmentsTab::editorWillSave() { editorWillDismiss(); }

void ActionEditorAttachmentsTab::editorWillCancel() {
    // Dismissal comes first, so that recording and playback have been told to stop before the
    // attachment files are deleted.
    editorWillDismiss();
    removeQuickEntryAttachmentFiles();
}

void ActionEditorAttachmentsTab::hideNonmodalPopovers(NSInteger) {
    if (_documentInteractionController)
        _documentInteractionController->dismissMenuAnimated(false);
    if (_imageSourceTypeActionSheet) {
        // Dismissal leads to the delegate method below, which clears the member, so a local
        // reference keeps the sheet alive during the call. Passing the cancel index means no image
        // picker is opened.
        Ref<UIActionSheet> sheet = _imageSourceTypeActionSheet;
        sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
    }
}

void ActionEditorAttachmentsTab::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {
    if (_documentInteractionController)
        _documentInteractionController->dismissMenuAnimated(false);
    // The menu was placed against a row rectangle from before the rotation. Dropping the
    // controller makes openIn build a new one the next time.
    _documentInteractionController = nullptr;
}

// Buttons.

void ActionEditorAttachmentsTab::editAttachments(NSObject* sender) {
    if (isPlaying() || !_tableView)
        return;
    // The new state is the opposite of the current one, and the title names what the next tap will
    // do: Done while editing, Edit otherwise.
    const bool editing = !_tableView->isEditing();
    _tableView->setEditing_animated(editing, true);
    if (auto* item = cast<UIBarButtonItem>(sender))
        item->setTitle(EditorLocalizedString(editing ? NS("Done") : NS("Edit")).get());
    else if (auto* button = cast<UIButton>(sender))
        button->setTitle_forState(EditorLocalizedString(editing ? NS("Done") : NS("Edit")).get(), UIControlStateNormal);
}

void ActionEditorAttachmentsTab::addPhoto(NSObject*) {
    // Without a camera there is nothing to choose between, so the library opens at once.
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) {
        addPhotoUsingImagePickerSource(UIImagePickerControllerSourceTypePhotoLibrary);
        return;
    }
    // The order in which buttons are added fixes their indices: 0 takes a photo, 1 opens the
    // library, 2 cancels. The dismissal handler relies on these numbers, so both have to change
    // together.
    _imageSourceTypeActionSheet = make<UIActionSheet>();
    _imageSourceTypeActionSheet->addButtonWithTitle(EditorLocalizedString(NS("Take Photo")).get());
    _imageSourceTypeActionSheet->addButtonWithTitle(EditorLocalizedString(NS("Choose From Library")).get());
    _imageSourceTypeActionSheet->setCancelButtonIndex(
        _imageSourceTypeActionSheet->addButtonWithTitle(EditorLocalizedString(NS("Cancel")).get()));
    _imageSourceTypeActionSheet->setDelegate(this);
    if (_pictureButton)
        _imageSourceTypeActionSheet->showFromRect_inView_animated(_pictureButton->bounds(), _pictureButton.get(), true);
}

void ActionEditorAttachmentsTab::actionSheet_didDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) {
    if (sheet != _imageSourceTypeActionSheet.get())
        return;
    // Cleared before a picker is presented, so that hideNonmodalPopovers no longer finds a sheet
    // to dismiss. Cancelling, index 2, matches neither branch and ends here.
    _imageSourceTypeActionSheet = nullptr;
    if (index == 0)
        addPhotoUsingImagePickerSource(UIImagePickerControllerSourceTypeCamera);
    else if (index == 1)
        addPhotoUsingImagePickerSource(UIImagePickerControllerSourceTypePhotoLibrary);
}

void ActionEditorAttachmentsTab::addPhotoUsingImagePickerSource(UIImagePickerControllerSourceType source) {
    // The source can be asked for without being available, so the library stands in for it.
    if (!UIImagePickerController::isSourceTypeAvailable(source))
        source = UIImagePickerControllerSourceTypePhotoLibrary;
    _imagePicker = make<UIImagePickerController>();
    _imagePicker->setSourceType(source);
    _imagePicker->setImagePickerDelegate(this);
    // The camera is presented modally from the split view, the library in a popover at the picture
    // button. dismissImagePicker tells the two apart by the same source type, so the choice has to
    // stay the same in both places.
    if (source == UIImagePickerControllerSourceTypeCamera) {
        AppController* delegate = cast<AppController>(AppController_Common::appController());
        if (UIViewController* split = delegate ? delegate->splitViewController() : nullptr)
            split->presentModalViewController_animated(_imagePicker.get(), true);
        return;
    }
    if (ItemEditor* editor = itemEditor())
        editor->showControllerInPopover_inView_withSize(_imagePicker.get(), _pictureButton.get(), CGSizeZero);
}

void ActionEditorAttachmentsTab::imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                                    NSDictionary* info) {
    // dismissImagePicker clears the member that may hold the last reference, so this one keeps the
    // picker alive until the method returns.
    Ref<UIImagePickerController> hold = picker;
    // A version the user has cropped or moved takes precedence; the original is used only when
    // there is none.
    auto* image = info ? cast<UIImage>(info->objectForKey(UIImagePickerControllerEditedImage)) : nullptr;
    if (!image && info)
        image = cast<UIImage>(info->objectForKey(UIImagePickerControllerOriginalImage));
    if (!image)
        return;
    // The longer side of the screen is the limit for the stored picture: on a screen of 768 by
    // 1024 points it is 1024.
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    Ref<UIImage> scaled = ScaledImageWithMaxDimension(image, std::max(screen.width, screen.height));
    Ref<NSData> data = scaled ? UIImageJPEGRepresentation(scaled.get(), JPEGQuality) : nullptr;
    if (!data)
        return;
    const bool camera = picker->sourceType() == UIImagePickerControllerSourceTypeCamera;
    // The thumbnail is made from the picture as picked, not from the reduced one. The two fixed
    // names also matter later: the table recognises them and shows a sentence with the date in
    // their place.
    saveImageWithData_thumbnailData_attachmentName(data.get(), previewPNGDataOfImage(image).get(),
                                                   camera ? NS("Photo.jpg") : NS("Image.jpg"));
    dismissImagePicker(picker);
    EditorSetUndoActionName(camera ? NS("Add Photo") : NS("Add Image Attachment"));
}

void ActionEditorAttachmentsTab::imagePickerControllerDidCancel(UIImagePickerController* picker) {
    Ref<UIImagePickerController> hold = picker;
    dismissImagePicker(picker);
}

void ActionEditorAttachmentsTab::dismissImagePicker(UIImagePickerController* picker) {
    if (picker->sourceType() == UIImagePickerControllerSourceTypeCamera)
        picker->dismissModalViewControllerAnimated(true);
    else if (ItemEditor* editor = itemEditor())
        editor->dismissPopoverAnimated(true);
    // Only the current picker is forgotten; a late callback from an earlier one leaves a newer
    // picker in place.
    if (picker == _imagePicker.get())
        _imagePicker = nullptr;
}

// Storing and deleting.

void ActionEditorAttachmentsTab::saveImageWithData_thumbnailData_attachmentName(NSData* data, NSData* thumbnail,
                                                                                NSString* name) {
    // Before the database is ready there is no model object to own the data, so it goes into a
    // file. The thumbnail is not kept in that case, and such rows show no picture.
    if (isDatabaseStillLoading()) {
        // The function object holds its own reference to the data, so it does not depend on the
        // caller's pointer.
        Ref<NSData> contents = data;
        addQuickEntryAttachment(name, [contents](NSString* path) {
            return contents->writeToFile_options_error(path, NSDataWritingAtomic, nullptr);
        });
        return;
    }
    addAttachmentWithName_flatFileContents_thumbnailData(name, data, thumbnail);
}

// Adds a row backed by a file while the database is loading. The caller supplies how the file gets
// to the path worked out here, and false means neither the list nor the counter has changed.
bool ActionEditorAttachmentsTab::addQuickEntryAttachment(NSString* name,
                                                         const std::function<bool(NSString* path)>& placeFile) {
    QuickEntryEditor* editor = quickEntryEditor();
    if (!editor)
        return false;
    const NSInteger number = editor->nextAttachmentNumber();
    Ref<NSError> error;
    if (!ApplicationContainerDirectory(ApplicationContainerFolder::Documents, &error))
        return false;
    if (!placeFile(QuickEntryEditor::attachmentFilePath(editor->quickEntryNumber(), number, name).get()))
        return false;
    // The counter moves on only once the file is in place, so a failed attempt leaves its number
    // free. If the next number is 4, this file gets 4 and the one after it 5.
    editor->setNextAttachmentNumber(number + 1);
    Ref<NSMutableDictionary> entry = NSMutableDictionary::dictionary();
    // These three values are what the rest of the tab reads back: the name for title and
    // extension, the date for the row text, the number for the file path.
    entry->setObject_forKey(name, NameKey);
    entry->setObject_forKey(NSDate::date().get(), TQMDateAddedKey);
    entry->setObject_forKey(NSNumber::numberWithInteger(number).get(), AttachmentNumberKey);
    if (!_attachments)
        _attachments = NSMutableArray::array();
    _attachments->addObject(entry.get());
    if (_tableView)
        _tableView->reloadData();
    return true;
}

void ActionEditorAttachmentsTab::addAttachmentWithName_flatFileContents_thumbnailData(NSString* name, NSData* contents,
                                                                                    NSData* thumbnail) {
    TQMTask* action = liveAction();
    if (!action)
        return;
    // The data goes into a new attachment owned by the action; if none comes back, the list and
    // the note stay as they were.
    Ref<TQMAttachment> attachment = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(action, name, contents);
    if (!attachment)
        return;
    attachment->setValue_forKey(NSDate::date().get(), TQMDateAddedKey);
    attachment->setValue_forKey(thumbnail, TQMPreviewPNGDataKey);
    _attachments->addObject(attachment.get());
    // The note holds the attachments, so a change to the list has to be written there too or the
    // next reload would undo it.
    writeNoteWithAttachments(_attachments.get());
    if (_tableView)
        _tableView->reloadData();
}

// Changes only the attachments of the note. Text and other elements are read first and handed back
// with the new list, because the setter takes all three together.
void ActionEditorAttachmentsTab::writeNoteWithAttachments(NSArray* attachments) {
    TQMTask* action = liveAction();
    Ref<NSArray> otherElements;
    Ref<NSString> text = action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(nullptr, &otherElements);
    action->setPlainTextNote_attachments_otherAttachmentElements(text ? text.get() : NS(""), attachments,
                                                                 otherElements.get());
}

void ActionEditorAttachmentsTab::deleteAttachmentAtIndex(NSUInteger index) {
    if (index >= _attachments->count())
        return;
    Ref<NSObject> attachment = _attachments->objectAtIndex(index);
    // With the database loaded, the note is the record: the shortened list is written to it and
    // then read back, so the list matches what was stored.
    if (!isDatabaseStillLoading()) {
        _attachments->removeObjectAtIndex(index);
        writeNoteWithAttachments(_attachments.get());
        reloadAttachments();
        return;
    }
    // For a quick entry the file is deleted first. A failure is only logged and the row still
    // goes, since the table is about to animate out exactly one row.
    if (Ref<NSString> path = quickEntryFilePath(attachment.get())) {
        Ref<NSError> error;
        if (!NSFileManager::defaultManager()->removeItemAtPath_error(path.get(), &error))
            NSLog(NS("Error removing attachment from filesystem: %@"), error ? error->localizedDescription().get() : nullptr);
    }
    _attachments->removeObjectAtIndex(index);
}

void ActionEditorAttachmentsTab::removeQuickEntryAttachmentFiles() {
    // Once the database is loaded, the rows are model objects without files of their own in
    // Documents, so there is nothing to delete.
    if (!isDatabaseStillLoading() || !_attachments)
        return;
    for (const id& object : *_attachments) {
        Ref<NSString> path = quickEntryFilePath(object.get());
        Ref<NSError> error;
        if (path && !NSFileManager::defaultManager()->removeItemAtPath_error(path.get(), &error))
            NSLog(NS("Error removing temporary attachment file: %@ - %@"), path.get(),
                  error ? error->localizedDescription().get() : nullptr);
    }
    // The entry is gone with its files.
    _attachments = NSMutableArray::array();
}

// Table.

NSInteger ActionEditorAttachmentsTab::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    // A running recording adds a row at the end for the levels view: with 3 attachments there are
    // 4 rows, and row 3 lies past the end of the list.
    return static_cast<NSInteger>(_attachments->count()) + (isRecording() ? 1 : 0);
}

// Builds the row for the sound being played or recorded. There is one levels view for the whole
// tab, so it is taken out of its previous cell before it goes into this one.
Ref<UITableViewCell> ActionEditorAttachmentsTab::levelsCell() {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    cell->setFrame(CGRectMake(0, 0, 340, 44));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    detachAudioLevelsView();
    cell->contentView()->addSubview(_audioLevelsView.get());
    // The player is asked first; the recorder is metered only when no player exists.
    if (_audioPlayer)
        _audioLevelsView->startMeteringLevelsForAudioPlayer(_audioPlayer.get());
    else if (_audioRecorder)
        _audioLevelsView->startMeteringLevelsForAudioRecorder(_audioRecorder.get());
    return cell;
}

Ref<UITableViewCell> ActionEditorAttachmentsTab::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                NSIndexPath* indexPath) {
    const NSInteger index = row(indexPath);
    // Two rows lead to the levels cell: the attachment being played, found by its index, and the
    // extra recording row, whose index equals the number of attachments.
    if (index == _playbackAttachmentIndex || index >= static_cast<NSInteger>(_attachments->count()))
        return levelsCell();
    NSObject* attachment = _attachments->objectAtIndex(static_cast<NSUInteger>(index));
    auto* model = cast<TQMAttachment>(attachment);
    // A deleted model object can still be in the list for a moment. It gets a blank row, so that
    // its values are not read any more.
    if (model && model->isDeleted()) {
        Ref<UITableViewCell> empty = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        empty->setFrame(CGRectMake(0, 0, 200, 44));
        empty->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return empty;
    }
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(AttachmentCellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, AttachmentCellIdentifier);
    NSString* name = nameOfAttachment(attachment);
    // The names given to pictures and recordings made in the app say little, so a sentence with
    // the date is shown for them. Other names appear as they are, and a missing date leaves its
    // place blank.
    NSString* format = isString(name, "Photo.jpg")   ? NS("Picture taken %@")
                       : isString(name, "Image.jpg") ? NS("Image added %@")
                       : isString(name, "Audio.caf") ? NS("Audio recorded %@")
                                                     : nullptr;
    Ref<NSString> text = name;
    if (format) {
        auto* added = cast<NSDate>(attachment->valueForKey(TQMDateAddedKey).get());
        text = NSString::stringWithFormat(EditorLocalizedString(format).get(),
                                          added ? humanReadableDateAndTimeString(added).get() : NS(""));
    }
    cell->textLabel()->setText(text.get());
    // Font and colour are set every time because a reused cell may still have the grey Loading
    // text that starting playback gives it.
    cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(RowFontSize).get());
    cell->textLabel()->setTextColor(UIColor::blackColor().get());
    Ref<UIImage> preview = model ? TQMAttachment_Images::previewImage(model) : nullptr;
    // Set even when there is no preview, so that a reused cell does not keep the picture of
    // another attachment.
    cell->imageView()->setImage(preview.get());
    const AttachmentKind kind = kindForAttachment(attachment);
    // The arrow marks rows that open a view inside the app; sounds play in place and other files
    // go to the open-in menu.
    cell->setAccessoryType(kind == AttachmentKind::Image || kind == AttachmentKind::Document
                               ? UITableViewCellAccessoryDisclosureIndicator
                               : UITableViewCellAccessoryNone);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    return cell;
}

bool ActionEditorAttachmentsTab::tableView_canEditRowAtIndexPath(UITableView*, NSIndexPath*) {
    // Inserting or removing a row would shift the indices that playback and the extra recording
    // row depend on.
    return !isRecording() && !isPlaying();
}

void ActionEditorAttachmentsTab::tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView,
                                                                                UITableViewCellEditingStyle,
                                                                                NSIndexPath* indexPath) {
    const NSInteger index = row(indexPath);
    // The levels rows are refused as well: the one being played by its index, the recording row
    // because it lies past the end.
    if (index == _playbackAttachmentIndex || index < 0 || index >= static_cast<NSInteger>(_attachments->count()))
        return;
    // The list has to be one shorter before the table is told, as UITableView compares the counts:
    // removing one of 4 rows must leave 3, or it raises an exception.
    deleteAttachmentAtIndex(static_cast<NSUInteger>(index));
    tableView->deleteRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(indexPath).get(),
                                                       UITableViewRowAnimationFade);
}

void ActionEditorAttachmentsTab::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    openAttachmentAtIndexPath(indexPath);
    tableView->deselectRowAtIndexPath_animated(indexPath, false);
}

// The long-press menu.

bool ActionEditorAttachmentsTab::tableView_canCopyAttachmentAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const NSInteger index = row(indexPath);
    if (index < 0 || index >= static_cast<NSInteger>(_attachments->count()))
        return false;
    // Copying is offered for images alone, so the menu for other kinds has no copy entry.
    return kindForAttachment(_attachments->objectAtIndex(static_cast<NSUInteger>(index))) == AttachmentKind::Image;
}

void ActionEditorAttachmentsTab::tableView_writeAttachmentAtIndexPath_toPasteboard(UITableView*, NSIndexPath* indexPath,
                                                                                   UIPasteboard* pasteboard) {
    const NSInteger index = row(indexPath);
    if (index < 0 || index >= static_cast<NSInteger>(_attachments->count()))
        return;
    NSObject* attachment = _attachments->objectAtIndex(static_cast<NSUInteger>(index));
    // The pasteboard wants a type identifier, which the system derives from the extension: png
    // gives public.png. Without a type or without data the pasteboard is left as it was.
    Ref<NSString> type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension,
                                                               extensionForAttachment(attachment).get(), nullptr);
    Ref<NSData> data = dataForAttachment(attachment);
    if (type && data)
        pasteboard->setData_forPasteboardType(data.get(), type.get());
}

bool ActionEditorAttachmentsTab::tableView_canCreateAttachmentFromPasteboard(UITableView*, UIPasteboard* pasteboard) {
    Ref<NSArray> types = NSArray::arrayWithObjects({UIPasteboardTypeJPEG, UIPasteboardTypePNG});
    return pasteboard && pasteboard->containsPasteboardTypes(types.get());
}

void ActionEditorAttachmentsTab::tableView_createAttachmentFromPasteboard(UITableView* tableView, UIPasteboard* pasteboard) {
    NSString* type = nullptr;
    NSString* name = nullptr;
    // PNG is tried first, so a pasteboard that offers both formats is read as PNG and nothing is
    // lost to JPEG compression.
    if (pasteboard->containsPasteboardTypes(NSArray::arrayWithObject(UIPasteboardTypePNG).get())) {
        type = UIPasteboardTypePNG;
        name = NS("Pasted Image.png");
    } else if (pasteboard->containsPasteboardTypes(NSArray::arrayWithObject(UIPasteboardTypeJPEG).get())) {
        type = UIPasteboardTypeJPEG;
        name = NS("Pasted Image.jpg");
    } else {
        return;
    }
    Ref<NSData> data = pasteboard->dataForPasteboardType(type);
    if (!data)
        return;
    // Decoded only for the thumbnail. The pasted bytes are stored as they came, without the
    // scaling that picked photos get, and are stored even when they do not decode.
    Ref<UIImage> image = UIImage::imageWithData(data.get());
    saveImageWithData_thumbnailData_attachmentName(data.get(), image ? previewPNGDataOfImage(image.get()).get() : nullptr,
                                                   EditorLocalizedString(name).get());
    // New attachments go to the end and the table has been reloaded by then, so the last row is
    // the pasted one: with 5 attachments that is row 4.
    if (_attachments->count() > 0) {
        tableView->scrollToRowAtIndexPath_atScrollPosition_animated(
            indexPathForRow_inSection(static_cast<NSInteger>(_attachments->count()) - 1, 0).get(),
            UITableViewScrollPositionBottom, true);
        tableView->flashScrollIndicators();
    }
}

bool ActionEditorAttachmentsTab::tableView_canDeleteAttachmentAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const NSInteger index = row(indexPath);
    // The range test also excludes any row past the list, and the table has only the one section,
    // 0.
    return !isRecording() && !isPlaying() && section(indexPath) == 0 && index >= 0 &&
           index < static_cast<NSInteger>(_attachments->count());
}

void ActionEditorAttachmentsTab::tableView_deleteAttachmentAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // The menu goes through the same code as the delete button in editing mode, so both refuse the
    // same rows and animate alike.
    tableView_commitEditingStyle_forRowAtIndexPath(tableView, UITableViewCellEditingStyleDelete, indexPath);
}
