#pragma once
// Several recovery options of one error in one attempter: option index i is the i-th recovery.
#include <initializer_list>

#include "foundation/ErrorRecovery/TQErrorRecovery.h"

class TQMultipleOptionErrorRecovery : public NSObject, public NSErrorRecoveryAttempting {
    VORN_DECLARE_CLASS(TQMultipleOptionErrorRecovery)
public:
    explicit TQMultipleOptionErrorRecovery(NSArray* recoveries);

    // The options are titles (strings) and recovery classes, read in order: a title names the
    // option of the next class (a later title replaces one no class used), a class without a
    // title gets its default, and anything else is skipped. Recoveries that decline the error
    // are dropped; with none left the given error itself is the answer.
    static Ref<NSError> errorRecoveryErrorWithError_object_options(NSError* error, NSObject* object,
                                                                   std::initializer_list<id> options);

    NSArray* recoveries() const { return _recoveries; }
    // Raise NSRangeException for an index without a recovery.
    bool attemptRecoveryFromError_optionIndex(NSError* error, NSUInteger recoveryOptionIndex) override;
    void attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(NSError* error,
                                                                                      NSUInteger recoveryOptionIndex,
                                                                                      NSObject* delegate,
                                                                                      SEL didRecoverSelector,
                                                                                      void* contextInfo) override;
    // The first recovery, in order, that is of the class.
    TQErrorRecovery* firstRecoveryOfClass(Class* recoveryClass);

private:
    TQErrorRecovery* recoveryAtIndex(NSUInteger index) const;

    Ref<NSArray> _recoveries;
};
