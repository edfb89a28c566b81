#pragma once
// The platform's document: one file (or package folder) on disk held in memory by a subclass,
// which turns its model into contents (data or a file wrapper) and back. It opens, saves (to a
// temporary sibling that takes the file's place in one rename, so the file on disk is always the
// old document or the new one), reverts and closes, all file access coordinated and run on a
// serial queue of its own; it counts changes to know when it has unsaved ones and saves them on
// the clock; and as a file presenter it follows what others do to its file: it moves with it,
// gives way while others write and reverts when they changed it.
//
// Public operations and every completion handler run on the main thread; contentsForType_error
// and loadFromContents_ofType_error are called there too.
#include <functional>
#include <mutex>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

class NSTimer;
class NSUndoManager;

using UIDocumentState = NSUInteger;
inline constexpr UIDocumentState UIDocumentStateNormal = 0;
inline constexpr UIDocumentState UIDocumentStateClosed = 1 << 0;
inline constexpr UIDocumentState UIDocumentStateInConflict = 1 << 1;
inline constexpr UIDocumentState UIDocumentStateSavingError = 1 << 2;
inline constexpr UIDocumentState UIDocumentStateEditingDisabled = 1 << 3;

enum UIDocumentChangeKind : NSInteger {
    UIDocumentChangeDone = 0,
    UIDocumentChangeUndone = 1,
    UIDocumentChangeRedone = 2,
    UIDocumentChangeCleared = 3,
};

enum UIDocumentSaveOperation : NSInteger {
    UIDocumentSaveForCreating = 0,
    UIDocumentSaveForOverwriting = 1,
};

// Posted on the main thread, with the document as object, whenever documentState changes.
inline constexpr NSString* UIDocumentStateChangedNotification = NS("UIDocumentStateChangedNotification");

class UIDocument : public NSObject, public NSFilePresenter {
    VORN_DECLARE_CLASS(UIDocument)
public:
    using CompletionHandler = std::function<void(bool success)>;

    // A closed document for the file URL (which need not exist yet).
    explicit UIDocument(NSURL* url);
    ~UIDocument() override;

    // How long after the first unsaved change the document saves by itself, in seconds of the
    // replaceable clock.
    static constexpr NSTimeInterval autosaveDelay = 20;

    Ref<NSURL> fileURL() const;
    // The file's name without its extension.
    Ref<NSString> localizedName() const;
    // The uniform type of the file's extension.
    Ref<NSString> fileType() const;
    Ref<NSDate> fileModificationDate() const;
    void setFileModificationDate(NSDate* date);
    UIDocumentState documentState() const { return _documentState; }

    // Reads the file and loads it; the document is then open and presents its file.
    virtual void openWithCompletionHandler(CompletionHandler completionHandler);
    // Saves unsaved changes, then closes; the document no longer presents its file.
    virtual void closeWithCompletionHandler(CompletionHandler completionHandler);
    // Saves the contents to the URL: for creating, only where nothing is yet (a file there is
    // kept and the save fails with NSFileWriteFileExistsError); for overwriting, in place. A
    // failed save keeps what was on disk, sets the saving-error state and reaches
    // handleError_userInteractionPermitted before the handler hears false. The document then
    // has that URL.
    virtual void saveToURL_forSaveOperation_completionHandler(NSURL* url, UIDocumentSaveOperation saveOperation,
                                                              CompletionHandler completionHandler);
    // Saves over the file when there are unsaved changes; otherwise succeeds at once.
    virtual void autosaveWithCompletionHandler(CompletionHandler completionHandler);
    // Reads the file again and loads it, dropping unsaved changes.
    virtual void revertToContentsOfURL_completionHandler(NSURL* url, CompletionHandler completionHandler);

    // The subclass's model as contents: NSData or NSFileWrapper.
    virtual Ref<NSObject> contentsForType_error(NSString* typeName, Ref<NSError>* outError) = 0;
    // Takes contents read from the file (NSData for a file, NSFileWrapper for a folder).
    virtual bool loadFromContents_ofType_error(NSObject* contents, NSString* typeName, Ref<NSError>* outError) = 0;
    // On the file-access queue, inside a coordinated read: reads the contents and hands them to
    // loadFromContents_ofType_error on the main thread.
    virtual bool readFromURL_error(NSURL* url, Ref<NSError>* outError);
    // On the file-access queue, inside a coordinated write: writes the contents atomically.
    virtual bool writeContents_toURL_forSaveOperation_originalContentsURL_error(NSObject* contents, NSURL* url,
                                                                                UIDocumentSaveOperation saveOperation,
                                                                                NSURL* originalContentsURL,
                                                                                Ref<NSError>* outError);

    virtual void updateChangeCount(UIDocumentChangeKind change);
    virtual bool hasUnsavedChanges();
    // What the save covers (the change count when it began), handed back once it succeeded.
    virtual Ref<NSObject> changeCountTokenForSaveOperation(UIDocumentSaveOperation saveOperation);
    virtual void updateChangeCountWithToken_forSaveOperation(NSObject* token, UIDocumentSaveOperation saveOperation);
    // Made on first use; its groups, undos and redos count as changes.
    NSUndoManager* undoManager();
    void setUndoManager(NSUndoManager* undoManager);

    // While others write the file, and around a revert.
    virtual void disableEditing();
    virtual void enableEditing();

    // The base tells finishedHandlingError_recovered at once that nothing was recovered.
    virtual void handleError_userInteractionPermitted(NSError* error, bool userInteractionPermitted);
    virtual void finishedHandlingError_recovered(NSError* error, bool recovered);
    virtual void userInteractionNoLongerPermittedForError(NSError* error);

    // Runs the block on the document's serial file-access queue.
    void performAsynchronousFileAccessUsingBlock(std::function<void()> block);

    Ref<NSURL> presentedItemURL() override { return fileURL(); }
    NSOperationQueue* presentedItemOperationQueue() override { return _presenterQueue.get(); }
    void relinquishPresentedItemToWriter(Relinquished writer) override;
    void savePresentedItemChangesWithCompletionHandler(NSFilePresenter::CompletionHandler handler) override;
    void accommodatePresentedItemDeletionWithCompletionHandler(NSFilePresenter::CompletionHandler handler) override;
    void presentedItemDidMoveToURL(NSURL* newURL) override;
    void presentedItemDidChange() override;
    // A conflict version gained, resolved or removed: the in-conflict state follows.
    void presentedItemDidGainVersion(NSFileVersion* version) override;
    void presentedItemDidLoseVersion(NSFileVersion* version) override;
    void presentedItemDidResolveConflictVersion(NSFileVersion* version) override;

protected:
    void setDocumentState(UIDocumentState state);
    void changeDocumentState(UIDocumentState set, UIDocumentState clear) {
        setDocumentState((_documentState | set) & ~clear);
    }

private:
    // Reads and loads the file; the handler hears the outcome on the main thread.
    void readAndLoad(NSURL* url, std::function<void(bool, Ref<NSError>)> loaded);
    // Where the file is as a presenter of it sees it, counting moves not yet told to the document.
    Ref<NSURL> currentFileURL();
    void presentFile();
    void stopPresentingFile();
    void updateConflictState();
    void updateConflictStateOnMainThread();
    void scheduleAutosave();
    void cancelAutosave();
    void observeUndoManager(NSUndoManager* undoManager, bool observe);

    mutable std::mutex _lock;  // guards _fileURL and _fileModificationDate
    Ref<NSURL> _fileURL;
    Ref<NSDate> _fileModificationDate;
    UIDocumentState _documentState = UIDocumentStateClosed;
    NSInteger _changeCount = 0;
    NSInteger _savedChangeCount = 0;
    NSUInteger _editingDisabledCount = 0;
    bool _presenting = false;
    Ref<NSUndoManager> _undoManager;
    Ref<NSTimer> _autosaveTimer;
    Ref<NSOperationQueue> _fileAccessQueue;
    Ref<NSOperationQueue> _presenterQueue;
};
