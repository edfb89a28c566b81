#pragma once
// Changing the array or the set that an object holds under a key, with the key-value observing
// notices that the key's observers expect. When the object holds a mutable collection there (a
// field its getter hands out), the proxy changes it in place between indexed or set-mutation
// notices; otherwise it builds the changed collection and sets it by key, so that the setter
// announces a new value. A class that registers set accessors by name ("add<Key>:",
// "remove<Key>:", or "add<Key>Object:" and "remove<Key>Object:") has a set changed through
// them instead; they announce their changes themselves.
#include <functional>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSString.h"

class NSMutableArray;

class NSKeyValueMutableArray : public NSObject {
    VORN_DECLARE_CLASS(NSKeyValueMutableArray)
public:
    NSKeyValueMutableArray(NSObject* object, NSString* key);

    // What the object holds now; empty for none.
    Ref<NSArray> array() const;
    // One object per index; after the change the objects stand at those indexes.
    void insertObjects_atIndexes(NSArray* objects, NSIndexSet* indexes);
    void removeObjectsAtIndexes(NSIndexSet* indexes);

private:
    void change(NSKeyValueChange kind, NSIndexSet* indexes, const std::function<void(NSMutableArray*)>& change);

    id _object;
    Ref<NSString> _key;
};

class NSKeyValueMutableSet : public NSObject {
    VORN_DECLARE_CLASS(NSKeyValueMutableSet)
public:
    NSKeyValueMutableSet(NSObject* object, NSString* key);

    // What the object holds now; empty for none.
    Ref<NSSet> set() const;
    void unionSet(NSSet* objects);
    void minusSet(NSSet* objects);

private:
    void mutate(NSKeyValueSetMutationKind kind, NSSet* objects);

    id _object;
    Ref<NSString> _key;
};

// The proxy for the last key of the path on the object the keys before it lead to; null when
// that object is null.
Ref<NSKeyValueMutableArray> mutableArrayValueForKeyPath(NSObject* object, NSString* keyPath);
Ref<NSKeyValueMutableSet> mutableSetValueForKeyPath(NSObject* object, NSString* keyPath);
