#pragma once
// An object that shows a file or folder to the user and wants to hear about others' access to
// it: registered with NSFileCoordinator::addFilePresenter, it is asked to let go of the item
// around others' coordinated reads and writes, to save before they read, and is told when the
// item moved, changed, was deleted or gained a version. Every call arrives on the presenter's
// operation queue. The defaults do what a presenter that does not take part would: let the
// access go on at once and ignore the news.
#include <functional>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSObject.h"

class NSFileVersion;
class NSOperationQueue;
class NSURL;

class NSFilePresenter {
public:
    // Called by the presenter once the other access is over; may be empty.
    using Reacquirer = std::function<void()>;
    // What the presenter calls once it has let go, with what to do when the access is over.
    using Relinquished = std::function<void(Reacquirer reacquirer)>;
    using CompletionHandler = std::function<void(NSError* errorOrNil)>;

    virtual ~NSFilePresenter() = default;

    // Read from any thread: presenters keep it under a lock of their own.
    virtual Ref<NSURL> presentedItemURL() = 0;
    // Where the calls below arrive (one at a time when it is serial); null: a private serial
    // queue of the presenter's.
    virtual NSOperationQueue* presentedItemOperationQueue() = 0;

    virtual void relinquishPresentedItemToReader(Relinquished reader) { reader(nullptr); }
    virtual void relinquishPresentedItemToWriter(Relinquished writer) { writer(nullptr); }
    // Saves unsaved changes before another reads the item; an error stops that access.
    virtual void savePresentedItemChangesWithCompletionHandler(CompletionHandler handler) { handler(nullptr); }
    // Prepares for the item's deletion by another; an error stops the deletion.
    virtual void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) { handler(nullptr); }
    virtual void presentedItemDidMoveToURL(NSURL*) {}
    virtual void presentedItemDidChange() {}
    virtual void presentedItemDidGainVersion(NSFileVersion*) {}
    virtual void presentedItemDidLoseVersion(NSFileVersion*) {}
    virtual void presentedItemDidResolveConflictVersion(NSFileVersion*) {}
};
