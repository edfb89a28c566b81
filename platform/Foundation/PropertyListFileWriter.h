#pragma once
// Keeps property-list files without holding up the thread that changes them: each write puts
// the list in XML form on a worker thread and replaces the file atomically, its data forced to
// the disk first, which can take milliseconds.
//
// Writes are made in the order they were asked for. A write still waiting when a newer one of
// the same file is asked for takes the newer list, since the newer contents would replace the
// older at once. Contents equal to what the file is known to hold (last written, or recorded as
// read) leave it alone. A write that fails is logged, and the next one of that file is made
// whatever it holds. Any thread may ask; the worker starts with the first write.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Foundation/NSData.h"

class PropertyListFileWriter {
public:
    PropertyListFileWriter() = default;
    // Waits for the writes asked for.
    ~PropertyListFileWriter();
    PropertyListFileWriter(const PropertyListFileWriter&) = delete;
    PropertyListFileWriter& operator=(const PropertyListFileWriter&) = delete;

    // The list is read on the worker: it must not change once handed over.
    void write(NSString* path, NSObject* propertyList);
    // Waits until every write asked for so far is made; false when one of them failed since the
    // last flush.
    bool flush();
    // After the writes asked for, records what the file holds as just read (none: not known).
    void setKnownContents(NSString* path, NSData* contents);

private:
    struct Write {
        Ref<NSString> path;
        Ref<NSObject> propertyList;
    };
    void run();
    // On the worker, without the lock.
    bool make(const Write& write);
    // With the lock held.
    void waitUntilIdle(std::unique_lock<std::mutex>& lock);

    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<Write> _waiting;
    bool _writing = false;
    bool _failed = false;
    bool _ending = false;
    std::thread _worker;
    // What the file last written or recorded holds; the worker uses them only while it writes,
    // setKnownContents only while it is idle.
    Ref<NSString> _knownPath;
    Ref<NSData> _knownContents;
};
