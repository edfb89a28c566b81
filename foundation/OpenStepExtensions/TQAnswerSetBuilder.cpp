/*
 * Goes from nothing kept, to one object kept, to a set that takes in the kept object first; from
 * then on _single is no longer read.
 */
#include "foundation/OpenStepExtensions/TQAnswerSetBuilder.h"

void TQAnswerSetBuilder::add(NSObject* answer) {
    if (!answer)
        return;
    if (_set) {
        _set->addObject(answer);
    } else if (!_single) {
        _single = answer;
    } else if (_single != answer) {
        // The test above is by identity, so two distinct but equal answers also start the set,
        // which then holds one element.
        _set = NSMutableSet::set();
        _set->addObject(_single);
        _set->addObject(answer);
    }
}

Ref<NSSet> TQAnswerSetBuilder::result() const {
    // This is the builder's own set, so answers added later also appear in a result already handed
    // out.
    if (_set)
        return _set;
    return _single ? NSSet::setWithObject(_single) : NSSet::set();
}
