/*
 * Creates errors by sending an initializer selector, and answers their texts from the user
 * information. The selector is registered before it is first sent, and the object the message
 * returns becomes the error. The accessors use _userInfo without a null check, so an initializer
 * put in place of this one must also leave a dictionary there.
 */
#include "platform/Foundation/NSError.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(NSError, NSObject)

namespace {

// Registered on first use as well as at load, for errors made by other static initialisers.
SEL designatedInitializer() {
    // The static's initialiser runs once, even with several threads, so a later call cannot
    // register again over a replaced method.
    static const SEL selector = [] {
        SEL name = "initWithDomain:code:userInfo:";
        registerMethod<&NSError::initWithDomain_code_userInfo>(NSError::classObject(), name);
        return name;
    }();
    return selector;
}

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const SEL registeredInitializer = designatedInitializer();
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

NSError* NSError::initWithDomain_code_userInfo(NSError* self, NSString* domain, NSInteger code, NSDictionary* userInfo) {
    self->_domain = domain;
    self->_code = code;
    // The copy keeps later changes to a caller's mutable dictionary out of the error.
    self->_userInfo = userInfo ? cast<NSDictionary>(userInfo->copy()) : nullptr;
    if (!self->_userInfo)
        self->_userInfo = NSDictionary::dictionary();
    return self;
}

// Sent by name, so that error logging can replace the initializer.
Ref<NSError> NSError::errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo) {
    return cast<NSError>(sendMessage<id>(make<NSError>(), designatedInitializer(), domain, code, userInfo));
}

Ref<NSString> NSError::localizedDescription() {
    // A missing value or one that is not a string falls through to the sentence, such as
    // "(NSCocoaErrorDomain error 3072.)" after the opening words.
    if (auto* text = cast<NSString>(_userInfo->objectForKey(NSLocalizedDescriptionKey)))
        return text;
    return NSString::stringWithFormat(NS("The operation couldn\u2019t be completed. (%@ error %d.)"), _domain, _code);
}

NSString* NSError::localizedFailureReason() const {
    return cast<NSString>(_userInfo->objectForKey(NSLocalizedFailureReasonErrorKey));
}

NSString* NSError::localizedRecoverySuggestion() const {
    return cast<NSString>(_userInfo->objectForKey(NSLocalizedRecoverySuggestionErrorKey));
}

NSObject* NSError::recoveryAttempter() const { return _userInfo->objectForKey(NSRecoveryAttempterErrorKey); }

Ref<NSString> NSError::description() {
    return NSString::stringWithFormat(NS("Error Domain=%@ Code=%d \"%@\" UserInfo=%@"), _domain, _code,
                                      localizedDescription(), _userInfo);
}

bool NSError::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* error = cast<NSError>(other);
    // The pointer comparison also covers two null domains; one null domain against a set one is
    // unequal.
    return error && error->_code == _code && (_domain == error->_domain || (_domain && _domain->isEqual(error->_domain))) &&
           _userInfo->isEqual(error->_userInfo);
}

// User information is left out: equal errors still hash alike, and errors differing only there
// merely collide.
NSUInteger NSError::hash() { return (_domain ? _domain->hash() : 0) ^ static_cast<NSUInteger>(_code); }
