/*
 * Sends a selector to one object for many arguments, reads any kind of answer as a condition,
 * collects key values and schedules delayed blocks. The functions that send a selector look the
 * method up first and then call it, so a loop over many elements pays for one lookup. Empty
 * collections return before the lookup, so the receiver need not have the method then.
 */
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"

#include <cmath>

#include "foundation/OpenStepExtensions/TQArrayWalk.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSRunLoop.h"

namespace {

// The method of a one-object-argument operation, looked up once for a whole loop.
Method* oneArgumentMethod(NSObject* receiver, SEL selector, char returnCode) {
    return vorn_messaging::methodForSend(receiver, selector, returnCode, vorn_messaging::argumentTypes<NSObject*>());
}

void performWithEach(NSObject* self, SEL selector, NSArray* elements) {
    if (!self || !elements || elements->count() == 0)
        return;
    // The return code 0 goes with callForAnyResult: the method may return any type, and the result
    // is dropped here.
    Method* method = oneArgumentMethod(self, selector, 0);
    TQWalkArray(elements, [&](NSObject* element, NSUInteger) { callForAnyResult(method, self, element); });
}

}  // namespace

Class* NSObject_TQExtensions::classImplementingSelector(Class* cls, SEL selector) {
    // The leading :: is needed. Without it the name would find this member function, which would
    // call itself without end.
    return ::classImplementingSelector(cls, selector);
}

NSBundle* NSObject_TQExtensions::bundle(Class* cls) { return NSBundle::bundleForClass(cls); }

NSBundle* bundle(NSObject* self) { return self ? NSObject_TQExtensions::bundle(self->objectClass()) : nullptr; }

void performSelector_withEachObjectInArray(NSObject* self, SEL selector, NSArray* array) {
    performWithEach(self, selector, array);
}

Ref<NSArray> arrayByPerformingSelector_withEachObjectInArray(NSObject* self, SEL selector, NSArray* array) {
    if (!self || !array)
        return nullptr;
    auto results = NSMutableArray::array();
    if (array->count() == 0)
        return results;
    // Here the code is '@', because callAs<id> below reads each result as an object.
    Method* method = oneArgumentMethod(self, selector, '@');
    TQWalkArray(array, [&](NSObject* element, NSUInteger) {
        results->addObject(vorn_messaging::callAs<id>(method, self, element));
    });
    return results;
}

void performSelector_withEachObjectInSet(NSObject* self, SEL selector, NSSet* set) {
    // Works on an array of the members, so the method may change the set while the calls go on.
    if (set)
        performWithEach(self, selector, set->allObjects());
}

bool satisfiesCondition_withObject(NSObject* self, SEL selector, NSObject* object) {
    if (!self)
        return false;
    MessageResult answer = callForAnyResult(oneArgumentMethod(self, selector, 0), self, object);
    // Each integer answer is masked to the width of its declared return type, so bits above that
    // width cannot make it true: 0x100 returned as a 'c' counts as false. Object and pointer
    // answers are true when not null.
    switch (answer.type) {
    case '@': return answer.object != nullptr;
    case '^':
    case '*': return answer.pointer != nullptr;
    case 'i':
    case 'I': return (answer.integer & 0xFFFFFFFFu) != 0;
    case 'c':
    case 'C':
    case 'B': return (answer.integer & 0xFFu) != 0;
    case 's':
    case 'S': return (answer.integer & 0xFFFFu) != 0;
    case 'd':
    case 'f': return answer.real != 0;
    default: return false;
    }
}

Ref<NSMutableDictionary> dictionaryWithNonNilValuesForKeys(NSObject* self, NSArray* keys) {
    if (!self)
        return nullptr;
    auto values = NSMutableDictionary::dictionary();
    if (!keys)
        return values;
    for (const id& key : *keys) {
        id value = self->valueForKey(cast<NSString>(key));
        // NSNull is the object that stands for a missing value in collections, so it is left out
        // just like a null answer.
        if (value && !cast<NSNull>(value))
            values->setObject_forKey(value, key);
    }
    return values;
}

void afterDelay_performBlock(NSObject* self, NSTimeInterval delay, std::function<void()> block) {
    // The receiver is only tested for null. The timer does not hold it, so a block that uses it
    // must keep it alive itself.
    if (!self)
        return;
    // The one-shot timer holds the block until it fires, and gives it up when it becomes invalid.
    NSTimeInterval wholeNanoseconds = std::trunc(delay * 1e9) / 1e9;
    Ref<NSTimer> timer = NSTimer::timerWithTimeInterval_repeats_block(wholeNanoseconds, false,
                                                                      [block = std::move(block)](NSTimer*) {
                                                                          if (block)
                                                                              block();
                                                                      });
    // The block runs on the thread that made this call, and only while that thread's run loop is
    // running. The common modes let it fire in each mode registered as common, not just the
    // default one.
    NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSRunLoopCommonModes);
}
