#pragma once
// The hash table behind NSDictionary and NSSet: keys compared by isEqual and hash, entries
// kept in insertion order so that everything written from a collection is reproducible.
#include <unordered_map>
#include <vector>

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
    bool remove(NSObject* key);
    void clear();

    Iterator begin() const { return Iterator(&_entries, 0); }
    Iterator end() const { return Iterator(&_entries, _entries.size()); }

private:
    size_t findPosition(NSObject* key, NSUInteger hash) const;
    void compactIfSparse();

    std::vector<Entry> _entries;
    std::unordered_multimap<NSUInteger, size_t> _index;
    size_t _live = 0;
};
