#pragma once
// A presenter of a file on an operation queue of its own that follows the file's moves, as the
// document store's file items do.
#include <mutex>

#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSURL.h"

namespace vorn_test {

class FollowingPresenter : public NSFilePresenter {
public:
    explicit FollowingPresenter(NSURL* url) : _url(url) { _queue->setMaxConcurrentOperationCount(1); }
    Ref<NSURL> presentedItemURL() override {
        std::lock_guard guard(_lock);
        return _url;
    }
    NSOperationQueue* presentedItemOperationQueue() override { return _queue.get(); }
    void presentedItemDidMoveToURL(NSURL* url) override {
        std::lock_guard guard(_lock);
        _url = url;
    }
    // Waits until the notices already queued have reached the presenter.
    void drain() { _queue->waitUntilAllOperationsAreFinished(); }

private:
    std::mutex _lock;
    Ref<NSURL> _url;
    Ref<NSOperationQueue> _queue = make<NSOperationQueue>();
};

}  // namespace vorn_test
