// Opening an attachment from the attachments tab: documents in the web view (packages zipped
// first), images in the preview popover, recordings inline, anything else through the open-in
// menu. Every file written into the temporary folder for this is removed when the editor goes.
#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditorAttachmentsTab.h"
#include "app/Classes/Editors/Attachments/ImageAttachmentViewController.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/WebViewController.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipMember.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

// The shared controller is declared through its common base and cast to this app's class here; the
// result is tested before use.
AppController* openingApplication() { return cast<AppController>(AppController_Common::appController()); }

// The wrapper's files at the path: regular files and folders; links are left out, since a link
// from another device could point anywhere.
bool writeFileWrapper(NSFileWrapper* wrapper, NSString* path, Ref<NSError>* outError) {
    NSFileManager* files = NSFileManager::defaultManager();
    if (wrapper->isRegularFile())
        return wrapper->regularFileContents()->writeToFile_options_error(path, NSDataWritingAtomic, outError);
    // A skipped link counts as success, so a package that contains one still gets its other files
    // written.
    if (!wrapper->isDirectory())
        return true;
    if (!files->createDirectoryAtPath_withIntermediateDirectories_attributes_error(path, true, nullptr, outError))
        return false;
    NSDictionary* children = wrapper->fileWrappers();
    Ref<NSArray> names = children ? children->allKeys() : NSArray::array();
    for (const id& name : *names) {
        auto* child = cast<NSFileWrapper>(children->objectForKey(name.get()));
        auto* childName = cast<NSString>(name.get());
        // Each key becomes a path component below, so an entry whose key isUsableChildName refuses
        // is passed over without failing the whole copy.
        if (!child || !childName || !NSFileWrapper::isUsableChildName(childName))
            continue;
        if (!writeFileWrapper(child, stringByAppendingPathComponent(path, childName).get(), outError))
            return false;
    }
    return true;
}

// Removes what lies at the path; nothing there is no failure.
bool removeExisting(NSString* path, Ref<NSError>* outError) {
    NSFileManager* files = NSFileManager::defaultManager();
    // The lookup describes a link itself and not its target, so a dangling link also counts as
    // something to remove. Its error is dropped because a missing item is an expected case.
    if (!files->attributesOfItemAtPath_error(path, nullptr))
        return true;
    return files->removeItemAtPath_error(path, outError);
}

// Builds the archive in steps that can each fail: clear the path, open, append the wrapper as one
// member, close. The caller gets true only if all of them succeed.
bool writeZipArchiveForFileWrapper(NSFileWrapper* wrapper, NSString* path, Ref<NSError>* outError) {
    if (!removeExisting(path, outError))
        return false;
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(path, outError);
    if (!archive)
        return false;
    Ref<YJZipMember> member = YJZipMember::initWithFileWrapper(wrapper);
    if (!member || !member->appendToZipArchive_fileNamePrefix_error(archive.get(), NS(""), outError))
        return false;
    // The result of closing is the result of the whole function, so an archive that could not be
    // finished is not shown.
    return archive->close(outError);
}

}  // namespace

// Notes a path for later removal. The set is made on first use and holds equal URLs once, so
// opening the same kind of document repeatedly does not pile up entries.
void ActionEditorAttachmentsTab::registerTemporaryFile(NSString* path) {
    if (!_temporaryAttachmentFileURLs)
        _temporaryAttachmentFileURLs = NSMutableSet::set();
    _temporaryAttachmentFileURLs->addObject(NSURL::fileURLWithPath(path).get());
}

// Runs both when the editor is dismissed and from the destructor. Dropping the set at the end
// makes the second run do nothing, and files registered afterwards start a new set.
void ActionEditorAttachmentsTab::removeTemporaryAttachmentFiles() {
    if (!_temporaryAttachmentFileURLs)
        return;
    Ref<NSArray> urls = _temporaryAttachmentFileURLs->allObjects();
    for (const id& object : *urls) {
        NSString* path = cast<NSURL>(object.get())->path();
        Ref<NSError> error;
        // A file that has already gone counts as removed, and one failure is logged without
        // keeping the rest from being tried.
        if (!removeExisting(path, &error))
            NSLog(NS("Error removing attachment at path: %@\nError: %@"), path,
                  error ? error->localizedDescription().get() : nullptr);
    }
    _temporaryAttachmentFileURLs = nullptr;
}

void ActionEditorAttachmentsTab::openAttachmentAtIndexPath(NSIndexPath* indexPath) {
    // While recording, the table has one row more than the list: with 3 attachments the levels row
    // is 3, which is out of range here, so tapping it does nothing.
    const NSInteger index = row(indexPath);
    if (index < 0 || index >= static_cast<NSInteger>(_attachments->count()))
        return;
    Ref<NSObject> attachment = _attachments->objectAtIndex(static_cast<NSUInteger>(index));
    Ref<NSString> extension = extensionForAttachment(attachment.get());
    switch (kindForExtension(extension.get())) {
    case AttachmentKind::Document:
        loadDocument(attachment.get(), extension.get());
        return;
    case AttachmentKind::Image:
        showImage(attachment.get(), indexPath);
        return;
    case AttachmentKind::Audio: {
        if (isRecording() || isPlaying() || !_tableView)
            return;
        detachAudioLevelsView();
        _tableView->scrollToRowAtIndexPath_atScrollPosition_animated(indexPath, UITableViewScrollPositionTop, true);
        // A cell comes back only for a row that is on screen; without one the placeholder is
        // skipped and playback is still started.
        if (UITableViewCell* cell = _tableView->cellForRowAtIndexPath(indexPath)) {
            cell->textLabel()->setText(EditorLocalizedString(NS("Loading...")).get());
            cell->textLabel()->setTextColor(UIColor::grayColor().get());
            cell->textLabel()->setFont(UIFont::systemFontOfSize(14).get());
        }
        // Set before the run loop gets a turn: from here on a request for this row's cell yields
        // the levels cell, and deleting the row is refused.
        _playbackAttachmentIndex = index;
        _tableView->setNeedsDisplay();
        // Lets the placeholder text reach the screen before beginPlaybackOnRow is called on the
        // same thread.
        AppController::runPendingEventsInCurrentRunLoop();
        beginPlaybackOnRow(index);
        _tableView->setEditing_animated(false, true);
        return;
    }
    case AttachmentKind::Other:
        openIn(attachment.get(), extension.get(), indexPath);
        return;
    }
}

void ActionEditorAttachmentsTab::loadDocument(NSObject* attachment, NSString* extension) {
    Ref<NSFileWrapper> wrapper = fileWrapperForAttachment(attachment);
    Ref<NSString> folder = NSTemporaryDirectory();
    if (!wrapper || !folder)
        return;
    // The name is always Attachment plus the extension, so a document replaces the previous one of
    // its kind. For the extension pages the path ends in Attachment.pages, and the archive made
    // below in Attachment.pages.zip.
    Ref<NSString> path = stringByAppendingPathComponent(
        folder.get(), temporaryFileNameForAttachmentName(NS("Attachment"), extension).get());
    Ref<NSError> error;
    if (!removeExisting(path.get(), &error)) {
        NSLog(NS("Couldn't remove previous temporary attachment file: %@"),
              error ? error->localizedDescription().get() : nullptr);
        return;
    }
    if (!writeFileWrapper(wrapper.get(), path.get(), nullptr))
        return;
    registerTemporaryFile(path.get());
    Ref<NSString> shown = path;
    if (wrapper->isDirectory()) {
        shown = NSString::stringWithFormat(NS("%@.zip"), path.get());
        // Registered before it is written, so that a partly written archive is removed as well; if
        // nothing was written, removal finds nothing and succeeds.
        registerTemporaryFile(shown.get());
        if (!writeZipArchiveForFileWrapper(wrapper.get(), shown.get(), &error)) {
            NSLog(NS("Couldn't create zip archive for package attachment: %@"),
                  error ? error->localizedDescription().get() : nullptr);
            return;
        }
    }
    Ref<WebViewController> web = make<WebViewController>();
    NSString* name = nameOfAttachment(attachment);
    web->setDocumentTitle(name && name->length() ? name : EditorLocalizedString(NS("Attachment")).get());
    web->setURL(NSURL::fileURLWithPath(shown.get()).get());
    if (AppController* delegate = openingApplication())
        delegate->presentModalViewController_animated(web.get(), true);
}

void ActionEditorAttachmentsTab::showImage(NSObject* attachment, NSIndexPath* indexPath) {
    Ref<NSData> data = dataForAttachment(attachment);
    Ref<UIImage> image = data ? UIImage::imageWithData(data.get()) : nullptr;
    ItemEditor* editor = itemEditor();
    if (!image || !editor || !_tableView)
        return;
    Ref<ImageAttachmentPreviewController> preview = make<ImageAttachmentPreviewController>(image.get());
    preview->setTitle(EditorLocalizedString(NS("Image")).get());
    preview->setImageName(nameOfAttachment(attachment));
    (void)preview->view();
    editor->showControllerInPopover_fromRect_inView_withSize(preview.get(), _tableView->rectForRowAtIndexPath(indexPath),
                                                             _tableView.get(), preview->contentSizeForViewInPopover());
    // Asked for only after the popover is shown, so that the editor's current popover is the one
    // holding this preview.
    preview->setEnclosingPopoverController(editor->currentPopoverController());
}

void ActionEditorAttachmentsTab::openIn(NSObject* attachment, NSString* extension, NSIndexPath* indexPath) {
    Ref<NSFileWrapper> wrapper = fileWrapperForAttachment(attachment);
    Ref<NSString> folder = NSTemporaryDirectory();
    if (!wrapper || !folder || !_tableView)
        return;
    // Unlike the web view route, this keeps the attachment's own name, reduced to a single path
    // component, for the file handed on.
    Ref<NSString> path = stringByAppendingPathComponent(
        folder.get(), temporaryFileNameForAttachmentName(nameOfAttachment(attachment), extension).get());
    Ref<NSError> error;
    // Writing is tried only once the path is clear; either failure lands in the same error and
    // stops before anything is registered or shown.
    if (!removeExisting(path.get(), &error) || !writeFileWrapper(wrapper.get(), path.get(), &error)) {
        NSLog(NS("Error writing file wrapper: %@"), error ? error->localizedDescription().get() : nullptr);
        return;
    }
    registerTemporaryFile(path.get());
    Ref<NSURL> url = NSURL::fileURLWithPath(path.get());
    if (_documentInteractionController) {
        _documentInteractionController->setURL(url.get());
    } else {
        _documentInteractionController = UIDocumentInteractionController::interactionControllerWithURL(url.get());
        _documentInteractionController->delegate = this;
    }
    // False means no menu was shown, as when no installed app takes the file. The controller is
    // then dropped and the next opening makes a new one.
    if (!_documentInteractionController->presentOpenInMenuFromRect_inView_animated(
            _tableView->rectForRowAtIndexPath(indexPath), _tableView.get(), true))
        _documentInteractionController = nullptr;
}
