/*
 * Provides the two constant predicates and the negation of three-valued answers. The base class
 * can answer only when it holds a constant; other kinds of predicate override truthWithObject(),
 * and evaluateWithObject() turns their answer into a bool.
 */
#include "platform/Foundation/NSPredicate.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(NSPredicate, NSObject)

PredicateTruth PredicateTruthNot(PredicateTruth value) {
    switch (value) {
    case PredicateTruth::False: return PredicateTruth::True;
    case PredicateTruth::True: return PredicateTruth::False;
    default: return PredicateTruth::Unknown;
    }
}

Ref<NSPredicate> NSPredicate::predicateWithValue(bool value) {
    // Both instances are made once, on first use, and shared by all callers.
    static NSPredicate* const truePredicate = immortal(Ref<NSPredicate>::adopt(new NSPredicate(true)));
    static NSPredicate* const falsePredicate = immortal(Ref<NSPredicate>::adopt(new NSPredicate(false)));
    return value ? truePredicate : falsePredicate;
}

PredicateTruth NSPredicate::truthWithObject(NSObject*) {
    // Reached without a constant only when a subclass does not override this method.
    if (!_constantValue)
        NSException::raise(NSInternalInconsistencyException,
                           NSString::stringWithFormat(NS("%s does not evaluate itself"), objectClass()->name().c_str()));
    return PredicateTruthFromBool(*_constantValue);
}

Ref<NSString> NSPredicate::description() {
    if (!_constantValue)
        return NSObject::description();
    return *_constantValue ? NS("TRUEPREDICATE") : NS("FALSEPREDICATE");
}
