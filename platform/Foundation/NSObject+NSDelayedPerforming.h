#pragma once
// Sending an operation to an object later, on the current thread: through a timer on the
// current run loop, in the default mode unless modes are given. The target and the argument
// are held until the operation has been sent or cancelled. A delay of 0 sends it in the next
// pass of the loop, never during the current call. Once the thread's own storage is torn down
// (a thread's end, the main thread's at exit), sending later and cancelling do nothing.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/Selector.h"

class NSArray;

void performSelector_withObject_afterDelay(NSObject* self, const Selector& selector, NSObject* argument,
                                           NSTimeInterval delay);
void performSelector_withObject_afterDelay_inModes(NSObject* self, const Selector& selector, NSObject* argument,
                                                   NSTimeInterval delay, NSArray* modes);

struct NSObject_NSDelayedPerforming {
    // Cancels the current thread's pending sends of the selector (by name) to the target whose
    // argument is equal to the given one, two null arguments counting as equal.
    static void cancelPreviousPerformRequestsWithTarget_selector_object(NSObject* target, const Selector& selector,
                                                                        NSObject* argument);
    // Cancels every pending send to the target on the current thread.
    static void cancelPreviousPerformRequestsWithTarget(NSObject* target);
};
