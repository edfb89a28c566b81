/*
 * Looks up the stored number, yielding 0 without user information or an NSNumber entry.
 */
#include "foundation/Base/NSException+KZExtensions.h"

int posixErrorNumber(const NSException& self) {
    NSDictionary* userInfo = self.userInfo();
    auto* number = userInfo ? cast<NSNumber>(userInfo->objectForKey(NS("errno"))) : nullptr;
    return number ? number->intValue() : 0;
}
