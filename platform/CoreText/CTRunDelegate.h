#pragma once
// Room reserved in a line for something that is not text (an attachment, a line drawn in its
// place): text carrying a delegate is laid out as shaped space of the delegate's width, ascent
// and descent. The release callback runs once, when the delegate goes: after the attributed
// text and every line and run holding it have gone.
#include "platform/CoreText/CTBase.h"

using CTRunDelegateDeallocateCallback = void (*)(void* refCon);
using CTRunDelegateGetAscentCallback = CGFloat (*)(void* refCon);
using CTRunDelegateGetDescentCallback = CGFloat (*)(void* refCon);
using CTRunDelegateGetWidthCallback = CGFloat (*)(void* refCon);

inline constexpr CFIndex kCTRunDelegateVersion1 = 1;
inline constexpr CFIndex kCTRunDelegateCurrentVersion = kCTRunDelegateVersion1;

struct CTRunDelegateCallbacks {
    CFIndex version;
    CTRunDelegateDeallocateCallback dealloc;
    CTRunDelegateGetAscentCallback getAscent;
    CTRunDelegateGetDescentCallback getDescent;
    CTRunDelegateGetWidthCallback getWidth;
};

class CTRunDelegate : public NSObject {
    VORN_DECLARE_CLASS(CTRunDelegate)
public:
    CTRunDelegate(const CTRunDelegateCallbacks& callbacks, void* refCon) : _callbacks(callbacks), _refCon(refCon) {}
    ~CTRunDelegate() override;

    void* refCon() const { return _refCon; }
    // What the callbacks answer; 0 for a callback not given.
    CGFloat ascent() const { return _callbacks.getAscent ? _callbacks.getAscent(_refCon) : 0; }
    CGFloat descent() const { return _callbacks.getDescent ? _callbacks.getDescent(_refCon) : 0; }
    CGFloat width() const { return _callbacks.getWidth ? _callbacks.getWidth(_refCon) : 0; }

private:
    CTRunDelegateCallbacks _callbacks;
    void* _refCon;
};

using CTRunDelegateRef = CTRunDelegate*;

// Null without callbacks or for a version other than 1.
Ref<CTRunDelegate> CTRunDelegateCreate(const CTRunDelegateCallbacks* callbacks, void* refCon);
void* CTRunDelegateGetRefCon(CTRunDelegateRef delegate);
