#include "platform/UIKit/UIApplication+BackgroundTasks.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Tasks {
    std::mutex lock;
    UIBackgroundTaskIdentifier last = UIBackgroundTaskInvalid;
    // By application, then by identifier (identifiers grow, so the order is the order of beginning).
    std::map<UIApplication*, std::map<UIBackgroundTaskIdentifier, std::function<void()>>> open;
};

// Never destroyed: an application kept in a global may end after this file's statics have, and
// still lets go of its tasks.
Tasks& tasks() {
    static Tasks* const shared = new Tasks;
    return *shared;
}

}  // namespace

UIBackgroundTaskIdentifier UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
    UIApplication* application, std::function<void()> handler) {
    Tasks& all = tasks();
    std::lock_guard guard(all.lock);
    if (++all.last == UIBackgroundTaskInvalid)
        ++all.last;
    all.open[application][all.last] = std::move(handler);
    return all.last;
}

void UIApplication_BackgroundTasks::endBackgroundTask(UIApplication* application,
                                                       UIBackgroundTaskIdentifier identifier) {
    Tasks& all = tasks();
    std::lock_guard guard(all.lock);
    auto found = all.open.find(application);
    if (found != all.open.end())
        found->second.erase(identifier);
}

size_t UIApplication_BackgroundTasks::backgroundTaskCount(UIApplication* application) {
    Tasks& all = tasks();
    std::lock_guard guard(all.lock);
    auto found = all.open.find(application);
    return found == all.open.end() ? 0 : found->second.size();
}

void UIApplication_BackgroundTasks::expireBackgroundTasks(UIApplication* application) {
    std::vector<std::function<void()>> handlers;
    {
        Tasks& all = tasks();
        std::lock_guard guard(all.lock);
        auto found = all.open.find(application);
        if (found == all.open.end())
            return;
        for (auto& [identifier, handler] : found->second)
            handlers.push_back(handler);
    }
    // Outside the lock: a handler ends its task.
    for (auto& handler : handlers)
        if (handler)
            handler();
}

void UIApplication_BackgroundTasks::discardBackgroundTasks(UIApplication* application) {
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> discarded;
    {
        Tasks& all = tasks();
        std::lock_guard guard(all.lock);
        auto found = all.open.find(application);
        if (found == all.open.end())
            return;
        discarded = std::move(found->second);
        all.open.erase(found);
    }
    // The handlers die outside the lock: what they hold may end a task as it goes.
}
