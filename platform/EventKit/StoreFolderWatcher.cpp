/*
 * Turns inotify events on a folder into one callback with the affected names. The constructor
 * opens the descriptor and hooks it into the current run loop, which calls readEvents when there
 * is something to read; the destructor undoes both.
 */
#include "platform/EventKit/StoreFolderWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSRunLoop.h"

namespace vorn_eventkit {

StoreFolderWatcher::StoreFolderWatcher(const std::string& folder, Callback callback) : _callback(std::move(callback)) {
    // Non-blocking mode lets readEvents read until the queue is empty; otherwise its last read
    // would stall the run loop's thread.
    _descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_descriptor < 0 ||
        ::inotify_add_watch(_descriptor, folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR) < 0) {
        // Logged before close, which could change errno.
        NSLog(NS("EKEventStore: cannot watch %s for changes (%s)"), folder.c_str(), std::strerror(errno));
        if (_descriptor >= 0)
            ::close(_descriptor);
        _descriptor = -1;
        return;
    }
    _source = make<NSRunLoopDescriptorSource>(_descriptor, NSRunLoopDescriptorReadable,
                                              [this](NSRunLoopDescriptorSource*, uint32_t) { readEvents(); });
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_source.get(), NSRunLoopCommonModes);
}

StoreFolderWatcher::~StoreFolderWatcher() {
    // The source goes first, so that the run loop is not left with a closed descriptor. It is null
    // when watching failed.
    if (_source)
        _source->invalidate();
    if (_descriptor >= 0)
        ::close(_descriptor);
}

void StoreFolderWatcher::readEvents() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t length = ::read(_descriptor, buffer, sizeof buffer);
        if (length <= 0)
            break;
        // Records vary in length: a fixed header followed by len bytes of padded name. An event
        // with len 0 carries no name and is passed over.
        for (ssize_t offset = 0; offset < length;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0)
                names.emplace_back(event->name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Called once after draining, so a burst arrives together; a name may appear more than once.
    if (!names.empty())
        _callback(names);
}

}  // namespace vorn_eventkit
