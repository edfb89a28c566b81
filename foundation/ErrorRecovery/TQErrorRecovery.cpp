/*
 * Makes a recovery from its class and attaches it to a copy of an error, then answers when a
 * presenter asks for the chosen option to be tried. The error-building methods fill in missing
 * arguments and end in errorWithRecoveries, which writes the option titles and the attempter into
 * the user information. An attempt runs from the option-index methods through
 * attemptRecoveryFromError to attemptRecovery, and a subclass may override either of the last two.
 * The cancel recovery stops that path at its first virtual step.
 */
#include "foundation/ErrorRecovery/TQErrorRecovery.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(TQErrorRecovery, TQObject)
VORN_DEFINE_CLASS(TQCancelErrorRecovery, TQErrorRecovery)

Ref<TQErrorRecovery> TQErrorRecovery::initWithLocalizedRecoveryOption_object(Class* recoveryClass, NSString* title,
                                                                             NSObject* object) {
    // Stays null for a null class, a class outside the TQErrorRecovery family or an instance that
    // cannot be made; all three raise below, so the lines after the check can dereference it.
    Ref<TQErrorRecovery> recovery;
    if (recoveryClass && recoveryClass->isSubclassOfClass(classObject()))
        recovery = cast<TQErrorRecovery>(recoveryClass->createInstance());
    if (!recovery)
        NSException::raise_format(NSInvalidArgumentException, NS("%@ cannot make an error recovery"), recoveryClass);
    // The default title is a virtual call on the finished instance, so the subclass's own title is
    // used. For the base class with a null title that call raises.
    recovery->_localizedRecoveryOption =
        title ? cast<NSString>(title->copy()) : recovery->defaultLocalizedRecoveryOption();
    recovery->_object = object;
    return recovery;
}

Ref<NSError> TQErrorRecovery::errorRecoveryErrorWithError(Class* recoveryClass, NSError* error) {
    return errorRecoveryErrorWithError_object(recoveryClass, error, nullptr);
}

Ref<NSError> TQErrorRecovery::errorRecoveryErrorWithError_object(Class* recoveryClass, NSError* error,
                                                                 NSObject* object) {
    return errorRecoveryErrorWithError_localizedRecoveryOption_object(recoveryClass, error, nullptr, object);
}

Ref<NSError> TQErrorRecovery::errorRecoveryErrorWithError_localizedRecoveryOption_object(Class* recoveryClass,
                                                                                         NSError* error,
                                                                                         NSString* title,
                                                                                         NSObject* object) {
    Ref<TQErrorRecovery> recovery = initWithLocalizedRecoveryOption_object(recoveryClass, title, object);
    // A single title goes with a single recovery, which acts as the attempter itself.
    return errorWithRecoveries(error, NSArray::arrayWithObject(recovery->localizedRecoveryOption()), recovery);
}

Ref<NSError> TQErrorRecovery::errorWithRecoveries(NSError* error, NSArray* titles, NSObject* attempter) {
    // Works on a mutable copy, so the caller's error keeps its user information. Other entries
    // carry over, while recovery options or an attempter already there are replaced.
    Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionaryWithDictionary(error->userInfo());
    userInfo->setObject_forKey(titles, NSLocalizedRecoveryOptionsErrorKey);
    userInfo->setObject_forKey(attempter, NSRecoveryAttempterErrorKey);
    return NSError::errorWithDomain_code_userInfo(error->domain(), error->code(), userInfo);
}

Ref<NSString> TQErrorRecovery::defaultLocalizedRecoveryOption() {
    KZRaiseAbstract(this, "defaultLocalizedRecoveryOption");
}

bool TQErrorRecovery::isApplicableToError(NSError*) { return true; }

// Drops the error, so a subclass that needs to look at it overrides this method instead of
// attemptRecovery.
bool TQErrorRecovery::attemptRecoveryFromError(NSError*) { return attemptRecovery(); }

bool TQErrorRecovery::attemptRecovery() { return false; }

bool TQErrorRecovery::attemptRecoveryFromError_optionIndex(NSError* error, NSUInteger) {
    return attemptRecoveryFromError(error);
}

void TQErrorRecovery::attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(
    NSError* error, NSUInteger, NSObject* delegate, SEL didRecoverSelector, void* contextInfo) {
    // The attempt comes before the delegate is looked at, so the repair happens even when nobody
    // can be told of the outcome.
    bool recovered = attemptRecoveryFromError(error);
    if (!delegate || didRecoverSelector.empty())
        return;
    if (respondsToSelector(delegate, didRecoverSelector))
        sendMessage<void>(delegate, didRecoverSelector, recovered, contextInfo);
    else
        NSLog(NS("%@ doesn't implement %@; ignoring"), ::shortDescription(delegate), NSStringFromSelector(didRecoverSelector));
}

TQErrorRecovery* TQErrorRecovery::firstRecoveryOfClass(Class* recoveryClass) {
    return isKindOfClass(recoveryClass) ? this : nullptr;
}

Ref<NSString> TQCancelErrorRecovery::defaultLocalizedRecoveryOption() {
    // "Cancel" is the fallback text, used when the table has no entry for the key.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Cancel <error recovery>"), NS("Cancel"),
                                                                      NS("TarvelFoundation"));
}

// Answers without calling attemptRecovery, so nothing is tried by way of this method.
bool TQCancelErrorRecovery::attemptRecoveryFromError(NSError*) { return false; }
