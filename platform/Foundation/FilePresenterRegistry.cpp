/*
 * Keeps a process-wide list of presenter entries and runs calls on each presenter's queue. Calls
 * pass through deliver, whose queued block holds the entry by shared pointer and puts the call
 * between beginCall and endCall; remove takes the entry off the list and then waits for the calls
 * already begun. The registry lock guards the list, and each entry's own lock guards its call and
 * move state. Neither lock is held while a presenter's own method runs, so that method may use the
 * registry.
 */
#include "platform/Foundation/FilePresenterRegistry.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSString.h"

namespace FilePresenterRegistry {

struct Entry {
    NSFilePresenter* const presenter;
    std::mutex lock;
    std::condition_variable callEnded;
    bool removed = false;
    // The threads running a call of this presenter now, once per call.
    std::vector<std::thread::id> callingThreads;
    // For a presenter without a queue of its own.
    Ref<NSOperationQueue> privateQueue;
    // Moves told but not yet run on the presenter's queue, and where the last of them took the
    // item: until they have run, the presenter's own URL is behind.
    int pendingMoves = 0;
    std::string movedPath;

    explicit Entry(NSFilePresenter* p) : presenter(p) {}

    // Checks for removal and records the thread under one lock, so removeAndWait either sees this
    // call and waits for it or makes it fail here.
    bool beginCall() {
        std::lock_guard guard(lock);
        if (removed)
            return false;
        callingThreads.push_back(std::this_thread::get_id());
        return true;
    }
    void endCall() {
        std::lock_guard guard(lock);
        // Erases one occurrence only, so a thread inside nested calls stays listed until the
        // outermost has ended.
        callingThreads.erase(std::find(callingThreads.begin(), callingThreads.end(), std::this_thread::get_id()));
        callEnded.notify_all();
    }
    void removeAndWait() {
        std::unique_lock guard(lock);
        // Set before the wait, which lets go of the lock, so that no further call can begin
        // meanwhile.
        removed = true;
        // Calls on this very thread cannot end before this returns, so waiting for them would
        // never finish. With calls on threads A and B, a removal on A waits only until B is gone
        // from the list.
        callEnded.wait(guard, [this] {
            return std::all_of(callingThreads.begin(), callingThreads.end(),
                               [](std::thread::id id) { return id == std::this_thread::get_id(); });
        });
    }
};

namespace {

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<Entry>>& entries() {
    static auto* list = new std::vector<std::shared_ptr<Entry>>();
    return *list;
}

NSOperationQueue* queueOf(Entry& entry) {
    if (NSOperationQueue* queue = entry.presenter->presentedItemOperationQueue())
        return queue;
    // The private queue is made on first need under the lock, so two deliveries at once share one
    // queue; running one operation at a time, it keeps the calls from overlapping.
    std::lock_guard guard(entry.lock);
    if (!entry.privateQueue) {
        entry.privateQueue = make<NSOperationQueue>();
        entry.privateQueue->setMaxConcurrentOperationCount(1);
    }
    return entry.privateQueue.get();
}

// The presenter's own URL is behind until the moves told to it have run. Asked first, so that a
// move running meanwhile cannot leave the old URL looking current.
Ref<NSURL> currentURL(Entry& entry) {
    {
        std::lock_guard guard(entry.lock);
        if (entry.pendingMoves > 0)
            return NSURL::fileURLWithPath(NSString::stringWithUTF8String(entry.movedPath).get());
    }
    return entry.presenter->presentedItemURL();
}

}  // namespace

void add(NSFilePresenter* presenter) {
    if (!presenter)
        NSException::raise(NSInvalidArgumentException, NS("No file presenter to add."));
    std::lock_guard guard(registryLock());
    // Adding a presenter twice leaves the single entry it has, so one remove is enough.
    for (const auto& entry : entries()) {
        if (entry->presenter == presenter)
            return;
    }
    entries().push_back(std::make_shared<Entry>(presenter));
}

void remove(NSFilePresenter* presenter) {
    std::shared_ptr<Entry> removed;
    {
        std::lock_guard guard(registryLock());
        auto found = std::find_if(entries().begin(), entries().end(),
                                  [presenter](const auto& entry) { return entry->presenter == presenter; });
        if (found == entries().end())
            return;
        removed = *found;
        entries().erase(found);
    }
    // Waits with the registry lock released, because a call still running may itself need the
    // registry and could otherwise never end.
    removed->removeAndWait();
}

std::vector<NSFilePresenter*> presenters() {
    std::lock_guard guard(registryLock());
    std::vector<NSFilePresenter*> list;
    for (const auto& entry : entries())
        list.push_back(entry->presenter);
    return list;
}

Ref<NSURL> currentURLOf(NSFilePresenter* presenter) {
    std::shared_ptr<Entry> found;
    {
        std::lock_guard guard(registryLock());
        for (const auto& entry : entries()) {
            if (entry->presenter == presenter)
                found = entry;
        }
    }
    return found ? currentURL(*found) : nullptr;
}

std::vector<Affected> presentersAtOrInside(const std::string& path, NSFilePresenter* except) {
    std::vector<std::shared_ptr<Entry>> registered;
    {
        std::lock_guard guard(registryLock());
        // Copying the shared pointers keeps the entries alive and lets the presenters be asked for
        // their URLs without the registry lock.
        registered = entries();
    }
    std::vector<Affected> affected;
    for (const auto& entry : registered) {
        if (entry->presenter == except)
            continue;
        Ref<NSURL> url = currentURL(*entry);
        if (url && FileCoordinationPathContains(path, FileCoordinationPath(url.get())))
            affected.push_back({entry, url});
    }
    return affected;
}

void deliver(const std::shared_ptr<Entry>& entry, std::function<void(NSFilePresenter*)> call,
             std::function<void()> dropped) {
    queueOf(*entry)->addOperationWithBlock([entry, call = std::move(call), dropped = std::move(dropped)] {
        // Removal is checked when the block runs and not when it is queued, since the presenter
        // may go in between.
        if (!entry->beginCall()) {
            if (dropped)
                dropped();
            return;
        }
        try {
            call(entry->presenter);
        } catch (...) {
            // Without this a call that throws would stay listed, and a removal on another thread
            // would wait forever.
            entry->endCall();
            throw;
        }
        entry->endCall();
    });
}

void deliverMove(const std::shared_ptr<Entry>& entry, NSURL* movedURL) {
    {
        std::lock_guard guard(entry->lock);
        // Counted before the call is queued, so currentURL answers the new place at once. With two
        // moves waiting the count is 2, and movedPath names the later one until both have run.
        ++entry->pendingMoves;
        entry->movedPath = FileCoordinationPath(movedURL);
    }
    auto moveRan = [entry] {
        std::lock_guard guard(entry->lock);
        --entry->pendingMoves;
    };
    deliver(
        entry,
        [moved = Ref<NSURL>(movedURL), moveRan](NSFilePresenter* presenter) {
            presenter->presentedItemDidMoveToURL(moved.get());
            moveRan();
        },
        moveRan);
}

void tellPresentersOf(NSURL* url, const std::function<void(NSFilePresenter*)>& call, NSFilePresenter* except) {
    for (auto& affected : presentersAtOrInside(FileCoordinationPath(url), except))
        deliver(affected.entry, call);
}

}  // namespace FilePresenterRegistry

std::string FileCoordinationPath(NSURL* url) {
    if (!url || !url->isFileURL() || !url->path())
        return {};
    std::string path = url->path()->UTF8String();
    // "/a/b//" becomes "/a/b", while the root "/" keeps its only slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool FileCoordinationPathContains(const std::string& outer, const std::string& inner) {
    // An empty outer path contains nothing, so a URL that is no file URL matches no presenter.
    if (outer.empty() || inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    // A shared prefix is not enough: "/a/b" contains "/a/b/c", where a slash follows the prefix,
    // but not "/a/bc". The root needs its own case because its slash is already part of the
    // prefix.
    return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}
