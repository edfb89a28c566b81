#pragma once
// A way out of an error: a recovery option with a title (the button a presenter shows) and an
// object to work on, carried in the error's user information as its recovery attempter and its
// only option title. Subclasses supply their default title and override attemptRecovery or
// attemptRecoveryFromError, answering true when the cause was repaired; they are made by their
// default constructor, so that a recovery can be made from its class. A recovery is immutable
// once made and holds no lock.
#include <initializer_list>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSErrorRecoveryAttempting.h"

class TQErrorRecovery : public TQObject, public NSErrorRecoveryAttempting {
    VORN_DECLARE_CLASS(TQErrorRecovery)
public:
    // A recovery of the class (TQErrorRecovery or a subclass) with the title, or the class's
    // default title for null, and the object.
    static Ref<TQErrorRecovery> initWithLocalizedRecoveryOption_object(Class* recoveryClass, NSString* title,
                                                                       NSObject* object);
    // A new error equal to the given one, with one recovery of the class as its only option
    // and as its attempter.
    static Ref<NSError> errorRecoveryErrorWithError(Class* recoveryClass, NSError* error);
    static Ref<NSError> errorRecoveryErrorWithError_object(Class* recoveryClass, NSError* error, NSObject* object);
    static Ref<NSError> errorRecoveryErrorWithError_localizedRecoveryOption_object(Class* recoveryClass,
                                                                                   NSError* error, NSString* title,
                                                                                   NSObject* object);

    NSString* localizedRecoveryOption() const { return _localizedRecoveryOption; }
    NSObject* object() const { return _object; }

    // The class's title; the base class ends in KZRaiseAbstractImplementation.
    virtual Ref<NSString> defaultLocalizedRecoveryOption();
    // True unless a subclass declines the error.
    virtual bool isApplicableToError(NSError* error);
    virtual bool attemptRecoveryFromError(NSError* error);
    // False: nothing repaired.
    virtual bool attemptRecovery();
    // The index is not used: a single recovery is its error's only option.
    bool attemptRecoveryFromError_optionIndex(NSError* error, NSUInteger recoveryOptionIndex) override;
    // Reports to the delegate when it answers the operation; otherwise logs that it does not.
    void attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(NSError* error,
                                                                                      NSUInteger recoveryOptionIndex,
                                                                                      NSObject* delegate,
                                                                                      SEL didRecoverSelector,
                                                                                      void* contextInfo) override;
    // The recovery itself when it is of the class or a subclass, else null.
    virtual TQErrorRecovery* firstRecoveryOfClass(Class* recoveryClass);

    // The error with the recoveries' titles as its options and the attempter added to its user
    // information.
    static Ref<NSError> errorWithRecoveries(NSError* error, NSArray* titles, NSObject* attempter);

private:
    Ref<NSString> _localizedRecoveryOption;
    id _object;
};

// The option that only dismisses: titled "Cancel", it never repairs anything.
class TQCancelErrorRecovery : public TQErrorRecovery {
    VORN_DECLARE_CLASS(TQCancelErrorRecovery)
public:
    Ref<NSString> defaultLocalizedRecoveryOption() override;
    bool attemptRecoveryFromError(NSError* error) override;
};
