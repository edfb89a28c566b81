/*
 * Carries a name, a reason and user information through C++ throw and catch, so that a handler for
 * std::exception receives it too. The static raise functions build and throw in one step, the
 * formatting one by way of the plain one, and the member raise throws an exception made earlier.
 */
#pragma once
// The platform's exception: a name, a reason and user information, thrown as a C++ exception.
// Raised only for programmer errors and where an operation's contract says it raises.
#include <exception>
#include <string>

#include "platform/Foundation/NSString.h"

class NSDictionary;

inline constexpr NSString* NSGenericException = NS("NSGenericException");
inline constexpr NSString* NSRangeException = NS("NSRangeException");
inline constexpr NSString* NSInvalidArgumentException = NS("NSInvalidArgumentException");
inline constexpr NSString* NSInternalInconsistencyException = NS("NSInternalInconsistencyException");
inline constexpr NSString* NSMallocException = NS("NSMallocException");

class NSException : public std::exception {
public:
    NSException(NSString* name, NSString* reason, NSDictionary* userInfo);
    // Defined in the source file, where NSDictionary is a complete type; here it is only declared.
    NSException(const NSException&);
    NSException& operator=(const NSException&);
    ~NSException() override;

    static NSException exceptionWithName_reason_userInfo(NSString* name, NSString* reason, NSDictionary* userInfo) {
        return NSException(name, reason, userInfo);
    }
    // Passes no user information; to attach some, make the exception first and call its raise().
    [[noreturn]] static void raise(NSString* name, NSString* reason) { throw NSException(name, reason, nullptr); }
    template <class... Args>
    [[noreturn]] static void raise_format(NSString* name, NSString* format, const Args&... arguments) {
        raise(name, NSString::stringWithFormat(format, arguments...));
    }
    // Throws a copy typed NSException, so anything a subclass adds would be cut off.
    [[noreturn]] void raise() const { throw *this; }

    NSString* name() const { return _name; }
    NSString* reason() const { return _reason; }
    NSDictionary* userInfo() const { return _userInfo.get(); }
    // The pointer lasts only as long as this exception object.
    const char* what() const noexcept override { return _what.c_str(); }

private:
    Ref<NSString> _name;
    Ref<NSString> _reason;
    Ref<NSDictionary> _userInfo;
    std::string _what;
};
