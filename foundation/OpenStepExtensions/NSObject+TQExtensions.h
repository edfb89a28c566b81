#pragma once
// NSObject(TQExtensions): sending one operation to the receiver once per element of a
// collection, testing a condition operation, the key values that are not empty, and a block
// run once after a delay.
#include <functional>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSet.h"

struct NSObject_TQExtensions {
    // The first class from cls up through its superclasses whose own method table holds the
    // operation; null when none does.
    static Class* classImplementingSelector(Class* cls, SEL selector);
    // The bundle that holds the class's code; its localized texts are looked up there.
    static NSBundle* bundle(Class* cls);
};

// The bundle of the receiver's class.
NSBundle* bundle(NSObject* self);

// Sends the one-argument operation to the receiver with each element in turn; its result, of
// whatever type, is dropped.
void performSelector_withEachObjectInArray(NSObject* self, SEL selector, NSArray* array);
// The object results of those sends in order; null for a null array.
Ref<NSArray> arrayByPerformingSelector_withEachObjectInArray(NSObject* self, SEL selector, NSArray* array);
void performSelector_withEachObjectInSet(NSObject* self, SEL selector, NSSet* set);
// Whether the receiver's one-argument operation answers a true value for the object, read by
// the operation's return type; 64-bit integers and results of other types count as false.
bool satisfiesCondition_withObject(NSObject* self, SEL selector, NSObject* object);
// The receiver's value for each key, leaving out those that are null or NSNull.
Ref<NSMutableDictionary> dictionaryWithNonNilValuesForKeys(NSObject* self, NSArray* keys);
// Runs the block once, on the calling thread's run loop in the common modes, after the delay
// in seconds (cut to whole nanoseconds); with no delay, on the loop's next pass.
void afterDelay_performBlock(NSObject* self, NSTimeInterval delay, std::function<void()> block);
