#pragma once
// Walks a known-key dictionary's filled slots in template order, handing out the keys or the
// values beside them. It reads the dictionary's slots as they are at each step and keeps the
// dictionary alive.
#include "platform/Foundation/NSEnumerator.h"

class TQMutableKnownKeyDictionaryEnumerator : public NSEnumerator {
    VORN_DECLARE_CLASS(TQMutableKnownKeyDictionaryEnumerator)
public:
    // An entry of objects is handed out when the entry of conditions beside it is not null.
    TQMutableKnownKeyDictionaryEnumerator(const id* conditions, const id* objects, NSUInteger count, NSObject* owner)
        : _conditions(conditions), _objects(objects), _objectCount(count), _owner(owner) {}

    id nextObject() override;

private:
    const id* _conditions;
    const id* _objects;
    NSUInteger _objectCount;
    NSUInteger _nextIndex = 0;
    Ref<NSObject> _owner;
};
