#include "platform/Foundation/OrderedObjectTable.h"

const OrderedObjectTable::Entry* OrderedObjectTable::find(NSObject* key) const {
    if (!key || _live == 0)
        return nullptr;
    uint32_t position = _index.find(key->hash(), keyMatcher(key));
    return position == FlatHashIndex::notFound ? nullptr : &_entries[position];
}

void OrderedObjectTable::set(id key, id value) {
    NSUInteger hash = key->hash();
    auto [position, added] = _index.findOrInsert(hash, static_cast<uint32_t>(_entries.size()), keyMatcher(key));
    if (!added) {
        _entries[position].value = std::move(value);
        return;
    }
    append(position, Entry{std::move(key), std::move(value), hash});
}

bool OrderedObjectTable::insert(NSObject* key) {
    NSUInteger hash = key->hash();
    auto [position, added] = _index.findOrInsert(hash, static_cast<uint32_t>(_entries.size()), keyMatcher(key));
    if (added)
        append(position, Entry{key, nullptr, hash});
    return added;
}

// Stores the entry that the index already places at the position.
void OrderedObjectTable::append(uint32_t position, Entry entry) {
    NSUInteger hash = entry.hash;
    try {
        _entries.push_back(std::move(entry));
    } catch (...) {
        _index.remove(hash, position);
        throw;
    }
    ++_live;
}

bool OrderedObjectTable::remove(NSObject* key) {
    if (!key || _live == 0)
        return false;
    NSUInteger hash = key->hash();
    uint32_t position = _index.find(hash, keyMatcher(key));
    if (position == FlatHashIndex::notFound)
        return false;
    _index.remove(hash, position);
    // Released after the table is consistent: a key's or value's teardown may read the table.
    Entry removed = std::move(_entries[position]);
    _entries[position] = Entry{};
    --_live;
    compactIfSparse();
    return true;
}

void OrderedObjectTable::clear() {
    std::vector<Entry> entries = std::move(_entries);
    _entries.clear();
    _index.clear();
    _live = 0;
}

void OrderedObjectTable::reserve(size_t count) {
    _entries.reserve(count);
    _index.reserve(count);
}

void OrderedObjectTable::compactIfSparse() {
    size_t removed = _entries.size() - _live;
    if (removed <= 8 || removed <= _live)
        return;
    std::vector<Entry> live;
    live.reserve(_live);
    _index.clear();
    _index.reserve(_live);
    for (Entry& entry : _entries) {
        if (!entry.key)
            continue;
        _index.insertNew(entry.hash, static_cast<uint32_t>(live.size()));
        live.push_back(std::move(entry));
    }
    _entries = std::move(live);
}
