/*
 * Lets a range that fits return quietly and turns any other into an exception.
 */
#include "platform/Foundation/RangeCheck.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"

void NSCheckRange(const NSObject* receiver, const char* operation, NSRange range, NSUInteger length) {
    // Subtracting avoids the wraparound that location + length could have. With length 5, {5, 0}
    // passes and {3, 3} fails, as 3 exceeds 2.
    if (range.location <= length && range.length <= length - range.location)
        return;
    NSException::raise(NSRangeException,
                       NSString::stringWithFormat(NS("-[%s %s]: range {%u, %u} out of bounds; length %u"),
                                                  receiver->objectClass()->name(), operation, range.location,
                                                  range.length, length));
}
