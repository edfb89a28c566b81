#pragma once
// The hash table behind NSDictionary and NSSet: keys compared by isEqual and hash, entries
// kept in insertion order so that everything written from a collection is reproducible. The
// entries sit in one vector and a flat index (FlatHashIndex) finds them by hash. Copies share
// both until one of them changes: an immutable copy of a collection, such as a notification's
// snapshot of a set of thousands of objects, then costs no count change per entry.
#include <atomic>
#include <utility>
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

    OrderedObjectTable() = default;
    OrderedObjectTable(const OrderedObjectTable& other) noexcept;
    OrderedObjectTable(OrderedObjectTable&& other) noexcept : _storage(std::exchange(other._storage, nullptr)) {}
    OrderedObjectTable& operator=(OrderedObjectTable other) noexcept {
        std::swap(_storage, other._storage);
        return *this;
    }
    ~OrderedObjectTable() { drop(std::exchange(_storage, nullptr)); }

    NSUInteger count() const { return _storage ? NSUIntegerFromSize(_storage->live) : 0; }
    const Entry* find(NSObject* key) const;
    // Replaces the value of an equal key in place, else appends.
    void set(id key, id value);
    // Appends the key with no value unless an equal key is there; true when it appended.
    bool insert(NSObject* key);
    bool remove(NSObject* key);
    void clear();
    void reserve(size_t count);

    Iterator begin() const { return Iterator(&entries(), 0); }
    Iterator end() const { return Iterator(&entries(), entries().size()); }

private:
    struct Storage {
        std::atomic<uint32_t> sharers{1};
        std::vector<Entry> entries;  // a removed entry keeps its place with a null key
        FlatHashIndex index;
        size_t live = 0;
    };

    const std::vector<Entry>& entries() const;
    static auto keyMatcher(const std::vector<Entry>& entries, NSObject* key) {
        return [&entries, key](uint32_t position) {
            NSObject* candidate = entries[position].key;
            return candidate == key || candidate->isEqual(key);
        };
    }
    // The storage that this table alone holds, made or copied first when needed.
    Storage& writable();
    static void drop(Storage* storage) noexcept;
    static void append(Storage& storage, uint32_t position, Entry entry);
    static void compactIfSparse(Storage& storage);

    Storage* _storage = nullptr;
};
