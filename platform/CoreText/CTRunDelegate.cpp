/*
 * Builds a run delegate around a caller's context pointer and passes that pointer to the dealloc
 * callback on destruction.
 */
#include "platform/CoreText/CTRunDelegate.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CTRunDelegate, NSObject)

CTRunDelegate::~CTRunDelegate() {
    if (_callbacks.dealloc)
        _callbacks.dealloc(_refCon);
}

Ref<CTRunDelegate> CTRunDelegateCreate(const CTRunDelegateCallbacks* callbacks, void* refCon) {
    if (!callbacks || callbacks->version != kCTRunDelegateVersion1)
        return nullptr;
    // The callback struct is copied into the delegate.
    return make<CTRunDelegate>(*callbacks, refCon);
}

void* CTRunDelegateGetRefCon(CTRunDelegateRef delegate) { return delegate ? delegate->refCon() : nullptr; }
