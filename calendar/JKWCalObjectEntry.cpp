/*
 * Confines the line reader to one component: nextLine checks each name for END and sets _hitEnd,
 * after which it delivers nothing until reset. icsData drives the same loop to its end and then
 * cuts out the bytes from _startPtr to the cursor.
 */
#include "calendar/JKWCalObjectEntry.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(JKWCalObjectEntry, JKWCalObject)

JKWCalObjectEntry::JKWCalObjectEntry(NSData* data, size_t startPtr)
    : JKWCalObject(data, startPtr), _startPtr(cursor()) {}

void JKWCalObjectEntry::reset() {
    moveTo(_startPtr);
    _hitEnd = false;
}

bool JKWCalObjectEntry::nextLine() {
    if (_hitEnd)
        return false;
    if (!JKWCalObject::nextLine()) {
        // Running out of data also sets the flag; without that, the loop in icsData would never
        // finish on a component that lacks its END.
        _hitEnd = true;
        return false;
    }
    NSString* name = key();
    if (name && name->isEqualToString(NS("END")))
        _hitEnd = true;
    return true;
}

Ref<NSData> JKWCalObjectEntry::icsData() {
    while (!_hitEnd)
        nextLine();
    return JKWCalObject::icsData()->subdataWithRange(NSMakeRange(NSUIntegerFromSize(_startPtr),
                                                                 NSUIntegerFromSize(cursor() - _startPtr)));
}
