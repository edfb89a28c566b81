/*
 * Stores bare pointers in a vector and passes them through the callback record copied at
 * construction. A value is retained before it enters the vector and released after it has left, so
 * the array owes one release for each slot it fills. Methods that take an index go through
 * checkIndex before touching the vector.
 */
#include "platform/Foundation/CFMutableArray.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CFMutableArray, NSObject)

using namespace vorn_callbacks;

// Without a record, the default one has null slots: nothing is retained or released and values
// compare by address.
CFMutableArray::CFMutableArray(const CFArrayCallBacks* callBacks) : _callBacks(callBacks ? *callBacks : CFArrayCallBacks{}) {}

CFMutableArray::~CFMutableArray() { removeAllValues(); }

void CFMutableArray::checkIndex(CFIndex index, size_t limit, const char* operation) const {
    // The sign is tested before the cast, which would turn -1 into a huge number. Callers that may
    // add at the end pass the size plus one, so an index equal to the count is accepted.
    if (index < 0 || static_cast<size_t>(index) >= limit)
        NSException::raise_format(NSRangeException, NS("CFMutableArray %s: index %d beyond bounds %u"), operation, index,
                                  count());
}

const void* CFMutableArray::valueAtIndex(CFIndex index) const {
    checkIndex(index, _values.size(), "valueAtIndex");
    return _values[static_cast<size_t>(index)];
}

void CFMutableArray::appendValue(const void* value) { _values.push_back(hold(_callBacks.retain, value)); }

void CFMutableArray::insertValueAtIndex(CFIndex index, const void* value) {
    checkIndex(index, _values.size() + 1, "insertValueAtIndex");
    _values.insert(_values.begin() + index, hold(_callBacks.retain, value));
}

void CFMutableArray::setValueAtIndex(CFIndex index, const void* value) {
    checkIndex(index, _values.size() + 1, "setValueAtIndex");
    // Retained before the old value is released: if both are the same object, the reverse order
    // could drop its last reference.
    const void* held = hold(_callBacks.retain, value);
    if (static_cast<size_t>(index) == _values.size()) {
        _values.push_back(held);
        return;
    }
    const void* replaced = _values[static_cast<size_t>(index)];
    _values[static_cast<size_t>(index)] = held;
    // Comes after the slot is updated, so a release callback that looks at the array finds the new
    // value.
    vorn_callbacks::release(_callBacks.release, replaced);
}

void CFMutableArray::removeValueAtIndex(CFIndex index) {
    checkIndex(index, _values.size(), "removeValueAtIndex");
    const void* removed = _values[static_cast<size_t>(index)];
    _values.erase(_values.begin() + index);
    vorn_callbacks::release(_callBacks.release, removed);
}

void CFMutableArray::removeAllValues() {
    // The array is already empty when the callbacks run, so code they call cannot meet a released
    // value in it.
    std::vector<const void*> removed;
    removed.swap(_values);
    for (const void* value : removed)
        vorn_callbacks::release(_callBacks.release, value);
}

CFIndex CFMutableArray::firstIndexOfValue(const void* value) const {
    for (size_t i = 0; i < _values.size(); ++i) {
        // The stored value is passed first and the sought one second, which matters to a callback
        // that is not symmetric.
        if (equal(_callBacks.equal, _values[i], value))
            return static_cast<CFIndex>(i);
    }
    return -1;
}

Ref<NSString> CFMutableArray::description() {
    if (_values.empty())
        return NSString::stringWithUTF16(u"()");
    std::u16string text = u"(\n";
    for (size_t i = 0; i < _values.size(); ++i) {
        text += collectionIndent(1);
        text += describe(_callBacks.copyDescription, _values[i])->characters();
        text += i + 1 < _values.size() ? u",\n" : u"\n";
    }
    text += u")";
    return NSString::stringWithUTF16(std::move(text));
}
