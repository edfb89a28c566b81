#pragma once
// An error: a domain, an integer code and user information. Immutable once made.
//
// Errors are made through the class's "initWithDomain:code:userInfo:" method, looked up in its
// method table, so that code which wants to watch error creation can replace it.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* NSLocalizedDescriptionKey = NS("NSLocalizedDescription");
inline constexpr NSString* NSLocalizedFailureReasonErrorKey = NS("NSLocalizedFailureReason");
inline constexpr NSString* NSLocalizedRecoverySuggestionErrorKey = NS("NSLocalizedRecoverySuggestion");
inline constexpr NSString* NSLocalizedRecoveryOptionsErrorKey = NS("NSLocalizedRecoveryOptions");
inline constexpr NSString* NSRecoveryAttempterErrorKey = NS("NSRecoveryAttempter");
inline constexpr NSString* NSUnderlyingErrorKey = NS("NSUnderlyingError");
inline constexpr NSString* NSFilePathErrorKey = NS("NSFilePath");
inline constexpr NSString* NSURLErrorKey = NS("NSURL");

inline constexpr NSString* NSPOSIXErrorDomain = NS("NSPOSIXErrorDomain");
inline constexpr NSString* NSCocoaErrorDomain = NS("NSCocoaErrorDomain");

inline constexpr NSInteger NSUserCancelledError = 3072;

class NSError : public NSObject {
    VORN_DECLARE_CLASS(NSError)
public:
    // The type of the "initWithDomain:code:userInfo:" implementation.
    using InitIMP = NSError* (*)(NSError* self, NSString* domain, NSInteger code, NSDictionary* userInfo);

    [[nodiscard]]
    static Ref<NSError> errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo);
    // The original designated initializer: stores its arguments and answers the receiver.
    static NSError* initWithDomain_code_userInfo(NSError* self, NSString* domain, NSInteger code,
                                                 NSDictionary* userInfo);

    NSString* domain() const { return _domain; }
    NSInteger code() const { return _code; }
    // Never null: an error without user information answers an empty dictionary.
    NSDictionary* userInfo() const { return _userInfo; }

    // The description key's value, else a sentence naming the domain and code.
    Ref<NSString> localizedDescription();
    NSString* localizedFailureReason() const;
    NSString* localizedRecoverySuggestion() const;
    NSObject* recoveryAttempter() const;

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    Ref<NSString> _domain;
    NSInteger _code = 0;
    Ref<NSDictionary> _userInfo;
};
