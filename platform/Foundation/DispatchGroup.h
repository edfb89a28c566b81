#pragma once
// A count of blocks under way on any queues, and what to do once none is left.
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Foundation/Dispatch.h"

class DispatchGroup final : public NSObject {
    VORN_DECLARE_CLASS(DispatchGroup)
public:
    void enter();
    void leave();
    // Whether the group became empty before the deadline (seconds of the replaceable clock).
    bool waitUntil(dispatch_time_t timeout);
    void notify(dispatch_queue_t queue, dispatch_block_t block);

private:
    std::mutex _lock;
    std::condition_variable _emptied;
    long _count = 0;
    std::vector<std::pair<Ref<DispatchQueue>, dispatch_block_t>> _notifications;
};
