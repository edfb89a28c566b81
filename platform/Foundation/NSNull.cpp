/*
 * Makes the shared null object on first use, keeps it for good and describes it as "<null>".
 */
#include "platform/Foundation/NSNull.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSNull, NSObject)

NSNull* NSNull::null() {
    static NSNull* const shared = immortal(make<NSNull>());
    return shared;
}

Ref<NSString> NSNull::description() { return NS("<null>"); }
