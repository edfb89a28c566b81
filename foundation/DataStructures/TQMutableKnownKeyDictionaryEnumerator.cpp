/*
 * Steps past slots whose condition is null; the index moves before the test, so a finished
 * enumerator keeps answering null.
 */
#include "foundation/DataStructures/TQMutableKnownKeyDictionaryEnumerator.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQMutableKnownKeyDictionaryEnumerator, NSEnumerator)

id TQMutableKnownKeyDictionaryEnumerator::nextObject() {
    while (_nextIndex < _objectCount) {
        NSUInteger index = _nextIndex++;
        if (_conditions[index])
            return _objects[index];
    }
    return nullptr;
}
