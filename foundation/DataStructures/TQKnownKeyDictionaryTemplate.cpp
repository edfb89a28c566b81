/*
 * Hands out one shared object per set of keys and tells which slot a key has in it.
 * templateWithKeys sorts the keys by address, so their incoming order does not matter, and looks
 * the sorted array up in a process-wide table. indexOfKey bisects over that same address order, so
 * the keys must stay sorted as they were at construction.
 */
#include "foundation/DataStructures/TQKnownKeyDictionaryTemplate.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <mutex>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"

VORN_DEFINE_CLASS(TQKnownKeyDictionaryTemplate, TQObject)

TQKnownKeyDictionaryTemplate::TQKnownKeyDictionaryTemplate(NSArray* sortedKeys)
    : _keyArray(sortedKeys), _keyCount(sortedKeys->count()), _keys(sortedKeys->objects()) {}

TQKnownKeyDictionaryTemplate* TQKnownKeyDictionaryTemplate::templateWithKeys(NSArray* keys) {
    static std::mutex* const lock = new std::mutex;
    static NSMutableDictionary* const templates = NSMutableDictionary::dictionary().leakRef();

    std::vector<id> sorted = keys ? keys->objects() : std::vector<id>();
    std::sort(sorted.begin(), sorted.end(),
              [](const id& a, const id& b) { return std::less<NSObject*>()(a.get(), b.get()); });
    auto sortedKeys = make<NSArray>(std::move(sorted));

    // Lookup and insertion share one hold of the lock; otherwise two threads could both miss and
    // each make a template for the same keys.
    std::lock_guard<std::mutex> hold(*lock);
    auto* existing = cast<TQKnownKeyDictionaryTemplate>(templates->objectForKey(sortedKeys));
    if (existing)
        return existing;
    auto made = make<TQKnownKeyDictionaryTemplate>(sortedKeys);
    templates->setObject_forKey(made, sortedKeys);
    // The table keeps every template for the life of the process.
    return cast<TQKnownKeyDictionaryTemplate>(templates->objectForKey(sortedKeys));
}

NSUInteger TQKnownKeyDictionaryTemplate::indexOfKey(NSObject* key) const {
    // Bisection by address over the sorted keys: the steps halve from the smallest power of two
    // above the count, and the last probe has step 0.
    size_t step = std::bit_ceil(static_cast<size_t>(_keyCount) + 1);
    // With one key the steps are 1 and 0: probe 1 is out of range, and only the step of 0 reaches
    // slot 0.
    size_t low = 0;
    do {
        step >>= 1;
        size_t probe = low + step;
        if (probe < _keyCount) {
            NSObject* candidate = _keys[probe];
            if (candidate == key)
                return static_cast<NSUInteger>(probe);
            if (std::less<NSObject*>()(candidate, key))
                low = probe + 1;
        }
    } while (step != 0);
    // An equal key in another object has an unrelated address, so equality is tried slot by slot.
    for (NSUInteger i = 0; i < _keyCount; ++i) {
        if (_keys[i]->isEqual(key))
            return i;
    }
    return static_cast<NSUInteger>(NSNotFound);
}
