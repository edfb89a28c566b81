#pragma once
// Tells the thread that made it when a file of the store's folder was written, replaced or
// removed, through inotify and a descriptor source of that thread's run loop (in the common
// modes). It reports the names; deciding which changes matter is the caller's.
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/NSRunLoopDescriptorSource.h"

namespace vorn_eventkit {

class StoreFolderWatcher {
public:
    using Callback = std::function<void(const std::vector<std::string>& names)>;
    // Watches nothing when the folder cannot be watched (it is logged).
    StoreFolderWatcher(const std::string& folder, Callback callback);
    ~StoreFolderWatcher();
    StoreFolderWatcher(const StoreFolderWatcher&) = delete;
    StoreFolderWatcher& operator=(const StoreFolderWatcher&) = delete;

private:
    void readEvents();

    int _descriptor = -1;
    Callback _callback;
    Ref<NSRunLoopDescriptorSource> _source;
};

}  // namespace vorn_eventkit
