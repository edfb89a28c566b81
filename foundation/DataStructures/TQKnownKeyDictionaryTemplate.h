#pragma once
// The shared description of a fixed set of keys for known-key dictionaries
// (TQMutableKnownKeyDictionary.h). There is one template per set of keys for the life of the
// process, whatever the order the keys come in; templates are never freed and may be asked for
// from any thread.
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"

class TQKnownKeyDictionaryTemplate : public TQObject {
    VORN_DECLARE_CLASS(TQKnownKeyDictionaryTemplate)
public:
    // The one template for these key objects.
    static TQKnownKeyDictionaryTemplate* templateWithKeys(NSArray* keys);

    // The keys ordered by their addresses, lowest first.
    NSArray* keys() const { return _keyArray; }
    NSUInteger keyCount() const { return _keyCount; }
    // The keys in the same order, for the dictionaries' slots.
    const std::vector<id>& keyObjects() const { return _keys; }
    // The slot of a key: the very key object found by bisection over the addresses, else the first
    // equal key; NSNotFound for a key the template does not know.
    NSUInteger indexOfKey(NSObject* key) const;

    explicit TQKnownKeyDictionaryTemplate(NSArray* sortedKeys);

private:
    Ref<NSArray> _keyArray;
    NSUInteger _keyCount;
    std::vector<id> _keys;
};
