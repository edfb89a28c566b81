#include "platform/Foundation/NSOperationQueue.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSThread.h"

VORN_DEFINE_CLASS(NSOperationQueue, NSObject)

NSOperationQueue* NSOperationQueue::mainQueue() {
    static NSOperationQueue* const queue = make<NSOperationQueue>().leakRef();
    return queue;
}

NSOperationQueue* NSOperationQueue::currentQueue() { return NSThread::isMainThread() ? mainQueue() : nullptr; }

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
    NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}
