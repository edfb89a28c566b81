#pragma once
// Building errors. Every operation that can fail fills an error out-parameter through these,
// chaining the error a callee already stored there as the underlying error of its own.
#include <initializer_list>

#include "platform/Foundation/NSError.h"

// The user-information key under which an error records the source file and line that made it.
inline constexpr NSString* KZErrorFileLineAndNumberKey = NS("com.tarvelworks.framework.TarvelBase.ErrorDomain.FileLineAndNumber");

struct KZErrorPair {
    NSObject* key;
    id value;
};

// Pairs are read until the first null key; a pair with a null value is skipped. The previous
// error becomes the underlying error, and file and line (when file is given) are recorded.
Ref<NSError> KZMakeErrorWithUserInfoPairs(NSError* previous, NSString* domain, NSInteger code, const char* file,
                                          int line, std::initializer_list<KZErrorPair> pairs = {});

// An error of NSPOSIXErrorDomain for errno, its failure reason "function: path: strerror".
// The items alternate value and key and end at the first null value.
Ref<NSError> KZErrorWithErrnoObjectsAndKeys(int errnoValue, const char* function, NSString* path,
                                            NSString* description, std::initializer_list<id> valuesAndKeys = {});

// Fills *outError (when outError is not null) with a new error over its current content, recording
// the caller's file and line. The trailing argument is the pair list: {{key, value}, ...}.
#define KZFillError(outError, domain, code, ...)                                                     \
    do {                                                                                            \
        if (outError)                                                                               \
            *(outError) = KZMakeErrorWithUserInfoPairs(*(outError), domain, code, __FILE__, __LINE__, \
                                                       __VA_ARGS__);                                \
    } while (0)
