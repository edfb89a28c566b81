#pragma once
// A dictionary from each key to an ordered list of values. Values added under one key keep their
// order, a list may hold a value more than once, and a key exists only while its list is not
// empty. Keys are objects, copied when inserted and compared with isEqual and hash unless the
// dictionary was made with case-insensitive string keys or callbacks of the caller's.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"

class NSEnumerator;

class TQMultiValueDictionary : public TQObject {
    VORN_DECLARE_CLASS(TQMultiValueDictionary)
public:
    TQMultiValueDictionary();
    // Case-insensitive string keys (compared ignoring case, hashed over their first 16
    // characters) when true.
    explicit TQMultiValueDictionary(bool caseInsensitiveKeys);
    // Null callbacks mean the default keys.
    explicit TQMultiValueDictionary(const CFDictionaryKeyCallBacks* keyCallBacks);

    // The key's own list, not a copy; null for a null key or a key that is not there.
    NSMutableArray* arrayForKey(NSObject* key) const;
    NSObject* firstObjectForKey(NSObject* key) const;
    NSObject* lastObjectForKey(NSObject* key) const;

    // Adding with a null key or a null value is a programmer error.
    void addObject_forKey(NSObject* value, NSObject* key);
    // An empty or null array changes nothing.
    void addObjects_forKey(NSArray* values, NSObject* key);
    // Each element, in order, under the key it answers to the named operation (no argument); an
    // element that answers no key is a programmer error.
    void addObjects_keyedBySelector(NSArray* values, SEL selector);
    // A copy of the array replaces the key's list; a null or empty array removes the key.
    void setObjects_forKey(NSArray* values, NSObject* key);
    // The index must lie within the key's list (0 to its count).
    void insertObject_forKey_atIndex(NSObject* value, NSObject* key, NSUInteger index);
    // Take out the first equal (or identical) value; the key goes with its last value. False when
    // the key or the value was not there.
    bool removeObject_forKey(NSObject* value, NSObject* key);
    bool removeObjectIdenticalTo_forKey(NSObject* value, NSObject* key);
    void removeAllObjects();

    // Keys in the order they were first added.
    Ref<NSEnumerator> keyEnumerator() const;
    Ref<NSArray> allKeys() const;
    // The lists of all keys joined in key order.
    Ref<NSArray> allValues() const;
    // The underlying dictionary itself, key to mutable list.
    CFMutableDictionary* dictionary() const { return _dictionary; }

    // A dictionary with default keys, whatever this one compares by, holding copies of the lists.
    id mutableCopy() override;
    // Another multi-value dictionary with the same keys and lists equal element by element.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return static_cast<NSUInteger>(_dictionary->count()); }
    // Adds "dictionary".
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    // The key's list, made with the capacity when the key has none and the capacity is not 0.
    NSMutableArray* arrayForKey_alloc(NSObject* key, NSUInteger capacity);
    // Takes the value at the index (NSNotFound: none) out of the key's list, and the key out when
    // its list becomes empty.
    bool removeFromList(NSMutableArray* list, NSUInteger index, NSObject* key);

    Ref<CFMutableDictionary> _dictionary;
};
