#pragma once
// Keys map to values; keys are compared by isEqual and copied on insertion. Iteration follows
// insertion order.
#include <initializer_list>
#include <utility>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/OrderedObjectTable.h"

class NSArray;
class NSString;

class NSDictionary : public NSObject {
    VORN_DECLARE_CLASS(NSDictionary)
public:
    using Pair = std::pair<id, id>;  // key, value

    NSDictionary() = default;
    explicit NSDictionary(OrderedObjectTable table) : _table(std::move(table)) {}

    [[nodiscard]] static Ref<NSDictionary> dictionary();
    // Pairs of key and value, in that order; a later equal key replaces an earlier one.
    [[nodiscard]] static Ref<NSDictionary> dictionaryWithPairs(std::initializer_list<Pair> pairs);
    [[nodiscard]] static Ref<NSDictionary> dictionaryWithObject_forKey(NSObject* object, NSObject* key);
    [[nodiscard]] static Ref<NSDictionary> dictionaryWithDictionary(NSDictionary* other);

    // The primitive operations: a dictionary class that keeps its entries in a storage of its own
    // overrides them and entries(), and every other operation works through them.
    virtual NSUInteger count() const { return _table.count(); }
    virtual NSObject* objectForKey(NSObject* key) const;
    // Keys and values in insertion order.
    virtual Ref<NSArray> allKeys() const;
    virtual Ref<NSArray> allValues() const;
    // Iterates entries; each has .key and .value.
    auto begin() const { return entries().begin(); }
    auto end() const { return entries().end(); }

    bool isEqualToDictionary(NSDictionary* other) const;
    // Key-value coding reads entries: the value of the key, or null.
    id valueForKey(NSString* key) override;

    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return count(); }
    id copy() override;
    id mutableCopy() override;

protected:
    void store(NSObject* object, NSObject* key);
    // The entries in iteration order.
    virtual const OrderedObjectTable& entries() const { return _table; }

    OrderedObjectTable _table;
};

class NSMutableDictionary : public NSDictionary {
    VORN_DECLARE_CLASS(NSMutableDictionary)
public:
    NSMutableDictionary() = default;
    explicit NSMutableDictionary(OrderedObjectTable table) : NSDictionary(std::move(table)) {}

    [[nodiscard]] static Ref<NSMutableDictionary> dictionary();
    [[nodiscard]] static Ref<NSMutableDictionary> dictionaryWithDictionary(NSDictionary* other);

    // Raises NSInvalidArgumentException for a null object or key.
    virtual void setObject_forKey(NSObject* object, NSObject* key);
    // A null value removes the key.
    void setValue_forKey(NSObject* value, NSString* key) override;
    virtual void removeObjectForKey(NSObject* key) { _table.remove(key); }
    virtual void removeAllObjects() { _table.clear(); }
    void addEntriesFromDictionary(NSDictionary* other);

    id copy() override;
};
