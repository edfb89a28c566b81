/*
 * Declares an immutable set and its mutable subclass over one shared representation, an ordered
 * table whose keys are the members. Lookups and iteration live in the base class and read the
 * table; the subclass adds the public operations that change it. Code holding an NSSet pointer may
 * therefore be looking at a set that changes, and copy() gives it a fixed one.
 */
#pragma once
// An unordered collection of distinct objects (by isEqual); iteration follows insertion order.
#include <initializer_list>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/OrderedObjectTable.h"

class NSArray;
class NSString;

class NSSet : public NSObject {
    VORN_DECLARE_CLASS(NSSet)
public:
    NSSet() = default;
    explicit NSSet(OrderedObjectTable table) : _table(std::move(table)) {}

    [[nodiscard]] static Ref<NSSet> set();
    [[nodiscard]] static Ref<NSSet> setWithObject(NSObject* object);
    [[nodiscard]] static Ref<NSSet> setWithObjects(std::initializer_list<id> objects);
    [[nodiscard]] static Ref<NSSet> setWithArray(NSArray* array);
    [[nodiscard]] static Ref<NSSet> setWithSet(NSSet* other);

    NSUInteger count() const { return _table.count(); }
    // The member equal to the object, or null.
    NSObject* member(NSObject* object) const;
    bool containsObject(NSObject* object) const { return member(object) != nullptr; }
    NSObject* anyObject() const;
    Ref<NSArray> allObjects() const;

    // Steps through the table's entries but shows only their keys, as const references, so a
    // range-for loop sees the members and cannot replace one in place.
    class Iterator {
    public:
        explicit Iterator(OrderedObjectTable::Iterator position) : _position(position) {}
        const id& operator*() const { return _position->key; }
        Iterator& operator++() {
            ++_position;
            return *this;
        }
        bool operator==(const Iterator& other) const { return _position == other._position; }

    private:
        OrderedObjectTable::Iterator _position;
    };
    Iterator begin() const { return Iterator(_table.begin()); }
    Iterator end() const { return Iterator(_table.end()); }

    bool isEqualToSet(NSSet* other) const;
    bool isSubsetOfSet(NSSet* other) const;
    bool intersectsSet(NSSet* other) const;
    Ref<NSSet> setByAddingObject(NSObject* object);

    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    bool isEqual(NSObject* other) override;
    // Equal sets have equal counts, so this agrees with isEqual, though sets of the same size all
    // collide. The hash of a mutable set changes as members come and go.
    NSUInteger hash() override { return count(); }
    id copy() override;
    id mutableCopy() override;

protected:
    // Protected because the factories fill a new NSSet through it before returning it, while
    // outside callers add members through NSMutableSet.
    void insert(NSObject* object);

    OrderedObjectTable _table;
};

class NSMutableSet : public NSSet {
    VORN_DECLARE_CLASS(NSMutableSet)
public:
    NSMutableSet() = default;
    explicit NSMutableSet(OrderedObjectTable table) : NSSet(std::move(table)) {}

    [[nodiscard]] static Ref<NSMutableSet> set();
    [[nodiscard]] static Ref<NSMutableSet> setWithArray(NSArray* array);
    [[nodiscard]] static Ref<NSMutableSet> setWithSet(NSSet* other);

    // Raises NSInvalidArgumentException for null; an equal member stays.
    void addObject(NSObject* object);
    void addObjectsFromArray(NSArray* array);
    void removeObject(NSObject* object) { _table.remove(object); }
    void removeAllObjects() { _table.clear(); }
    void unionSet(NSSet* other);
    void minusSet(NSSet* other);
    void intersectSet(NSSet* other);

    id copy() override;
};
