#pragma once
// Sending an operation to an object on another thread: queued on that thread's run loop in the
// common modes and sent in its next pass. Waiting blocks the caller until the operation has been
// sent (or dropped with the loop); asked to wait on the thread itself, the operation is sent at once.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/Selector.h"

class NSThread;

void performSelectorOnMainThread_withObject_waitUntilDone(NSObject* self, const Selector& selector,
                                                          NSObject* argument, bool wait);
void performSelector_onThread_withObject_waitUntilDone(NSObject* self, const Selector& selector, NSThread* thread,
                                                       NSObject* argument, bool wait);
