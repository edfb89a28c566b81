#include "platform/Foundation/OrderedObjectTable.h"

#include <memory>

OrderedObjectTable::OrderedObjectTable(const OrderedObjectTable& other) noexcept : _storage(other._storage) {
    if (_storage)
        _storage->sharers.fetch_add(1, std::memory_order_relaxed);
}

const std::vector<OrderedObjectTable::Entry>& OrderedObjectTable::entries() const {
    static const std::vector<Entry> none;
    return _storage ? _storage->entries : none;
}

OrderedObjectTable::Storage& OrderedObjectTable::writable() {
    if (!_storage) {
        _storage = new Storage;
    } else if (_storage->sharers.load(std::memory_order_acquire) != 1) {
        auto copy = std::make_unique<Storage>();
        copy->entries = _storage->entries;
        copy->index = _storage->index;
        copy->live = _storage->live;
        drop(std::exchange(_storage, copy.release()));
    }
    return *_storage;
}

// A sole holder frees the storage without an atomic change: no other table can come to share it.
void OrderedObjectTable::drop(Storage* storage) noexcept {
    if (!storage)
        return;
    if (storage->sharers.load(std::memory_order_acquire) == 1 ||
        storage->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete storage;
}

const OrderedObjectTable::Entry* OrderedObjectTable::find(NSObject* key) const {
    if (!key || count() == 0)
        return nullptr;
    uint32_t position = _storage->index.find(key->hash(), keyMatcher(_storage->entries, key));
    return position == FlatHashIndex::notFound ? nullptr : &_storage->entries[position];
}

void OrderedObjectTable::set(id key, id value) {
    NSUInteger hash = key->hash();
    Storage& storage = writable();
    auto [position, added] = storage.index.findOrInsert(hash, static_cast<uint32_t>(storage.entries.size()),
                                                        keyMatcher(storage.entries, key));
    if (!added) {
        storage.entries[position].value = std::move(value);
        return;
    }
    append(storage, position, Entry{std::move(key), std::move(value), hash});
}

bool OrderedObjectTable::insert(NSObject* key) {
    NSUInteger hash = key->hash();
    Storage& storage = writable();
    auto [position, added] = storage.index.findOrInsert(hash, static_cast<uint32_t>(storage.entries.size()),
                                                        keyMatcher(storage.entries, key));
    if (added)
        append(storage, position, Entry{key, nullptr, hash});
    return added;
}

// Stores the entry that the index already places at the position.
void OrderedObjectTable::append(Storage& storage, uint32_t position, Entry entry) {
    NSUInteger hash = entry.hash;
    try {
        storage.entries.push_back(std::move(entry));
    } catch (...) {
        storage.index.remove(hash, position);
        throw;
    }
    ++storage.live;
}

bool OrderedObjectTable::remove(NSObject* key) {
    if (!key || count() == 0)
        return false;
    NSUInteger hash = key->hash();
    uint32_t position = _storage->index.find(hash, keyMatcher(_storage->entries, key));
    if (position == FlatHashIndex::notFound)
        return false;
    // A copy keeps every position.
    Storage& storage = writable();
    storage.index.remove(hash, position);
    // Released after the table is consistent: a key's or value's teardown may read the table.
    Entry removed = std::move(storage.entries[position]);
    storage.entries[position] = Entry{};
    --storage.live;
    compactIfSparse(storage);
    return true;
}

// The entries go after the table is empty, for the same reason.
void OrderedObjectTable::clear() { drop(std::exchange(_storage, nullptr)); }

void OrderedObjectTable::reserve(size_t count) {
    if (count == 0)
        return;
    Storage& storage = writable();
    storage.entries.reserve(count);
    storage.index.reserve(count);
}

void OrderedObjectTable::compactIfSparse(Storage& storage) {
    size_t removed = storage.entries.size() - storage.live;
    if (removed <= 8 || removed <= storage.live)
        return;
    std::vector<Entry> live;
    live.reserve(storage.live);
    storage.index.clear();
    storage.index.reserve(storage.live);
    for (Entry& entry : storage.entries) {
        if (!entry.key)
            continue;
        storage.index.insertNew(entry.hash, static_cast<uint32_t>(live.size()));
        live.push_back(std::move(entry));
    }
    storage.entries = std::move(live);
}
