#pragma once
// A cache of objects by key that may drop entries on its own: beyond its count limit (0, the
// default, means none) the entries used longest ago go first, and removeAllObjects empties it,
// as the system does under memory pressure. A caller that finds nothing makes the object again.
// Keys are copied and compared by equality. Any thread.
#include <list>
#include <mutex>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

class NSCache : public NSObject {
    VORN_DECLARE_CLASS(NSCache)
public:
    id objectForKey(NSObject* key);
    void setObject_forKey(NSObject* object, NSObject* key);
    void removeObjectForKey(NSObject* key);
    void removeAllObjects();
    NSUInteger countLimit() const;
    void setCountLimit(NSUInteger limit);
    NSUInteger count() const;
    // What the cache is called in reports.
    Ref<NSString> name() const;
    void setName(NSString* name);

private:
    struct Entry {
        id key;
        id object;
    };
    std::list<Entry>::iterator find(NSObject* key);
    void evictBeyondLimit();

    mutable std::mutex _mutex;
    // Most recently used first.
    std::list<Entry> _entries;
    NSUInteger _countLimit = 0;
    Ref<NSString> _name;
};
