/*
 * Keeps a document's contents in memory in step with one file. Reading and writing run one at a
 * time on a file access queue under file coordination, and their results are posted to the main
 * thread, where change counts and state flags are updated. The file URL and its modification date
 * are also reached from other threads, so _lock guards both. Opening loads the file and registers
 * the document as its presenter, undo notifications move the change count and start an autosave
 * timer, and closing saves, waits for queued file work and then unregisters.
 */
#include "platform/UIKit/UIDocument.h"

#include <sys/stat.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/MobileCoreServices/UTType.h"

VORN_DEFINE_CLASS(UIDocument, NSObject)

namespace {

// Queues the block even when called on the main thread, so it runs after the caller has returned
// to the run loop, not inside the call.
void onMainThread(std::function<void()> block) { dispatch_async(dispatch_get_main_queue(), std::move(block)); }

// Null when the file cannot be examined. Loading, saving and the later comparison share this
// conversion, so an untouched file gives an equal date each time.
Ref<NSDate> modificationDateOfFile(NSURL* url) {
    struct stat status;
    if (!url || stat(url->path()->UTF8String().c_str(), &status) != 0)
        return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9);
}

// One operation at a time, so file work runs in the order it was queued.
Ref<NSOperationQueue> serialQueue(const char* name) {
    auto queue = make<NSOperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    queue->setName(NSString::stringWithUTF8String(name).get());
    return queue;
}

}  // namespace

UIDocument::UIDocument(NSURL* url)
    : _fileURL(url),
      _fileAccessQueue(serialQueue("UIDocument file access")),
      _presenterQueue(serialQueue("UIDocument file presenter")) {
    if (!url || !url->isFileURL())
        NSException::raise(NSInvalidArgumentException, NS("A document needs a file URL."));
}

UIDocument::~UIDocument() {
    // The coordination holds presenters by pointer: none may outlive its registration.
    NSFileCoordinator::removeFilePresenter(this);
    // The undo observers capture the document by bare pointer and must go before it does.
    if (_undoManager)
        observeUndoManager(_undoManager.get(), false);
    if (_autosaveTimer)
        _autosaveTimer->invalidate();
}

// Returns a counted reference taken under the lock, so the URL stays alive even if a move replaces
// the field straight afterwards.
Ref<NSURL> UIDocument::fileURL() const {
    std::lock_guard guard(_lock);
    return _fileURL;
}

Ref<NSString> UIDocument::localizedName() const {
    return stringByDeletingPathExtension(lastPathComponent(fileURL()->path()).get());
}

// Derived from the current extension at each call, so it follows the file when it is renamed.
Ref<NSString> UIDocument::fileType() const {
    Ref<NSString> extension = pathExtension(fileURL()->path());
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension.get(), nullptr);
}

Ref<NSDate> UIDocument::fileModificationDate() const {
    std::lock_guard guard(_lock);
    return _fileModificationDate;
}

void UIDocument::setFileModificationDate(NSDate* date) {
    std::lock_guard guard(_lock);
    _fileModificationDate = date;
}

void UIDocument::setDocumentState(UIDocumentState state) {
    if (state == _documentState)
        return;
    // Set before posting, so observers read the new state; setting the same state again posts
    // nothing.
    _documentState = state;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIDocumentStateChangedNotification, this);
}

void UIDocument::performAsynchronousFileAccessUsingBlock(std::function<void()> block) {
    _fileAccessQueue->addOperationWithBlock(std::move(block));
}

// The blocks hold the document and the URL until the load is over. The handler runs on the main
// thread whether the load succeeded or not, and the modification date is stored before it on
// success.
void UIDocument::readAndLoad(NSURL* url, std::function<void(bool, Ref<NSError>)> loaded) {
    Ref<UIDocument> self = this;
    Ref<NSURL> source = url;
    performAsynchronousFileAccessUsingBlock([self, source, loaded = std::move(loaded)] {
        Ref<NSError> error;
        bool success = false;
        Ref<NSDate> date;
        auto coordinator = NSFileCoordinator::initWithFilePresenter(self.get());
        // The accessor runs before this call returns, which is why it may capture the locals by
        // reference.
        coordinator->coordinateReadingItemAtURL_options_error_byAccessor(source.get(), 0, &error, [&](NSURL* readURL) {
            success = self->readFromURL_error(readURL, &error);
            // Taken while the coordinated read still holds the file, so the date belongs to the
            // contents just read.
            date = modificationDateOfFile(readURL);
        });
        onMainThread([self, success, error, date, loaded] {
            if (success)
                self->setFileModificationDate(date.get());
            loaded(success, error);
        });
    });
}

bool UIDocument::readFromURL_error(NSURL* url, Ref<NSError>* outError) {
    struct stat status;
    if (stat(url->path()->UTF8String().c_str(), &status) != 0) {
        if (outError)
            *outError = NSFileSystemError(errno, url->path(), false);
        return false;
    }
    // A directory is a package and is read as a file wrapper, anything else as plain data.
    Ref<NSObject> contents = S_ISDIR(status.st_mode)
                                 ? Ref<NSObject>(NSFileWrapper::initWithURL_options_error(url, 0, outError).get())
                                 : Ref<NSObject>(NSData::dataWithContentsOfFile_options_error(url->path(), 0, outError).get());
    if (!contents)
        return false;
    bool loaded = false;
    Ref<NSError> loadError;
    // The contents are handed over on the main thread while the file queue waits. Calling this
    // method on the main thread would therefore deadlock.
    dispatch_sync(dispatch_get_main_queue(), [&] { loaded = loadFromContents_ofType_error(contents.get(), fileType().get(), &loadError); });
    if (!loaded && outError)
        *outError = loadError;
    return loaded;
}

void UIDocument::openWithCompletionHandler(CompletionHandler completionHandler) {
    Ref<UIDocument> self = this;
    readAndLoad(fileURL().get(), [self, completionHandler](bool success, Ref<NSError> error) {
        if (success) {
            // Equal counts mean nothing is unsaved; the contents have just come from the file.
            self->_changeCount = self->_savedChangeCount = 0;
            self->presentFile();
            // The closed flag must be cleared before the conflict check, which does nothing for a
            // closed document.
            self->changeDocumentState(0, UIDocumentStateClosed);
            self->updateConflictState();
        } else if (error) {
            self->handleError_userInteractionPermitted(error.get(), true);
        }
        if (completionHandler)
            completionHandler(success);
    });
}

// Editing is disabled from this call until the load ends, on failure too, so edits are not made to
// contents about to be replaced.
void UIDocument::revertToContentsOfURL_completionHandler(NSURL* url, CompletionHandler completionHandler) {
    Ref<UIDocument> self = this;
    disableEditing();
    readAndLoad(url, [self, completionHandler](bool success, Ref<NSError> error) {
        // What is in memory now matches what was read, so the current count becomes the saved one.
        if (success)
            self->updateChangeCount(UIDocumentChangeCleared);
        else if (error)
            self->handleError_userInteractionPermitted(error.get(), true);
        self->enableEditing();
        if (completionHandler)
            completionHandler(success);
    });
}

void UIDocument::saveToURL_forSaveOperation_completionHandler(NSURL* url, UIDocumentSaveOperation saveOperation,
                                                              CompletionHandler completionHandler) {
    Ref<UIDocument> self = this;
    Ref<NSURL> destination = url;
    Ref<NSURL> original = fileURL();
    // Saving over its own file, the document writes wherever that file is by the time the write
    // is coordinated: others may move it meanwhile.
    bool followsFile = saveOperation == UIDocumentSaveForOverwriting && destination && destination->isEqual(original.get());
    Ref<NSError> contentsError;
    // Contents and token are taken together, before the write is queued. An edit made during the
    // write then stays unsaved: with a token of 5 and a count that has reached 6, the saved count
    // becomes 5 and the two still differ.
    Ref<NSObject> contents = contentsForType_error(fileType().get(), &contentsError);
    Ref<NSObject> token = changeCountTokenForSaveOperation(saveOperation);
    auto finish = [self, followsFile, saveOperation, token, completionHandler](bool success, Ref<NSError> error, Ref<NSURL> written,
                                                                              Ref<NSDate> date) {
        if (success) {
            {
                std::lock_guard guard(self->_lock);
                // The file's own moves reach the document as its presenter; an older place must
                // not take the newer one's place here.
                if (!followsFile)
                    self->_fileURL = written;
                // Recording the date of the document's own write lets presentedItemDidChange
                // recognise it and not load the file again.
                self->_fileModificationDate = date;
            }
            self->updateChangeCountWithToken_forSaveOperation(token.get(), saveOperation);
            self->changeDocumentState(0, UIDocumentStateSavingError);
            // Saving a closed document does not register it as a presenter.
            if (!(self->_documentState & UIDocumentStateClosed))
                self->presentFile();
        } else {
            // The saved count is left alone, so the changes still count as unsaved; the flag goes
            // at the next successful save.
            self->changeDocumentState(UIDocumentStateSavingError, 0);
            self->handleError_userInteractionPermitted(error.get(), true);
        }
        if (completionHandler)
            completionHandler(success);
    };
    if (!contents) {
        // Contents can be missing with no reason given; the error handler still gets an error to
        // work with.
        if (!contentsError)
            contentsError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileWriteUnknownError, nullptr);
        // Posted rather than called, so the completion handler runs after this method returns, as
        // it does for a real write.
        onMainThread([finish, contentsError] { finish(false, contentsError, nullptr, nullptr); });
        return;
    }
    performAsynchronousFileAccessUsingBlock([self, destination, original, followsFile, contents, saveOperation, finish] {
        Ref<NSError> error;
        bool success = false;
        Ref<NSURL> written;
        Ref<NSDate> date;
        auto coordinator = NSFileCoordinator::initWithFilePresenter(self.get());
        NSUInteger options = saveOperation == UIDocumentSaveForCreating ? 0 : NSFileCoordinatorWritingForReplacing;
        // Goes round again when the file moved between choosing the target and being granted it:
        // asked for A and finding the file at B, the next round asks for B. Clearing the flag
        // first ends the loop when the coordination fails and the accessor does not run.
        for (bool moved = true; moved;) {
            moved = false;
            Ref<NSURL> target = followsFile ? self->currentFileURL() : destination;
            coordinator->coordinateWritingItemAtURL_options_error_byAccessor(target.get(), options, &error, [&](NSURL* writeURL) {
                // A move that came first and held the file while this write waited took the
                // file elsewhere: the write follows it there rather than making the old name again.
                if (followsFile && FileCoordinationPath(self->currentFileURL().get()) != FileCoordinationPath(writeURL)) {
                    moved = true;
                    return;
                }
                struct stat status;
                // lstat does not follow links, so even a link to nothing counts as an existing
                // file and stops a creating save.
                if (saveOperation == UIDocumentSaveForCreating && lstat(writeURL->path()->UTF8String().c_str(), &status) == 0) {
                    error = NSFileSystemErrorWithCode(NSFileWriteFileExistsError, EEXIST, writeURL->path());
                    return;
                }
                // Over its own file the original is the file's place as granted, which may have
                // changed since the save was asked for; elsewhere it is the place the document had
                // then.
                success = self->writeContents_toURL_forSaveOperation_originalContentsURL_error(
                    contents.get(), writeURL, saveOperation, followsFile ? writeURL : original.get(), &error);
                written = writeURL;
                // Read inside the coordinated write, before another writer gets its turn.
                date = modificationDateOfFile(writeURL);
            });
        }
        onMainThread([finish, success, error, written, date] { finish(success, error, written, date); });
    });
}

// The place held by the presenter registry comes first; without one there, the document's own URL
// is used.
Ref<NSURL> UIDocument::currentFileURL() {
    Ref<NSURL> registered = FilePresenterRegistry::currentURLOf(this);
    return registered ? registered : fileURL();
}

bool UIDocument::writeContents_toURL_forSaveOperation_originalContentsURL_error(NSObject* contents, NSURL* url,
                                                                               UIDocumentSaveOperation, NSURL* originalContentsURL,
                                                                               Ref<NSError>* outError) {
    // Both kinds are written atomically, so a failed write does not leave half a file in place of
    // the old one. Other contents raise instead of returning an error.
    if (auto* data = cast<NSData>(contents))
        return data->writeToFile_options_error(url->path(), NSDataWritingAtomic, outError);
    if (auto* wrapper = cast<NSFileWrapper>(contents))
        return wrapper->writeToURL_options_originalContentsURL_error(url, NSFileWrapperWritingAtomic, originalContentsURL, outError);
    NSException::raise(NSInvalidArgumentException, NS("A document's contents must be data or a file wrapper."));
}

void UIDocument::autosaveWithCompletionHandler(CompletionHandler completionHandler) {
    // This save takes the place of the one the timer was waiting for.
    cancelAutosave();
    // With nothing to write the handler is called at once, inside this call, with true.
    if (!hasUnsavedChanges() || (_documentState & UIDocumentStateClosed)) {
        if (completionHandler)
            completionHandler(true);
        return;
    }
    saveToURL_forSaveOperation_completionHandler(fileURL().get(), UIDocumentSaveForOverwriting, std::move(completionHandler));
}

// Passes through three stages: the save, an empty turn on the file queue, then the main thread.
// The document closes even if the save failed, and the handler learns of that from its argument.
void UIDocument::closeWithCompletionHandler(CompletionHandler completionHandler) {
    Ref<UIDocument> self = this;
    autosaveWithCompletionHandler([self, completionHandler](bool saved) {
        // Whatever file work is queued ends before the document lets go of its file.
        self->performAsynchronousFileAccessUsingBlock([self, saved, completionHandler] {
            onMainThread([self, saved, completionHandler] {
                // An edit made while the save ran may have started a new timer.
                self->cancelAutosave();
                self->stopPresentingFile();
                self->changeDocumentState(UIDocumentStateClosed, 0);
                if (completionHandler)
                    completionHandler(saved);
            });
        });
    });
}

// Called on opening and after each successful save while open; the flag keeps it to one
// registration.
void UIDocument::presentFile() {
    if (_presenting)
        return;
    _presenting = true;
    NSFileCoordinator::addFilePresenter(this);
}

void UIDocument::stopPresentingFile() {
    if (!_presenting)
        return;
    _presenting = false;
    NSFileCoordinator::removeFilePresenter(this);
}

// Changes are unsaved whenever the two counts differ, in either direction. Saved at 3, an undo
// gives 2 and starts the autosave; redoing it gives 3 again and cancels it.
void UIDocument::updateChangeCount(UIDocumentChangeKind change) {
    switch (change) {
    case UIDocumentChangeDone:
    case UIDocumentChangeRedone:
        ++_changeCount;
        break;
    case UIDocumentChangeUndone:
        --_changeCount;
        break;
    case UIDocumentChangeCleared:
        // The count itself is kept and only the saved mark moves up to it.
        _savedChangeCount = _changeCount;
        break;
    }
    if (hasUnsavedChanges())
        scheduleAutosave();
    else
        cancelAutosave();
}

bool UIDocument::hasUnsavedChanges() { return _changeCount != _savedChangeCount; }

Ref<NSObject> UIDocument::changeCountTokenForSaveOperation(UIDocumentSaveOperation) {
    return NSNumber::numberWithInteger(_changeCount);
}

// The token is the count from when the contents were taken, not the present one. A token that is
// no number leaves the saved count alone.
void UIDocument::updateChangeCountWithToken_forSaveOperation(NSObject* token, UIDocumentSaveOperation) {
    if (auto* count = cast<NSNumber>(token))
        _savedChangeCount = count->integerValue();
    // If edits came in during the write, a pending timer stays so that they are saved too.
    if (!hasUnsavedChanges())
        cancelAutosave();
}

void UIDocument::scheduleAutosave() {
    // A timer already waiting is kept, so steady typing does not put the save off; the delay runs
    // from the first unsaved change.
    if (_autosaveTimer || (_documentState & UIDocumentStateClosed))
        return;
    Ref<UIDocument> self = this;
    // The timer's block holds the document and the document holds the timer; firing or cancelling
    // breaks that circle.
    _autosaveTimer = make<NSTimer>(NSDate::dateWithTimeIntervalSinceNow(autosaveDelay).get(), 0, false, [self](NSTimer*) {
        // Cleared first, since a timer left in the field would stop scheduleAutosave from starting
        // another.
        self->_autosaveTimer = nullptr;
        self->autosaveWithCompletionHandler(nullptr);
    });
    // The common modes let it fire while the run loop is tracking touches as well.
    NSRunLoop::mainRunLoop()->addTimer_forMode(_autosaveTimer.get(), NSRunLoopCommonModes);
}

void UIDocument::cancelAutosave() {
    // The field is emptied before the timer is invalidated, so a second call finds nothing to do.
    if (Ref<NSTimer> timer = std::exchange(_autosaveTimer, nullptr))
        timer->invalidate();
}

NSUndoManager* UIDocument::undoManager() {
    // Made on first use, through the setter so that it is observed from the start.
    if (!_undoManager)
        setUndoManager(make<NSUndoManager>().get());
    return _undoManager.get();
}

void UIDocument::setUndoManager(NSUndoManager* undoManager) {
    // The old manager's notifications must stop first, or its undos would go on moving this
    // document's count.
    if (_undoManager)
        observeUndoManager(_undoManager.get(), false);
    _undoManager = undoManager;
    if (_undoManager)
        observeUndoManager(_undoManager.get(), true);
}

// A change is counted when the outermost undo group closes: with nested groups, the close that
// brings the level back to 0 adds one and the inner ones add none.
void UIDocument::observeUndoManager(NSUndoManager* undoManager, bool observe) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (!observe) {
        // A null name matches each of the three notifications registered below for this manager.
        center->removeObserver_name_object(this, nullptr, undoManager);
        return;
    }
    // Held by pointer: the registrations go with the document or with its undo manager.
    center->addObserver_selector_name_object(
        this,
        [this](NSNotification*) {
            // The groups an undo or a redo records are counted by its own notification.
            if (_undoManager && _undoManager->groupingLevel() == 0 && !_undoManager->isUndoing() && !_undoManager->isRedoing())
                updateChangeCount(UIDocumentChangeDone);
        },
        NSUndoManagerDidCloseUndoGroupNotification, undoManager);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { updateChangeCount(UIDocumentChangeUndone); }, NSUndoManagerDidUndoChangeNotification,
        undoManager);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { updateChangeCount(UIDocumentChangeRedone); }, NSUndoManagerDidRedoChangeNotification,
        undoManager);
}

// Calls nest. If a writer and a revert both disable editing, the count is 2, and the flag stays
// until the second enable brings it to 0.
void UIDocument::disableEditing() {
    if (_editingDisabledCount++ == 0)
        changeDocumentState(UIDocumentStateEditingDisabled, 0);
}

void UIDocument::enableEditing() {
    // An enable without a matching disable is ignored, so the count cannot go negative.
    if (_editingDisabledCount == 0)
        return;
    if (--_editingDisabledCount == 0)
        changeDocumentState(0, UIDocumentStateEditingDisabled);
}

// Takes the error as not recovered and finishes at once, without using the flag about user
// interaction.
void UIDocument::handleError_userInteractionPermitted(NSError* error, bool) { finishedHandlingError_recovered(error, false); }

void UIDocument::finishedHandlingError_recovered(NSError*, bool) {}

void UIDocument::userInteractionNoLongerPermittedForError(NSError*) {}

// Editing is disabled before the writer is let in, and the block given to the writer enables it
// again on the main thread once the writer calls it.
void UIDocument::relinquishPresentedItemToWriter(Relinquished writer) {
    Ref<UIDocument> self = this;
    onMainThread([self, writer] {
        self->disableEditing();
        writer([self] {
            onMainThread([self] { self->enableEditing(); });
        });
    });
}

void UIDocument::savePresentedItemChangesWithCompletionHandler(NSFilePresenter::CompletionHandler handler) {
    Ref<UIDocument> self = this;
    // The change count is looked at on the main thread, where edits and undo notifications move
    // it.
    onMainThread([self, handler] {
        if (!self->hasUnsavedChanges()) {
            handler(nullptr);
            return;
        }
        self->autosaveWithCompletionHandler([handler](bool saved) {
            // Autosaving reports only success or failure, so a general write error stands for the
            // cause; the cause itself went to the document's error handler.
            Ref<NSError> error = saved ? nullptr : NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileWriteUnknownError, nullptr);
            handler(error.get());
        });
    });
}

void UIDocument::accommodatePresentedItemDeletionWithCompletionHandler(NSFilePresenter::CompletionHandler handler) {
    // The document keeps what it holds in memory; editing waits while the deleting writer works.
    onMainThread([handler] { handler(nullptr); });
}

// Replaces the place alone; the modification date stays, as a rename does not alter it.
void UIDocument::presentedItemDidMoveToURL(NSURL* newURL) {
    std::lock_guard guard(_lock);
    _fileURL = newURL;
}

void UIDocument::presentedItemDidChange() {
    Ref<UIDocument> self = this;
    onMainThread([self] {
        if (self->_documentState & UIDocumentStateClosed)
            return;
        Ref<NSURL> url = self->fileURL();
        Ref<NSDate> onDisk = modificationDateOfFile(url.get());
        Ref<NSDate> known = self->fileModificationDate();
        // Tests for a different date rather than a later one, so an older file put in its place is
        // loaded too. A file that is gone has no date and leaves the document as it is.
        if (onDisk && (!known || !onDisk->isEqual(known.get())))
            self->revertToContentsOfURL_completionHandler(url.get(), nullptr);
    });
}

void UIDocument::updateConflictState() {
    if (_documentState & UIDocumentStateClosed)
        return;
    // One unresolved version is enough to set the flag, and it is cleared when none is left.
    bool inConflict = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(fileURL().get())->count() > 0;
    changeDocumentState(inConflict ? UIDocumentStateInConflict : 0, inConflict ? 0 : UIDocumentStateInConflict);
}

void UIDocument::updateConflictStateOnMainThread() {
    Ref<UIDocument> self = this;
    onMainThread([self] { self->updateConflictState(); });
}

// The three version callbacks ignore which version is meant and count the unresolved ones afresh,
// so the order they arrive in does not matter.
void UIDocument::presentedItemDidGainVersion(NSFileVersion*) { updateConflictStateOnMainThread(); }
void UIDocument::presentedItemDidLoseVersion(NSFileVersion*) { updateConflictStateOnMainThread(); }
void UIDocument::presentedItemDidResolveConflictVersion(NSFileVersion*) { updateConflictStateOnMainThread(); }
