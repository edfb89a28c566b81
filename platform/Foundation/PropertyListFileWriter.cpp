/*
 * Callers and one worker thread meet over a queue guarded by _lock, with _changed signalled both
 * when work arrives and when a write ends. write() queues or merges an entry, run() takes entries
 * from the front and calls make() with the lock released, and flush() and setKnownContents() block
 * until the queue is empty and _writing is false.
 */
#include "platform/Foundation/PropertyListFileWriter.h"

#include <algorithm>

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

PropertyListFileWriter::~PropertyListFileWriter() {
    {
        std::lock_guard guard(_lock);
        _ending = true;
    }
    _changed.notify_all();
    if (_worker.joinable())
        _worker.join();
}

void PropertyListFileWriter::write(NSString* path, NSObject* propertyList) {
    std::lock_guard guard(_lock);
    // An entry that run() has already taken is not found here, so a newer list for its path is
    // queued behind it.
    auto same = std::find_if(_waiting.begin(), _waiting.end(),
                             [&](const Write& waiting) { return waiting.path->isEqualToString(path); });
    if (same != _waiting.end())
        same->propertyList = propertyList;
    else
        _waiting.push_back({cast<NSString>(path->copy()), propertyList});
    if (!_worker.joinable())
        _worker = std::thread([this] { run(); });
    _changed.notify_all();
}

void PropertyListFileWriter::waitUntilIdle(std::unique_lock<std::mutex>& lock) {
    _changed.wait(lock, [this] { return _waiting.empty() && !_writing; });
}

bool PropertyListFileWriter::flush() {
    std::unique_lock lock(_lock);
    waitUntilIdle(lock);
    const bool made = !_failed;
    _failed = false;
    return made;
}

void PropertyListFileWriter::setKnownContents(NSString* path, NSData* contents) {
    std::unique_lock lock(_lock);
    waitUntilIdle(lock);
    _knownPath = path ? cast<NSString>(path->copy()) : nullptr;
    _knownContents = contents;
}

void PropertyListFileWriter::run() {
    std::unique_lock lock(_lock);
    for (;;) {
        _changed.wait(lock, [this] { return _ending || !_waiting.empty(); });
        // Ending alone does not stop the loop: entries left in the queue are still made first.
        if (_waiting.empty())
            return;
        Write next = std::move(_waiting.front());
        _waiting.pop_front();
        // Set before unlocking, as the queue may now be empty and waitUntilIdle() would otherwise
        // return in the middle of a write.
        _writing = true;
        lock.unlock();
        const bool made = make(next);
        next = {};
        lock.lock();
        _writing = false;
        _failed = _failed || !made;
        _changed.notify_all();
    }
}

bool PropertyListFileWriter::make(const Write& write) {
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        write.propertyList, NSPropertyListXMLFormat_v1_0, 0, &error);
    // Only one file is remembered: writing A, B and then A again writes A twice, even with equal
    // contents.
    if (data && _knownContents && _knownPath && _knownPath->isEqualToString(write.path) && data->isEqual(_knownContents))
        return true;
    if (!data || !data->writeToFile_options_error(write.path, NSDataWritingAtomic, &error)) {
        NSLog(NS("%@ could not be written: %@"), write.path.get(), error.get());
        _knownContents = nullptr;
        return false;
    }
    _knownPath = write.path;
    _knownContents = data;
    return true;
}
