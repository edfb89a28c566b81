/*
 * Supplies the callback tables that tell Core Foundation arrays, dictionaries and sets how to
 * hold, compare, hash and describe their elements, with the functions the tables point to. A null
 * retain and release leave ownership with the caller; a null equal or hash makes the collection
 * use the slot's own value. The leading 0 in each table is the structure's version.
 */
#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"

#include "platform/Foundation/NSString.h"

namespace {

// A cast from a void pointer adjusts nothing, so the slot must have been filled from an NSObject
// pointer, not from one to another base of the same object.
NSObject* object(const void* value) { return const_cast<NSObject*>(static_cast<const NSObject*>(value)); }

// A plain integer is the slot's value itself, so comparing slots by address compares the
// integers; the hash is the integer.
CFHashCode integerHash(const void* value) { return static_cast<CFHashCode>(TQPointerToInteger(value)); }

}  // namespace

const void* TQNSObjectRetain(const void* value) {
    object(value)->retain();
    return value;
}

// The collection stores the returned copy in place of the value. leakRef hands it the copy's
// reference, which TQNSObjectRelease gives back later.
const void* TQNSObjectRetainCopy(const void* value) { return object(value)->copy().leakRef(); }

void TQNSObjectRelease(const void* value) { object(value)->release(); }

Ref<NSString> TQNSObjectCopyDescription(const void* value) { return object(value)->description(); }

bool TQNSObjectIsEqual(const void* value1, const void* value2) { return object(value1)->isEqual(object(value2)); }

// Must agree with TQNSObjectIsEqual and stay the same while the object is a key or set member, or
// lookups miss it.
CFHashCode TQNSObjectHash(const void* value) { return object(value)->hash(); }

const void* TQCFTypeRetain(const void* value) { return CFRetain(value); }

void TQCFTypeRelease(const void* value) { CFRelease(value); }

Ref<NSString> TQCFTypeCopyDescription(const void* value) { return CFCopyDescription(value); }

bool TQCFTypeIsEqual(const void* value1, const void* value2) { return CFEqual(value1, value2); }

Ref<NSString> TQPointerCopyDescription(const void* value) { return NSString::stringWithFormat(NS("<%p>"), value); }

Ref<NSString> TQIntegerCopyDescription(const void* value) {
    // Prints the slot's value as a number; nothing is dereferenced.
    return NSString::stringWithFormat(NS("%ld"), TQPointerToInteger(value));
}

const CFArrayCallBacks TQBarePointerArrayCallBacks = {0, nullptr, nullptr, TQPointerCopyDescription, nullptr};
const CFArrayCallBacks TQCountedObjectArrayCallBacks = {0, TQNSObjectRetain, TQNSObjectRelease,
                                                        TQNSObjectCopyDescription, TQNSObjectIsEqual};
// Elements are retained, but searches go by address, so two equal strings at different addresses
// count as different elements.
const CFArrayCallBacks TQCountedObjectIdentityArrayCallBacks = {0, TQNSObjectRetain, TQNSObjectRelease,
                                                                TQNSObjectCopyDescription, nullptr};
const CFArrayCallBacks TQPlainIntegerArrayCallBacks = {0, nullptr, nullptr, TQIntegerCopyDescription, nullptr};

const CFDictionaryKeyCallBacks TQBarePointerKeyCallBacks = {0, nullptr, nullptr, TQPointerCopyDescription, nullptr,
                                                            nullptr};
const CFDictionaryValueCallBacks TQBarePointerValueCallBacks = {0, nullptr, nullptr, TQPointerCopyDescription, nullptr};
// With equal and hash both null, a key is found by address alone, even if its contents change
// while it is held.
const CFDictionaryKeyCallBacks TQCountedObjectIdentityKeyCallBacks = {
    0, TQNSObjectRetain, TQNSObjectRelease, TQNSObjectCopyDescription, nullptr, nullptr};
// The null equal compares the slots, which are the integers, so it agrees with integerHash.
const CFDictionaryKeyCallBacks TQPlainIntegerKeyCallBacks = {0,       nullptr,       nullptr, TQIntegerCopyDescription,
                                                             nullptr, integerHash};
const CFDictionaryValueCallBacks TQPlainIntegerValueCallBacks = {0, nullptr, nullptr, TQIntegerCopyDescription,
                                                                 nullptr};
const CFDictionaryKeyCallBacks TQCountedObjectKeyCallBacks = {
    0, TQNSObjectRetain, TQNSObjectRelease, TQNSObjectCopyDescription, TQNSObjectIsEqual, TQNSObjectHash};
// Copying the key on the way in means that later changes to the caller's mutable string cannot put
// the stored key out of step with its hash.
const CFDictionaryKeyCallBacks TQCopiedObjectKeyCallBacks = {
    0, TQNSObjectRetainCopy, TQNSObjectRelease, TQNSObjectCopyDescription, TQNSObjectIsEqual, TQNSObjectHash};
const CFDictionaryValueCallBacks TQCountedObjectValueCallBacks = {0, TQNSObjectRetain, TQNSObjectRelease,
                                                                  TQNSObjectCopyDescription, TQNSObjectIsEqual};

const CFSetCallBacks TQBarePointerSetCallBacks = {0, nullptr, nullptr, TQPointerCopyDescription, nullptr, nullptr};
const CFSetCallBacks TQCountedObjectSetCallBacks = {
    0, TQNSObjectRetain, TQNSObjectRelease, TQNSObjectCopyDescription, TQNSObjectIsEqual, TQNSObjectHash};

// Goes through the Core Foundation calls and not NSObject methods, so the values must be Core
// Foundation objects and not null.
const CFDictionaryValueCallBacks TQCFTypeValueCallBacks = {0, TQCFTypeRetain, TQCFTypeRelease, TQCFTypeCopyDescription,
                                                           TQCFTypeIsEqual};
