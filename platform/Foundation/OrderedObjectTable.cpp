#include "platform/Foundation/OrderedObjectTable.h"

namespace {
constexpr size_t kNotFound = static_cast<size_t>(-1);
}

size_t OrderedObjectTable::findPosition(NSObject* key, NSUInteger hash) const {
    auto [first, last] = _index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        NSObject* candidate = _entries[it->second].key;
        if (candidate == key || candidate->isEqual(key))
            return it->second;
    }
    return kNotFound;
}

const OrderedObjectTable::Entry* OrderedObjectTable::find(NSObject* key) const {
    if (!key || _live == 0)
        return nullptr;
    size_t position = findPosition(key, key->hash());
    return position == kNotFound ? nullptr : &_entries[position];
}

void OrderedObjectTable::set(id key, id value) {
    NSUInteger hash = key->hash();
    size_t position = findPosition(key, hash);
    if (position != kNotFound) {
        _entries[position].value = std::move(value);
        return;
    }
    _index.emplace(hash, _entries.size());
    _entries.push_back(Entry{std::move(key), std::move(value), hash});
    ++_live;
}

bool OrderedObjectTable::remove(NSObject* key) {
    if (!key)
        return false;
    NSUInteger hash = key->hash();
    auto [first, last] = _index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        Entry& entry = _entries[it->second];
        if (entry.key == key || entry.key->isEqual(key)) {
            _index.erase(it);
            entry = Entry{};
            --_live;
            compactIfSparse();
            return true;
        }
    }
    return false;
}

void OrderedObjectTable::clear() {
    _entries.clear();
    _index.clear();
    _live = 0;
}

void OrderedObjectTable::compactIfSparse() {
    size_t removed = _entries.size() - _live;
    if (removed <= 8 || removed <= _live)
        return;
    std::vector<Entry> live;
    live.reserve(_live);
    _index.clear();
    for (Entry& entry : _entries) {
        if (!entry.key)
            continue;
        _index.emplace(entry.hash, live.size());
        live.push_back(std::move(entry));
    }
    _entries = std::move(live);
}
