#pragma once
// A set of bare pointers held, compared, hashed and described through callbacks
// (CFCollectionCallBacks.h). Iteration follows insertion order.
#include "platform/Foundation/CallBackTable.h"

class CFMutableSet : public NSObject {
    VORN_DECLARE_CLASS(CFMutableSet)
public:
    explicit CFMutableSet(const CFSetCallBacks* callBacks = nullptr) : _table(callBacks, nullptr) {}

    [[nodiscard]]
    static Ref<CFMutableSet> create(const CFSetCallBacks* callBacks) { return make<CFMutableSet>(callBacks); }

    CFIndex count() const { return static_cast<CFIndex>(_table.count()); }
    bool containsValue(const void* value) const { return _table.find(value) != nullptr; }
    // The stored member equal to the value, or null.
    const void* getValue(const void* value) const;
    // An equal member stays.
    void addValue(const void* value) { _table.set(value, nullptr, true, false); }
    void removeValue(const void* value) { _table.remove(value); }
    void removeAllValues() { _table.clear(); }
    template <class Visit>
    void forEach(Visit visit) const {
        _table.forEach([&](const CallBackTable::Entry& entry) { visit(entry.key); });
    }

    // "{( member, member )}" with the members described by their callback.
    Ref<NSString> description() override;

private:
    CallBackTable _table;
};
