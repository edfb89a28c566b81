/*
 * Builds the full text at construction, so what() need not allocate; a null name reads
 * "NSException" and a null reason leaves nothing after the colon.
 */
#include "platform/Foundation/NSException.h"

#include "platform/Foundation/NSDictionary.h"

NSException::NSException(NSString* name, NSString* reason, NSDictionary* userInfo)
    : _name(name), _reason(reason), _userInfo(userInfo) {
    _what = (name ? name->UTF8String() : std::string("NSException")) + ": " + (reason ? reason->UTF8String() : "");
}

NSException::NSException(const NSException&) = default;
NSException& NSException::operator=(const NSException&) = default;
NSException::~NSException() = default;
