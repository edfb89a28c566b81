/*
 * Offers several recoveries for one error and passes each request to the recovery at the chosen
 * index. Titles and recoveries are gathered in one pass over a mixed list of strings and classes,
 * then stored in a new error with this object as the attempter. The option index works only
 * because both arrays have the same length and order.
 */
#include "foundation/ErrorRecovery/TQMultipleOptionErrorRecovery.h"

#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(TQMultipleOptionErrorRecovery, NSObject)

TQMultipleOptionErrorRecovery::TQMultipleOptionErrorRecovery(NSArray* recoveries)
    : _recoveries(NSArray::arrayWithArray(recoveries)) {}

Ref<NSError> TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
    NSError* error, NSObject* object, std::initializer_list<id> options) {
    Ref<NSMutableArray> titles = NSMutableArray::array();
    Ref<NSMutableArray> recoveries = NSMutableArray::array();
    // Holds the latest string until a recovery class takes it; null means the class's default
    // title.
    Ref<NSString> pendingTitle;
    for (const id& option : options) {
        if (auto* title = cast<NSString>(option)) {
            pendingTitle = title;
            continue;
        }
        auto* recoveryClass = cast<Class>(option);
        // Skipping leaves a pending title in place, so it still goes to the next recovery class.
        if (!recoveryClass || !recoveryClass->isSubclassOfClass(TQErrorRecovery::classObject()))
            continue;
        Ref<TQErrorRecovery> recovery =
            TQErrorRecovery::initWithLocalizedRecoveryOption_object(recoveryClass, pendingTitle, object);
        // Cleared before the check below, so a declined recovery's title cannot pass to the next
        // class.
        pendingTitle = nullptr;
        // Asked once the recovery has its object, so a subclass can take that into account too.
        if (!recovery->isApplicableToError(error))
            continue;
        // Both arrays grow together here and nowhere else, which keeps title i and recovery i
        // paired.
        titles->addObject(recovery->localizedRecoveryOption());
        recoveries->addObject(recovery);
    }
    if (!recoveries->count())
        return error;
    return TQErrorRecovery::errorWithRecoveries(error, titles, make<TQMultipleOptionErrorRecovery>(recoveries));
}

TQErrorRecovery* TQMultipleOptionErrorRecovery::recoveryAtIndex(NSUInteger index) const {
    // An index past the end raises in objectAtIndex, so the callers below do not check it.
    return static_cast<TQErrorRecovery*>(_recoveries->objectAtIndex(index));
}

bool TQMultipleOptionErrorRecovery::attemptRecoveryFromError_optionIndex(NSError* error,
                                                                         NSUInteger recoveryOptionIndex) {
    return recoveryAtIndex(recoveryOptionIndex)->attemptRecoveryFromError(error);
}

void TQMultipleOptionErrorRecovery::attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(
    NSError* error, NSUInteger recoveryOptionIndex, NSObject* delegate, SEL didRecoverSelector, void* contextInfo) {
    recoveryAtIndex(recoveryOptionIndex)
        ->attemptRecoveryFromError_optionIndex_delegate_didRecoverSelector_contextInfo(error, 0, delegate,
                                                                                        didRecoverSelector, contextInfo);
}

TQErrorRecovery* TQMultipleOptionErrorRecovery::firstRecoveryOfClass(Class* recoveryClass) {
    for (const id& recovery : *_recoveries) {
        // Asks each recovery in option order through its own virtual method, so the earliest match
        // wins.
        if (TQErrorRecovery* found = static_cast<TQErrorRecovery*>(recovery.get())->firstRecoveryOfClass(recoveryClass))
            return found;
    }
    return nullptr;
}
