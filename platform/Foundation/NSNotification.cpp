/*
 * Builds a notification and describes it. The name and user information are copied on
 * construction, but the object is stored as given, because the notification center matches it by
 * pointer.
 */
#include "platform/Foundation/NSNotification.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSNotification, NSObject)

NSNotification::NSNotification(NSString* name, NSObject* object, NSDictionary* userInfo)
    : _name(name ? Ref<NSString>(cast<NSString>(name->copy().get())) : nullptr),
      _object(object),
      _userInfo(userInfo ? Ref<NSDictionary>(cast<NSDictionary>(userInfo->copy().get())) : nullptr) {}

Ref<NSString> NSNotification::description() {
    return NSString::stringWithFormat(NS("<NSNotification %p {name = %@; object = %@; userInfo = %@}>"),
                                      static_cast<void*>(this), _name, _object, _userInfo);
}
