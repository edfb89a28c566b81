#pragma once
// The element callbacks of the C-level collections (CFMutableArray, CFMutableDictionary,
// CFMutableSet), which store bare pointers: how a collection takes a value in (hold), gives it
// up (release), describes, compares and hashes it. A null slot means no counted reference,
// comparison by address, hashing by address and "<%p>" as description. A collection copies
// its callback record when it is made.
#include "platform/Foundation/NSObject.h"

using CFIndex = NSInteger;
using CFHashCode = NSUInteger;
// A value that is an object.
using CFTypeRef = const void*;

using CFRetainCallBack = const void* (*)(const void* value);
using CFReleaseCallBack = void (*)(const void* value);
using CFCopyDescriptionCallBack = Ref<NSString> (*)(const void* value);
using CFEqualCallBack = bool (*)(const void* value1, const void* value2);
using CFHashCallBack = CFHashCode (*)(const void* value);

struct CFArrayCallBacks {
    CFIndex version = 0;
    CFRetainCallBack retain = nullptr;
    CFReleaseCallBack release = nullptr;
    CFCopyDescriptionCallBack copyDescription = nullptr;
    CFEqualCallBack equal = nullptr;
};

struct CFDictionaryKeyCallBacks {
    CFIndex version = 0;
    CFRetainCallBack retain = nullptr;
    CFReleaseCallBack release = nullptr;
    CFCopyDescriptionCallBack copyDescription = nullptr;
    CFEqualCallBack equal = nullptr;
    CFHashCallBack hash = nullptr;
};

using CFDictionaryValueCallBacks = CFArrayCallBacks;
using CFSetCallBacks = CFDictionaryKeyCallBacks;

// The generic operations on a value that is an object: counted reference, release,
// description, equality and hash.
CFTypeRef CFRetain(CFTypeRef value);
void CFRelease(CFTypeRef value);
Ref<NSString> CFCopyDescription(CFTypeRef value);
bool CFEqual(CFTypeRef value1, CFTypeRef value2);
CFHashCode CFHash(CFTypeRef value);

namespace vorn_callbacks {

inline const void* hold(CFRetainCallBack retain, const void* value) { return retain ? retain(value) : value; }
inline void release(CFReleaseCallBack release, const void* value) {
    if (release)
        release(value);
}
inline bool equal(CFEqualCallBack equal, const void* a, const void* b) { return a == b || (equal && equal(a, b)); }
CFHashCode hash(CFHashCallBack hash, const void* value);
Ref<NSString> describe(CFCopyDescriptionCallBack copyDescription, const void* value);

}  // namespace vorn_callbacks
