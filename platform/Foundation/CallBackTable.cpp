#include "platform/Foundation/CallBackTable.h"

using namespace vorn_callbacks;

namespace {
constexpr size_t kNotFound = static_cast<size_t>(-1);
}

CallBackTable::CallBackTable(const CFDictionaryKeyCallBacks* keyCallBacks,
                             const CFDictionaryValueCallBacks* valueCallBacks)
    : _keys(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
      _values(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{}) {}

CallBackTable::~CallBackTable() { clear(); }

size_t CallBackTable::findPosition(const void* key, CFHashCode hash) const {
    auto [first, last] = _index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (equal(_keys.equal, _entries[it->second].key, key))
            return it->second;
    }
    return kNotFound;
}

const CallBackTable::Entry* CallBackTable::find(const void* key) const {
    if (_live == 0)
        return nullptr;
    size_t position = findPosition(key, hash(_keys.hash, key));
    return position == kNotFound ? nullptr : &_entries[position];
}

bool CallBackTable::set(const void* key, const void* value, bool add, bool replace) {
    CFHashCode keyHash = hash(_keys.hash, key);
    size_t position = findPosition(key, keyHash);
    if (position != kNotFound) {
        if (replace) {
            const void* held = hold(_values.retain, value);
            const void* replaced = _entries[position].value;
            _entries[position].value = held;
            release(_values.release, replaced);
        }
        return true;
    }
    if (add) {
        _index.emplace(keyHash, _entries.size());
        _entries.push_back(Entry{hold(_keys.retain, key), hold(_values.retain, value), keyHash, true});
        ++_live;
    }
    return false;
}

bool CallBackTable::remove(const void* key) {
    if (_live == 0)
        return false;
    CFHashCode keyHash = hash(_keys.hash, key);
    auto [first, last] = _index.equal_range(keyHash);
    for (auto it = first; it != last; ++it) {
        size_t position = it->second;
        Entry removed = _entries[position];
        if (!equal(_keys.equal, removed.key, key))
            continue;
        _index.erase(it);
        _entries[position] = Entry{};
        --_live;
        compactIfSparse();
        release(_keys.release, removed.key);
        release(_values.release, removed.value);
        return true;
    }
    return false;
}

void CallBackTable::clear() {
    std::vector<Entry> removed;
    removed.swap(_entries);
    _index.clear();
    _live = 0;
    for (const Entry& entry : removed) {
        if (!entry.live)
            continue;
        release(_keys.release, entry.key);
        release(_values.release, entry.value);
    }
}

void CallBackTable::compactIfSparse() {
    size_t removed = _entries.size() - _live;
    if (removed <= 8 || removed <= _live)
        return;
    std::vector<Entry> live;
    live.reserve(_live);
    _index.clear();
    for (const Entry& entry : _entries) {
        if (!entry.live)
            continue;
        _index.emplace(entry.hash, live.size());
        live.push_back(entry);
    }
    _entries = std::move(live);
}
