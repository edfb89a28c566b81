#pragma once
// The hash table behind CFMutableDictionary and CFMutableSet: bare-pointer keys and values
// held, compared and hashed through callbacks, entries kept in insertion order. A key may be
// any pointer value, null and plain integers included.
#include <unordered_map>
#include <vector>

#include "platform/Foundation/CFCollectionCallBacks.h"

class CallBackTable {
public:
    struct Entry {
        const void* key = nullptr;
        const void* value = nullptr;
        CFHashCode hash = 0;
        bool live = false;
    };

    // Null records mean the defaults (no counted references, address comparison).
    CallBackTable(const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks);
    CallBackTable(const CallBackTable&) = delete;
    CallBackTable& operator=(const CallBackTable&) = delete;
    ~CallBackTable();

    const CFDictionaryKeyCallBacks& keyCallBacks() const { return _keys; }
    const CFDictionaryValueCallBacks& valueCallBacks() const { return _values; }
    NSUInteger count() const { return NSUIntegerFromSize(_live); }
    const Entry* find(const void* key) const;
    // Adds the pair when the key is absent, replaces the value when replace is true and the key
    // is present (the stored key stays); answers whether the key was present.
    bool set(const void* key, const void* value, bool add, bool replace);
    bool remove(const void* key);
    void clear();

    template <class Visit>
    void forEach(Visit visit) const {
        for (const Entry& entry : _entries) {
            if (entry.live)
                visit(entry);
        }
    }

private:
    size_t findPosition(const void* key, CFHashCode hash) const;
    void compactIfSparse();

    CFDictionaryKeyCallBacks _keys;
    CFDictionaryValueCallBacks _values;
    std::vector<Entry> _entries;
    std::unordered_multimap<CFHashCode, size_t> _index;
    size_t _live = 0;
};
