#pragma once
// A mutable dictionary over a fixed set of keys (TQKnownKeyDictionaryTemplate.h) that keeps one
// value slot per key instead of a hash table: looking up one of the template's own key objects
// is a bisection over addresses, another equal key a linear scan. It is a platform mutable
// dictionary, so every dictionary operation works on it, iterating the filled slots in the
// template's order. Setting or removing a key the template does not know raises
// NSInvalidArgumentException, as does a null key.
#include <optional>
#include <vector>

#include "foundation/DataStructures/TQKnownKeyDictionaryTemplate.h"
#include "platform/Foundation/NSDictionary.h"

class NSEnumerator;

class TQMutableKnownKeyDictionary : public NSMutableDictionary {
    VORN_DECLARE_CLASS(TQMutableKnownKeyDictionary)
public:
    explicit TQMutableKnownKeyDictionary(TQKnownKeyDictionaryTemplate* keyTemplate);
    // Every slot empty.
    static Ref<TQMutableKnownKeyDictionary> newWithTemplate(TQKnownKeyDictionaryTemplate* keyTemplate);

    TQKnownKeyDictionaryTemplate* keyTemplate() const { return _template; }

    // The filled slots.
    NSUInteger count() const override;
    // Null for a key the template does not know.
    NSObject* objectForKey(NSObject* key) const override;
    // The value in the slot of the template's key at the index (keyObjects() order), or null.
    NSObject* objectAtSlot(NSUInteger slot) const { return _values[slot].get(); }
    // A null value empties the slot.
    void setObject_forKey(NSObject* value, NSObject* key) override;
    void removeObjectForKey(NSObject* key) override;
    void removeAllObjects() override;

    Ref<NSEnumerator> keyEnumerator();
    Ref<NSEnumerator> objectEnumerator();
    Ref<NSArray> allKeys() const override { return copyKeys(); }
    // The keys of the filled slots in template order: the template's own key array when every
    // slot is filled.
    Ref<NSArray> copyKeys() const;
    Ref<NSArray> allValues() const override;

    // A dictionary over the same template holding the same values.
    Ref<TQMutableKnownKeyDictionary> mutableKnownKeyCopy() const;
    id copy() override { return mutableKnownKeyCopy(); }
    id mutableCopy() override { return mutableKnownKeyCopy(); }

    // Fills each empty slot from the other dictionary's slot of the same key, last slot first. The
    // dictionaries must share the template (NSInvalidArgumentException otherwise), as in the
    // function below.
    void addLocallyAbsentValuesFromDictionary(TQMutableKnownKeyDictionary* other);
    // Calls the function for every filled slot, last slot first.
    void applyFunction_context(void (*function)(NSObject* key, NSObject* value, void* context), void* context) const;
    // Calls the function for every slot filled in either dictionary (over the same template), last
    // slot first; an empty side is passed as null.
    void applyPairFunction_pairDictionary_context(void (*function)(NSObject* key, NSObject* value, NSObject* otherValue,
                                                                   void* context),
                                                  TQMutableKnownKeyDictionary* other, void* context) const;

protected:
    const OrderedObjectTable& entries() const override;

private:
    // The key's slot; a null key raises.
    NSUInteger slotOfKey(NSObject* key) const;
    NSUInteger knownSlotOfKey(NSObject* key) const;
    // Raises NSInvalidArgumentException for a dictionary over another template.
    void checkSameTemplate(TQMutableKnownKeyDictionary* other) const;
    void changed() { _entries.reset(); }

    // Immortal, so not counted.
    TQKnownKeyDictionaryTemplate* _template;
    std::vector<id> _values;
    // The filled slots as a platform table, built when the dictionary is iterated as one.
    mutable std::optional<OrderedObjectTable> _entries;
};
