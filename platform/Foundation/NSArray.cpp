/*
 * Implements an ordered collection over a vector of references. The constructor refuses null
 * members, which lets searching, comparing, joining and describing call methods on members without
 * checking them. Operations that add, cut or sort work on a copy of the vector and wrap it in a
 * new array, leaving the receiver as it was.
 */
#include "platform/Foundation/NSArray.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/Foundation/RangeCheck.h"

VORN_DEFINE_CLASS(NSArray, NSObject)

NSArray::NSArray(std::vector<id> objects) : _objects(std::move(objects)) {
    // Reads the member, not the parameter, which has already been moved from.
    for (const id& object : _objects)
        checkObject(object, "initWithObjects:");
}

// The limit is exclusive and chosen by the caller, while the message shows the bound from count().
// The signed cast makes an empty array read "[0 .. -1]" instead of a huge number.
void NSArray::checkIndex(NSUInteger index, NSUInteger limit, const char* operation) const {
    if (index >= limit)
        NSException::raise(NSRangeException,
                           NSString::stringWithFormat(NS("-[%s %s]: index %u beyond bounds [0 .. %d]"),
                                                      objectClass()->name(), operation, index,
                                                      static_cast<int>(count()) - 1));
}

void NSArray::checkObject(NSObject* object, const char* operation) {
    if (!object)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("-[NSArray %s]: attempt to insert nil object"), operation));
}

Ref<NSArray> NSArray::array() { return make<NSArray>(); }

// A null object raises in the constructor, under the name "initWithObjects:".
Ref<NSArray> NSArray::arrayWithObject(NSObject* object) { return make<NSArray>(std::vector<id>{id(object)}); }

Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<id> objects) { return make<NSArray>(std::vector<id>(objects)); }

// A null array gives an empty one. Otherwise the references are copied, so both arrays share the
// same members.
Ref<NSArray> NSArray::arrayWithArray(NSArray* array) {
    return make<NSArray>(array ? array->_objects : std::vector<id>());
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const {
    checkIndex(index, count(), "objectAtIndex:");
    return _objects[index].get();
}

// Identity is tried before isEqual, which spares the call when the member is the object itself.
// Null is answered at once and never reaches a member's isEqual.
NSUInteger NSArray::indexOfObject(NSObject* object) const {
    if (!object)
        return static_cast<NSUInteger>(NSNotFound);
    for (size_t i = 0; i < _objects.size(); ++i) {
        if (_objects[i] == object || _objects[i]->isEqual(object))
            return static_cast<NSUInteger>(i);
    }
    return static_cast<NSUInteger>(NSNotFound);
}

// Null needs no special case: it matches no member and falls through to NSNotFound.
NSUInteger NSArray::indexOfObjectIdenticalTo(NSObject* object) const {
    for (size_t i = 0; i < _objects.size(); ++i) {
        if (_objects[i] == object)
            return static_cast<NSUInteger>(i);
    }
    return static_cast<NSUInteger>(NSNotFound);
}

Ref<NSArray> NSArray::arrayByAddingObject(NSObject* object) {
    // Checked here as well as in the constructor, so that the exception names this method and no
    // vector is copied in vain.
    checkObject(object, "arrayByAddingObject:");
    std::vector<id> objects = _objects;
    objects.emplace_back(object);
    return make<NSArray>(std::move(objects));
}

Ref<NSArray> NSArray::arrayByAddingObjectsFromArray(NSArray* other) {
    std::vector<id> objects = _objects;
    // A null array adds nothing; the result is still a new array.
    if (other)
        objects.insert(objects.end(), other->_objects.begin(), other->_objects.end());
    return make<NSArray>(std::move(objects));
}

Ref<NSArray> NSArray::subarrayWithRange(NSRange range) {
    // Must come before the iterator arithmetic, which is undefined past the end. For four members,
    // the range at 1 of length 2 copies members 1 and 2.
    NSCheckRange(this, "subarrayWithRange:", range, count());
    return make<NSArray>(std::vector<id>(_objects.begin() + range.location, _objects.begin() + NSMaxRange(range)));
}

Ref<NSString> NSArray::componentsJoinedByString(NSString* separator) {
    auto joined = NSMutableString::string();
    bool first = true;
    for (const id& object : _objects) {
        // The separator goes before each member but the first, so none trails. A null separator
        // joins the descriptions directly.
        if (!first && separator)
            joined->appendString(separator);
        first = false;
        joined->appendString(object->description());
    }
    return NSString::stringWithString(joined);
}

Ref<NSArray> NSArray::sortedArrayUsingComparator(const NSComparator& comparator) {
    std::vector<id> objects = _objects;
    mergeSort(objects, [&](const id& a, const id& b) { return comparator(a, b); });
    return make<NSArray>(std::move(objects));
}

Ref<NSArray> NSArray::sortedArrayUsingDescriptors(NSArray* sortDescriptors) {
    return make<NSArray>(NSSortDescriptorsSortedObjects(_objects, sortDescriptors));
}

bool NSArray::isEqualToArray(NSArray* other) {
    // Equal counts make every index of this array valid in the other one, which the loop relies
    // on.
    if (!other || other->count() != count())
        return false;
    for (size_t i = 0; i < _objects.size(); ++i) {
        if (!_objects[i]->isEqual(other->_objects[i]))
            return false;
    }
    return true;
}

Ref<NSString> NSArray::description() { return descriptionWithLocale_indent(nullptr, 0); }

// The level is the depth of the closing parenthesis; members stand one level deeper. A nested
// collection gets level + 1 and so lines up under its parent. A comma follows every member but the
// last.
Ref<NSString> NSArray::descriptionWithLocale_indent(NSObject* locale, NSUInteger level) {
    if (_objects.empty())
        return NSString::stringWithUTF16(u"()");
    std::u16string text = u"(\n";
    for (size_t i = 0; i < _objects.size(); ++i) {
        text += collectionIndent(level + 1) + collectionMemberDescription(_objects[i], locale, level + 1);
        text += i + 1 < _objects.size() ? u",\n" : u"\n";
    }
    text += collectionIndent(level) + u")";
    return NSString::stringWithUTF16(std::move(text));
}

bool NSArray::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* array = cast<NSArray>(other);
    return array && isEqualToArray(array);
}

// Sharing the object is enough, as no method here changes the members after construction.
id NSArray::copy() { return this; }

// The new array gets its own vector but refers to the same members.
id NSArray::mutableCopy() { return make<NSMutableArray>(_objects); }
