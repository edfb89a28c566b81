/*
 * Implements the generic operations by treating the bare pointer as an NSObject and calling its
 * method, and supplies the fallbacks a collection uses when its hash or description slot is null.
 */
#include "platform/Foundation/CFCollectionCallBacks.h"

#include <cstdint>

#include "platform/Foundation/NSString.h"

namespace {

NSObject* object(CFTypeRef value) { return const_cast<NSObject*>(static_cast<const NSObject*>(value)); }

}  // namespace

CFTypeRef CFRetain(CFTypeRef value) {
    object(value)->retain();
    return value;
}

void CFRelease(CFTypeRef value) { object(value)->release(); }

Ref<NSString> CFCopyDescription(CFTypeRef value) { return object(value)->description(); }

// Identical pointers, two nulls included, are equal without a call to isEqual.
bool CFEqual(CFTypeRef value1, CFTypeRef value2) { return value1 == value2 || object(value1)->isEqual(object(value2)); }

CFHashCode CFHash(CFTypeRef value) { return object(value)->hash(); }

namespace vorn_callbacks {

CFHashCode hash(CFHashCallBack hash, const void* value) {
    if (hash)
        return hash(value);
    auto address = reinterpret_cast<uintptr_t>(value);
    // Folds the upper half into the lower: 0x100000002 gives a low half of 3.
    return static_cast<CFHashCode>(address ^ (address >> 32));
}

Ref<NSString> describe(CFCopyDescriptionCallBack copyDescription, const void* value) {
    return copyDescription ? copyDescription(value) : NSString::stringWithFormat(NS("<%p>"), value);
}

}  // namespace vorn_callbacks
