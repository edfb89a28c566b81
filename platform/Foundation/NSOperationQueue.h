#pragma once
// A queue that runs blocks one after another. Only the main queue exists so far: its blocks run
// on the main thread's run loop in the common modes, in the order they were added.
#include <functional>

#include "platform/Foundation/NSObject.h"

class NSOperationQueue : public NSObject {
    VORN_DECLARE_CLASS(NSOperationQueue)
public:
    static NSOperationQueue* mainQueue();
    // The queue whose thread is asking: the main queue on the main thread, null on other threads.
    static NSOperationQueue* currentQueue();

    // Any thread may add a block.
    void addOperationWithBlock(std::function<void()> block);
};
