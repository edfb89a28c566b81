/*
 * Declares an immutable ordered collection that is also a base for others, which reach the vector
 * and the two checks through protected access. Reading goes by index, by search or by iteration;
 * deriving methods return new arrays.
 */
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/Foundation/NSComparator.h"
#include "platform/Foundation/NSObject.h"

class NSString;

class NSArray : public NSObject {
    VORN_DECLARE_CLASS(NSArray)
public:
    NSArray() = default;
    // Raises NSInvalidArgumentException for a null member.
    explicit NSArray(std::vector<id> objects);

    [[nodiscard]] static Ref<NSArray> array();
    [[nodiscard]] static Ref<NSArray> arrayWithObject(NSObject* object);
    [[nodiscard]] static Ref<NSArray> arrayWithObjects(std::initializer_list<id> objects);
    [[nodiscard]] static Ref<NSArray> arrayWithArray(NSArray* array);

    NSUInteger count() const { return NSUIntegerFromSize(_objects.size()); }
    // Raises NSRangeException beyond the end.
    NSObject* objectAtIndex(NSUInteger index) const;
    // Both ends answer null for an empty array, where objectAtIndex would raise.
    NSObject* firstObject() const { return _objects.empty() ? nullptr : _objects.front().get(); }
    NSObject* lastObject() const { return _objects.empty() ? nullptr : _objects.back().get(); }
    // Goes by equality, not identity, and is false for null.
    bool containsObject(NSObject* object) const { return indexOfObject(object) != static_cast<NSUInteger>(NSNotFound); }
    // The first equal member, or NSNotFound.
    NSUInteger indexOfObject(NSObject* object) const;
    // The first member that is the same object, or NSNotFound.
    NSUInteger indexOfObjectIdenticalTo(NSObject* object) const;
    // Gives the array's own vector, not a copy: the reference and the iterators below must not
    // outlive the array or a change to it.
    const std::vector<id>& objects() const { return _objects; }
    auto begin() const { return _objects.begin(); }
    auto end() const { return _objects.end(); }

    Ref<NSArray> arrayByAddingObject(NSObject* object);
    Ref<NSArray> arrayByAddingObjectsFromArray(NSArray* other);
    Ref<NSArray> subarrayWithRange(NSRange range);
    Ref<NSString> componentsJoinedByString(NSString* separator);
    // Stable, and safe with a comparator that contradicts itself.
    Ref<NSArray> sortedArrayUsingComparator(const NSComparator& comparator);
    Ref<NSArray> sortedArrayUsingDescriptors(NSArray* sortDescriptors);
    bool isEqualToArray(NSArray* other);

    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    bool isEqual(NSObject* other) override;
    // Equal arrays have equal counts, so they hash alike as isEqual requires. Arrays of one length
    // all collide, whatever their members.
    NSUInteger hash() override { return count(); }
    id copy() override;
    id mutableCopy() override;

protected:
    // Accepts an index below the limit. Passing count() + 1 would also admit the position just
    // past the end.
    void checkIndex(NSUInteger index, NSUInteger limit, const char* operation) const;
    static void checkObject(NSObject* object, const char* operation);

    // Holds no null. A subclass that changes it must keep to this, since members are called
    // unchecked.
    std::vector<id> _objects;
};
