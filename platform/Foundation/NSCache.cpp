/*
 * Keeps the entries in one list whose order is the order of use: a hit or a store puts an entry at
 * the front, and eviction takes from the back. Lookup walks that list, so its cost grows with the
 * count. One mutex guards list, limit and name; find and evictBeyondLimit take no lock and rely on
 * their callers holding it.
 */
#include "platform/Foundation/NSCache.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSCache, NSObject)

std::list<NSCache::Entry>::iterator NSCache::find(NSObject* key) {
    for (auto entry = _entries.begin(); entry != _entries.end(); ++entry)
        if (entry->key->isEqual(key))
            return entry;
    return _entries.end();
}

id NSCache::objectForKey(NSObject* key) {
    if (!key)
        return nullptr;
    std::lock_guard lock(_mutex);
    auto entry = find(key);
    if (entry == _entries.end())
        return nullptr;
    // Relinks the node without copying it or invalidating the iterator.
    _entries.splice(_entries.begin(), _entries, entry);
    return _entries.front().object;
}

void NSCache::setObject_forKey(NSObject* object, NSObject* key) {
    if (!key)
        return;
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    // Done before locking, so the key's copying code runs without the mutex held.
    id copiedKey = key->copy();
    std::lock_guard lock(_mutex);
    // The old entry goes first, so keys stay unique and replacing at the limit evicts nothing.
    if (auto entry = find(key); entry != _entries.end())
        _entries.erase(entry);
    _entries.push_front(Entry{copiedKey, id(object)});
    evictBeyondLimit();
}

void NSCache::removeObjectForKey(NSObject* key) {
    if (!key)
        return;
    std::lock_guard lock(_mutex);
    if (auto entry = find(key); entry != _entries.end())
        _entries.erase(entry);
}

void NSCache::removeAllObjects() {
    // Outlives the lock, so the entries are released after the mutex is free.
    std::list<Entry> dropped;
    {
        std::lock_guard lock(_mutex);
        dropped.swap(_entries);
    }
}

NSUInteger NSCache::countLimit() const {
    std::lock_guard lock(_mutex);
    return _countLimit;
}

void NSCache::setCountLimit(NSUInteger limit) {
    std::lock_guard lock(_mutex);
    _countLimit = limit;
    evictBeyondLimit();
}

NSUInteger NSCache::count() const {
    std::lock_guard lock(_mutex);
    return NSUIntegerFromSize(_entries.size());
}

void NSCache::evictBeyondLimit() {
    while (_countLimit > 0 && _entries.size() > _countLimit)
        _entries.pop_back();
}

Ref<NSString> NSCache::name() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _name;
}

void NSCache::setName(NSString* name) {
    Ref<NSString> copied = name ? cast<NSString>(name->copy()) : nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    _name = copied;
}
