/*
 * Formats the reason, packs the number into the user information and either returns the exception
 * or throws it; the throwing form is built on the returning one, so both carry the same contents.
 * The reader declared at the end gives 0 both for a missing entry and for a stored 0.
 */
#pragma once
// Exceptions that carry a POSIX error number under the user-information key "errno".
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"

struct NSException_KZExtensions {
    [[noreturn]] static void raise_reason(NSString* name, NSString* reason) { NSException::raise(name, reason); }

    template <class... Args>
    static NSException exceptionWithName_posixErrorNumber_format(NSString* name, int errorNumber, NSString* format,
                                                                 const Args&... arguments) {
        // errorNumber was taken by value, so formatting cannot disturb it even when the caller
        // passed errno.
        return NSException(name, NSString::stringWithFormat(format, arguments...),
                           NSDictionary::dictionaryWithPairs({{NS("errno"), NSNumber::numberWithInt(errorNumber)}}));
    }

    template <class... Args>
    [[noreturn]] static void raise_posixErrorNumber_format(NSString* name, int errorNumber, NSString* format,
                                                           const Args&... arguments) {
        exceptionWithName_posixErrorNumber_format(name, errorNumber, format, arguments...).raise();
    }
};

// The number under "errno", or 0.
int posixErrorNumber(const NSException& self);
