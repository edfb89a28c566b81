/*
 * Evaluates, prints and compares a logical combination of predicates under three-valued truth. The
 * constructor copies the list and checks its members once, and truthWithObject relies on that
 * check when it casts members without testing them. Evaluation and printing both go down through
 * nested compounds by calling the members' own methods.
 */
#include "platform/Foundation/NSCompoundPredicate.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(NSCompoundPredicate, NSPredicate)

NSCompoundPredicate::NSCompoundPredicate(NSCompoundPredicateType type, NSArray* subpredicates)
    : _type(type), _subpredicates(subpredicates ? Ref<NSArray>(cast<NSArray>(subpredicates->copy().get())) : NSArray::array()) {
    for (const id& member : *_subpredicates) {
        if (!cast<NSPredicate>(member))
            NSException::raise(NSInvalidArgumentException,
                               NSString::stringWithFormat(NS("NSCompoundPredicate: %@ is not a predicate"), member));
    }
}

Ref<NSCompoundPredicate> NSCompoundPredicate::notPredicateWithSubpredicate(NSPredicate* predicate) {
    return make<NSCompoundPredicate>(NSNotPredicateType, NSArray::arrayWithObject(predicate));
}

PredicateTruth NSCompoundPredicate::truthWithObject(NSObject* object) {
    if (_type == NSNotPredicateType) {
        auto* last = static_cast<NSPredicate*>(_subpredicates->lastObject());
        return last ? PredicateTruthNot(last->truthWithObject(object)) : PredicateTruth::True;
    }
    // "and" stops at the first false, "or" at the first true; an unknown member leaves the
    // answer unknown unless a deciding member follows.
    PredicateTruth decisive = _type == NSAndPredicateType ? PredicateTruth::False : PredicateTruth::True;
    // The answer that stands if no member decides or is unknown: true for "and", false for "or".
    // An "and" over True, Unknown, False notes the Unknown and then returns False; over True,
    // Unknown it ends as Unknown.
    PredicateTruth answer = PredicateTruthNot(decisive);
    for (const id& member : *_subpredicates) {
        PredicateTruth truth = static_cast<NSPredicate*>(member.get())->truthWithObject(object);
        if (truth == decisive)
            return decisive;
        if (truth == PredicateTruth::Unknown)
            answer = PredicateTruth::Unknown;
    }
    return answer;
}

Ref<NSString> NSCompoundPredicate::description() {
    auto text = NSMutableString::string();
    auto appendMember = [&](NSObject* member) {
        // Nested compounds get parentheses so that the grouping survives in the text, as in A AND
        // (B OR C).
        bool nested = cast<NSCompoundPredicate>(member) != nullptr;
        text->appendFormat(nested ? NS("(%@)") : NS("%@"), member);
    };
    if (_type == NSNotPredicateType) {
        text->appendString(NS("NOT "));
        if (NSObject* last = _subpredicates->lastObject())
            appendMember(last);
        return text;
    }
    bool first = true;
    for (const id& member : *_subpredicates) {
        if (!first)
            text->appendString(_type == NSAndPredicateType ? NS(" AND ") : NS(" OR "));
        first = false;
        appendMember(member);
    }
    return text;
}

bool NSCompoundPredicate::isEqual(NSObject* other) {
    auto* predicate = cast<NSCompoundPredicate>(other);
    return predicate && predicate->_type == _type && _subpredicates->isEqual(predicate->_subpredicates);
}

// Built from the count and type alone, which equal predicates share, so it agrees with isEqual.
// Two "and" predicates of two members each both hash to 63, whatever the members are.
NSUInteger NSCompoundPredicate::hash() { return _subpredicates->count() * 31u + _type; }
