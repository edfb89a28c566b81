#pragma once
// The element callbacks through which the C-level collections hold counted objects, bare
// pointers, plain integers and CoreFoundation values, and the callback tables built from them.
// "Object" callbacks treat the value as an NSObject; "pointer" and "integer" ones never touch
// what the value points at.
#include "platform/Foundation/CFCollectionCallBacks.h"

const void* TQNSObjectRetain(const void* value);
// The value's copy, owned by the collection.
const void* TQNSObjectRetainCopy(const void* value);
void TQNSObjectRelease(const void* value);
Ref<NSString> TQNSObjectCopyDescription(const void* value);
bool TQNSObjectIsEqual(const void* value1, const void* value2);
CFHashCode TQNSObjectHash(const void* value);

const void* TQCFTypeRetain(const void* value);
void TQCFTypeRelease(const void* value);
Ref<NSString> TQCFTypeCopyDescription(const void* value);
bool TQCFTypeIsEqual(const void* value1, const void* value2);

// "<%p>".
Ref<NSString> TQPointerCopyDescription(const void* value);
// "%ld" of the value taken as a signed integer.
Ref<NSString> TQIntegerCopyDescription(const void* value);

extern const CFArrayCallBacks TQBarePointerArrayCallBacks;
extern const CFArrayCallBacks TQCountedObjectArrayCallBacks;
extern const CFArrayCallBacks TQCountedObjectIdentityArrayCallBacks;
extern const CFArrayCallBacks TQPlainIntegerArrayCallBacks;

extern const CFDictionaryKeyCallBacks TQBarePointerKeyCallBacks;
extern const CFDictionaryValueCallBacks TQBarePointerValueCallBacks;
extern const CFDictionaryKeyCallBacks TQCountedObjectIdentityKeyCallBacks;
extern const CFDictionaryKeyCallBacks TQPlainIntegerKeyCallBacks;
extern const CFDictionaryValueCallBacks TQPlainIntegerValueCallBacks;
extern const CFDictionaryKeyCallBacks TQCountedObjectKeyCallBacks;
extern const CFDictionaryKeyCallBacks TQCopiedObjectKeyCallBacks;
extern const CFDictionaryValueCallBacks TQCountedObjectValueCallBacks;

extern const CFSetCallBacks TQBarePointerSetCallBacks;
extern const CFSetCallBacks TQCountedObjectSetCallBacks;

extern const CFDictionaryValueCallBacks TQCFTypeValueCallBacks;

// A plain integer stored in a pointer slot, and back.
inline const void* TQIntegerToPointer(NSInteger value) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(value));
}
inline NSInteger TQPointerToInteger(const void* value) {
    return static_cast<NSInteger>(reinterpret_cast<intptr_t>(value));
}
