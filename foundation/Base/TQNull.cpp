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

bool isNull(NSObject* value) {
    return value && (cast<NSNull>(value) || cast<TQNull>(value) || cast<TQNullString>(value));
}
