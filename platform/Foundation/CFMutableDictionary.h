#pragma once
// A map between bare pointers, its keys and values held, compared, hashed and described through
// callbacks (CFCollectionCallBacks.h). Iteration follows insertion order.
#include "platform/Foundation/CallBackTable.h"

class CFMutableDictionary : public NSObject {
    VORN_DECLARE_CLASS(CFMutableDictionary)
public:
    using Entry = CallBackTable::Entry;

    explicit CFMutableDictionary(const CFDictionaryKeyCallBacks* keyCallBacks = nullptr,
                                 const CFDictionaryValueCallBacks* valueCallBacks = nullptr)
        : _table(keyCallBacks, valueCallBacks) {}

    [[nodiscard]] static Ref<CFMutableDictionary> create(const CFDictionaryKeyCallBacks* keyCallBacks,
                                           const CFDictionaryValueCallBacks* valueCallBacks) {
        return make<CFMutableDictionary>(keyCallBacks, valueCallBacks);
    }

    CFIndex count() const { return static_cast<CFIndex>(_table.count()); }
    // Null when absent; a stored null value looks the same, which getValueIfPresent tells apart.
    const void* getValue(const void* key) const;
    bool getValueIfPresent(const void* key, const void** value) const;
    bool containsKey(const void* key) const { return _table.find(key) != nullptr; }
    // Adds or replaces.
    void setValue(const void* key, const void* value) { _table.set(key, value, true, true); }
    // Only when the key is absent.
    void addValue(const void* key, const void* value) { _table.set(key, value, true, false); }
    // Only when the key is present.
    void replaceValue(const void* key, const void* value) { _table.set(key, value, false, true); }
    void removeValue(const void* key) { _table.remove(key); }
    void removeAllValues() { _table.clear(); }
    // Calls visit(entry) for each pair; entry.key and entry.value.
    template <class Visit>
    void forEach(Visit visit) const {
        _table.forEach(visit);
    }

    // "{ key = value; }" with the keys and values described by their callbacks.
    Ref<NSString> description() override;

private:
    CallBackTable _table;
};
