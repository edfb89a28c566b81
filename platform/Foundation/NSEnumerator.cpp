/*
 * Walks an array by index, and collects what is left of any enumerator by calling nextObject until
 * it answers null.
 */
#include "platform/Foundation/NSEnumerator.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(NSEnumerator, NSObject)

namespace {

class ArrayEnumerator : public NSEnumerator {
public:
    explicit ArrayEnumerator(NSArray* array) : _array(array) {}
    // The count is read on each call, so objects appended to a mutable array meanwhile are handed
    // out too.
    id nextObject() override { return _next < _array->count() ? id(_array->objectAtIndex(_next++)) : nullptr; }

private:
    Ref<NSArray> _array;
    NSUInteger _next = 0;
};

}  // namespace

Ref<NSArray> NSEnumerator::allObjects() {
    auto objects = NSMutableArray::array();
    while (id object = nextObject())
        objects->addObject(object);
    return objects;
}

Ref<NSEnumerator> NSEnumerator::enumeratorWithArray(NSArray* array) {
    return make<ArrayEnumerator>(array ? array : NSArray::array().get());
}
