#include "foundation/Base/TQNull.h"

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

// The three classes are final, so the exact runtime class answers without a walk of the class
// hierarchy: the test runs for every value an object stores. Runtime classes compare by address,
// where type_info may fall back to comparing names.
bool isNull(NSObject* value) {
    if (!value)
        return false;
    Class* type = value->objectClass();
    return type == NSNull::classObject() || type == TQNull::classObject() || type == TQNullString::classObject();
}
