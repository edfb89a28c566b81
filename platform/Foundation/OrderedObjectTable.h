#pragma once
// The hash table behind NSDictionary and NSSet: keys compared by isEqual and hash, entries
// kept in insertion order so that everything written from a collection is reproducible. The
// entries sit in one vector and a flat index (FlatHashIndex) finds them by hash, so a table costs
// two allocations whatever it holds and copies without rebuilding.
#include <vector>

#include "platform/Foundation/FlatHashIndex.h"
#include "platform/Foundation/NSObject.h"

class OrderedObjectTable {
public:
    struct Entry {
        id key;
        id value;
        NSUInteger hash = 0;
    };

    class Iterator {
    public:
        Iterator(const std::vector<Entry>* entries, size_t position) : _entries(entries), _position(position) {
            skipRemoved();
        }
        const Entry& operator*() const { return (*_entries)[_position]; }
        const Entry* operator->() const { return &(*_entries)[_position]; }
        Iterator& operator++() {
            ++_position;
            skipRemoved();
            return *this;
        }
        bool operator==(const Iterator& other) const { return _position == other._position; }

    private:
        void skipRemoved() {
            while (_position < _entries->size() && !(*_entries)[_position].key)
                ++_position;
        }
        const std::vector<Entry>* _entries;
        size_t _position;
    };

    NSUInteger count() const { return NSUIntegerFromSize(_live); }
    const Entry* find(NSObject* key) const;
    // Replaces the value of an equal key in place, else appends.
    void set(id key, id value);
    // Appends the key with no value unless an equal key is there; true when it appended.
    bool insert(NSObject* key);
    bool remove(NSObject* key);
    void clear();
    void reserve(size_t count);

    Iterator begin() const { return Iterator(&_entries, 0); }
    Iterator end() const { return Iterator(&_entries, _entries.size()); }

private:
    auto keyMatcher(NSObject* key) const {
        return [this, key](uint32_t position) {
            NSObject* candidate = _entries[position].key;
            return candidate == key || candidate->isEqual(key);
        };
    }
    void append(uint32_t position, Entry entry);
    void compactIfSparse();

    std::vector<Entry> _entries;  // a removed entry keeps its place with a null key
    FlatHashIndex _index;
    size_t _live = 0;
};
