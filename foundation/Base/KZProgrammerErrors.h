#pragma once
// Reports of programmer errors. Each logs its message and raises an exception that nothing is
// meant to catch, ending the program: an abstract operation that was called, an operation a
// class declares unusable, or a call with arguments that are not allowed.
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

// The object is the instance or class the faulty operation was called on, or null.
[[noreturn]] void KZRaiseAbstractImplementation(NSObject* object, const char* operation, const char* file, int line);
[[noreturn]] void KZRaiseUnusedImplementation(NSObject* object, const char* operation, const char* file, int line);
[[noreturn]] void KZRaiseInvalidCallWithMessage(NSObject* object, const char* operation, const char* file, int line,
                                                NSString* message);
template <class... Args>
[[noreturn]] void KZRaiseInvalidCall(NSObject* object, const char* operation, const char* file, int line,
                                     NSString* format, const Args&... arguments) {
    KZRaiseInvalidCallWithMessage(object, operation, file, line, NSString::stringWithFormat(format, arguments...));
}

// Unfinished code paths: the first ends the process, the second logs and goes on.
[[noreturn]] void KZFinishPortingReport(const char* location, const char* function);
void KZFinishPortingLaterReport(const char* location, const char* function, const char* note);

#define KZ_STRINGIFY_(x) #x
#define KZ_STRINGIFY(x) KZ_STRINGIFY_(x)
#define KZFinishPorting() KZFinishPortingReport("KZFinishPorting at " __FILE__ ":" KZ_STRINGIFY(__LINE__), __func__)
#define KZFinishPortingLater(note) \
    KZFinishPortingLaterReport("KZFinishPortingLater at " __FILE__ ":" KZ_STRINGIFY(__LINE__), __func__, note)

#define KZRaiseAbstract(object, operation) KZRaiseAbstractImplementation(object, operation, __FILE__, __LINE__)
#define KZRaiseUnused(object, operation) KZRaiseUnusedImplementation(object, operation, __FILE__, __LINE__)
