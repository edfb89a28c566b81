#pragma once
// The libraries are built with clang's -Wglobal-constructors: a global whose value is worked out
// while the program loads is made in an order across files that no one chooses, so one that read
// another file's global could find it not yet made. The registrations with the runtime (classes,
// key-value tables, operations sent by name, class operations) are the one allowed kind, placed
// between these two lines: they read nothing but function-local statics, which are made on first
// use, and NS() constants, which the compiler makes.
#if defined(__clang__)
#define VORN_LOAD_TIME_REGISTRATION_BEGIN \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wglobal-constructors\"")
#define VORN_LOAD_TIME_REGISTRATION_END _Pragma("clang diagnostic pop")
#else
#define VORN_LOAD_TIME_REGISTRATION_BEGIN
#define VORN_LOAD_TIME_REGISTRATION_END
#endif

// Pastes two tokens after expanding them, so that __COUNTER__ gives each registration's global a
// name of its own within a translation unit.
#define VORN_CONCAT_EXPANDED(a, b) a##b
#define VORN_CONCAT(a, b) VORN_CONCAT_EXPANDED(a, b)
