#include "foundation/Base/TQNull.h"

#include <typeinfo>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQNull, NSObject)
VORN_DEFINE_CLASS(TQNullString, NSString)

TQNull* TQNull::nullObject() {
    static TQNull* const shared = make<TQNull>().leakRef();
    return shared;
}

NSString* TQNull::nullStringObject() {
    static TQNullString* const shared = make<TQNullString>().leakRef();
    return shared;
}

Ref<NSString> TQNull::description() { return NS("*null*"); }

Ref<NSString> TQNull::descriptionWithLocale_indent(NSObject*, NSUInteger) { return NS("*null*"); }

unichar TQNullString::characterAtIndex(NSUInteger) const { NSException::raise(NSRangeException, NS("")); }

Ref<NSString> TQNullString::description() { return NS("*null*"); }

// The three classes are final, so the exact type answers without a walk of the class hierarchy:
// the test runs for every value an object stores.
bool isNull(NSObject* value) {
    if (!value)
        return false;
    const std::type_info& type = typeid(*value);
    return type == typeid(NSNull) || type == typeid(TQNull) || type == typeid(TQNullString);
}
