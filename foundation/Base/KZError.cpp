#include "foundation/Base/KZError.h"

#include <cstring>

#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableString.h"

Ref<NSError> KZMakeErrorWithUserInfoPairs(NSError* previous, NSString* domain, NSInteger code, const char* file,
                                          int line, std::initializer_list<KZErrorPair> pairs) {
    auto userInfo = NSMutableDictionary::dictionary();
    for (const KZErrorPair& pair : pairs) {
        if (!pair.key)
            break;
        if (pair.value)
            userInfo->setObject_forKey(pair.value, pair.key);
    }
    if (previous)
        userInfo->setObject_forKey(previous, NSUnderlyingErrorKey);
    if (file) {
        Ref<NSString> path = NSString::stringWithUTF8String(file);
        if (path)
            userInfo->setObject_forKey(NSString::stringWithFormat(NS("%@:%d"), path, line), KZErrorFileLineAndNumberKey);
    }
    return NSError::errorWithDomain_code_userInfo(domain, code, userInfo);
}

Ref<NSError> KZErrorWithErrnoObjectsAndKeys(int errnoValue, const char* function, NSString* path,
                                            NSString* description, std::initializer_list<id> valuesAndKeys) {
    auto reason = NSMutableString::string();
    if (function)
        reason->appendFormat(NS("%s: "), function);
    if (path)
        reason->appendFormat(NS("%@: "), path);
    char buffer[256];
    reason->appendFormat(NS("%s"), strerror_r(errnoValue, buffer, sizeof buffer));

    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject_forKey(NSString::stringWithString(reason), NSLocalizedFailureReasonErrorKey);
    if (description)
        userInfo->setObject_forKey(description, NSLocalizedDescriptionKey);

    for (auto item = valuesAndKeys.begin(); item != valuesAndKeys.end() && *item; item += 2) {
        auto key = item + 1;
        if (key == valuesAndKeys.end() || !*key) {
            NSLog(NS("*** KZErrorWithErrnoObjectsAndKeys(..., %s, %@, ...) called with an odd number of varargs!"),
                  function, description);
            break;
        }
        userInfo->setObject_forKey(*item, *key);
    }
    return NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, errnoValue, userInfo);
}
