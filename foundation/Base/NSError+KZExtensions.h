#pragma once
// Searching an error's chain of underlying errors, and the property-list form in which errors
// are logged.
#include "platform/Foundation/NSError.h"

// The first error of the chain (the receiver first) in the domain, or null.
NSError* underlyingErrorWithDomain(NSError* self, NSString* domain);
NSError* underlyingErrorWithDomain_code(NSError* self, NSString* domain, NSInteger code);
bool hasUnderlyingErrorDomain_code(NSError* self, NSString* domain, NSInteger code);
// The chain holds the user's cancellation (NSCocoaErrorDomain, NSUserCancelledError).
bool causedByUserCancelling(NSError* self);
// {"domain", "code", "userInfo"} with every value turned into a property-list value. A URL is
// written without any user name or password it carries.
Ref<NSDictionary> toPropertyList(NSError* self);
// The logging initializer: runs the replaced designated initializer, then logs the new error.
NSError* init_logging_WithDomain_code_userInfo(NSError* self, NSString* domain, NSInteger code,
                                               NSDictionary* userInfo);

struct NSError_KZExtensions {
    // An error rebuilt from its property-list form; underlying errors are rebuilt as errors.
    [[nodiscard]] static Ref<NSError> initWithPropertyList(NSDictionary* propertyList);
    // Logs every error created from now on when the preference "KZLogErrorCreations" is on.
    static void performPosing();
};
