#pragma once
// What an error's recovery attempter (its user information under NSRecoveryAttempterErrorKey)
// answers: an attempt at the recovery option the user chose, by its index among the error's
// NSLocalizedRecoveryOptionsErrorKey titles. True means the cause was repaired.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSError.h"

class NSErrorRecoveryAttempting {
public:
    virtual ~NSErrorRecoveryAttempting() = default;
    virtual bool attemptRecoveryFromError_optionIndex(NSError* error, NSUInteger recoveryOptionIndex) = 0;
    // Attempts the recovery, then sends the delegate the reporting operation with the success
    // flag and the context: a member void (bool, const void*), signature "v@:B^".
    virtual void attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(
        NSError* error, NSUInteger recoveryOptionIndex, NSObject* delegate, SEL didRecoverSelector,
        void* contextInfo) = 0;
};
