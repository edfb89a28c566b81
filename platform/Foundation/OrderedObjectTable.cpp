#include "platform/Foundation/OrderedObjectTable.h"

#include <memory>

namespace {

// Tables of up to this many entries, removed ones counted, find a key by a scan of their
// entries' hashes, as fast as an index at that size: most tables (a parsed record, a
// notification's user info) are that small and allocate no index. A larger table's index holds
// every live entry; a smaller one's is empty.
constexpr size_t ScanLimit = 8;

template <class Storage>
bool isIndexed(const Storage& storage) {
    return storage.entries.size() > ScanLimit;
}

// The position of the entry that matches(position) accepts, else FlatHashIndex::notFound.
template <class Storage, class Matches>
uint32_t positionOf(const Storage& storage, NSUInteger hash, Matches&& matches) {
    if (isIndexed(storage))
        return storage.index.find(static_cast<uint32_t>(hash), matches);
    for (uint32_t position = 0; position < storage.entries.size(); ++position)
        if (storage.entries[position].key && storage.entries[position].hash == hash && matches(position))
            return position;
    return FlatHashIndex::notFound;
}

// The position of the matching entry and false; else the end, where the caller appends the
// entry at once, and true: an indexed table records it there in the same probe.
template <class Storage, class Matches>
std::pair<uint32_t, bool> findOrPlace(Storage& storage, NSUInteger hash, Matches&& matches) {
    const auto end = static_cast<uint32_t>(storage.entries.size());
    if (isIndexed(storage))
        return storage.index.findOrInsert(static_cast<uint32_t>(hash), end, matches);
    uint32_t position = positionOf(storage, hash, matches);
    return position == FlatHashIndex::notFound ? std::pair(end, true) : std::pair(position, false);
}

// An index of the live entries where they stand, or where they go once the removed ones are
// dropped (compacted), with room for that many entries.
template <class Entry>
FlatHashIndex indexOfLiveEntries(const std::vector<Entry>& entries, size_t room, bool compacted) {
    FlatHashIndex index;
    index.reserve(room);
    uint32_t place = 0;
    for (uint32_t position = 0; position < entries.size(); ++position)
        if (entries[position].key)
            index.insertNew(static_cast<uint32_t>(entries[position].hash), compacted ? place++ : position);
    return index;
}

}  // namespace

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
    uint32_t position = positionOf(*_storage, key->hash(), keyMatcher(_storage->entries, key));
    return position == FlatHashIndex::notFound ? nullptr : &_storage->entries[position];
}

void OrderedObjectTable::set(id key, id value) {
    NSUInteger hash = key->hash();
    Storage& storage = writable();
    auto [position, added] = findOrPlace(storage, hash, keyMatcher(storage.entries, key));
    if (!added) {
        storage.entries[position].value = std::move(value);
        return;
    }
    append(storage, position, Entry{std::move(key), std::move(value), hash});
}

bool OrderedObjectTable::insert(NSObject* key) {
    NSUInteger hash = key->hash();
    Storage& storage = writable();
    auto [position, added] = findOrPlace(storage, hash, keyMatcher(storage.entries, key));
    if (added)
        append(storage, position, Entry{key, nullptr, hash});
    return added;
}

// Stores the entry at the position findOrPlace gave; the table whose entries now pass the scan
// limit indexes them all, with room for as many as reserve asked for. Should anything fail, the
// table is as it was.
void OrderedObjectTable::append(Storage& storage, uint32_t position, Entry entry) {
    NSUInteger hash = entry.hash;
    const bool indexed = isIndexed(storage);
    try {
        storage.entries.push_back(std::move(entry));
        if (!indexed && isIndexed(storage))
            storage.index = indexOfLiveEntries(storage.entries, storage.entries.capacity(), false);
    } catch (...) {
        if (indexed)
            storage.index.remove(static_cast<uint32_t>(hash), position);
        else if (storage.entries.size() > position)
            storage.entries.pop_back();
        throw;
    }
    ++storage.live;
}

bool OrderedObjectTable::remove(NSObject* key) {
    if (!key || count() == 0)
        return false;
    NSUInteger hash = key->hash();
    uint32_t position = positionOf(*_storage, hash, keyMatcher(_storage->entries, key));
    if (position == FlatHashIndex::notFound)
        return false;
    // A copy keeps every position.
    Storage& storage = writable();
    if (isIndexed(storage))
        storage.index.remove(static_cast<uint32_t>(hash), position);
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
    if (isIndexed(storage))
        storage.index.reserve(count);
}

void OrderedObjectTable::compactIfSparse(Storage& storage) {
    size_t removed = storage.entries.size() - storage.live;
    if (removed <= 8 || removed <= storage.live)
        return;
    // Whatever fails to allocate fails before the table changes.
    std::vector<Entry> live;
    live.reserve(storage.live);
    FlatHashIndex index;
    if (storage.live > ScanLimit)
        index = indexOfLiveEntries(storage.entries, storage.live, true);
    for (Entry& entry : storage.entries)
        if (entry.key)
            live.push_back(std::move(entry));
    storage.entries = std::move(live);
    storage.index = std::move(index);
}
