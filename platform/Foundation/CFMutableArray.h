#pragma once
// An ordered collection of bare pointers held, released, described and compared through its
// callbacks (CFCollectionCallBacks.h): counted objects, objects compared by identity, pointers
// that are not owned, or plain integers stored in the slots.
#include <vector>

#include "platform/Foundation/CFCollectionCallBacks.h"

class CFMutableArray : public NSObject {
    VORN_DECLARE_CLASS(CFMutableArray)
public:
    // Null callbacks: pointers that are not owned, compared by address.
    explicit CFMutableArray(const CFArrayCallBacks* callBacks = nullptr);
    ~CFMutableArray() override;

    [[nodiscard]]
    static Ref<CFMutableArray> create(const CFArrayCallBacks* callBacks) { return make<CFMutableArray>(callBacks); }

    const CFArrayCallBacks& callBacks() const { return _callBacks; }
    CFIndex count() const { return static_cast<CFIndex>(NSUIntegerFromSize(_values.size())); }
    // Indexes beyond the array raise NSRangeException.
    const void* valueAtIndex(CFIndex index) const;
    void appendValue(const void* value);
    void insertValueAtIndex(CFIndex index, const void* value);
    void setValueAtIndex(CFIndex index, const void* value);
    void removeValueAtIndex(CFIndex index);
    void removeAllValues();
    // By the equality callback; -1 when absent.
    CFIndex firstIndexOfValue(const void* value) const;
    bool containsValue(const void* value) const { return firstIndexOfValue(value) >= 0; }
    const std::vector<const void*>& values() const { return _values; }

    // The values' descriptions by the description callback.
    Ref<NSString> description() override;

private:
    void checkIndex(CFIndex index, size_t limit, const char* operation) const;

    CFArrayCallBacks _callBacks;
    std::vector<const void*> _values;
};
