#pragma once
// Texts of the style library: the string table "TarvelStyle" of the main bundle, whose keys are
// the English texts, and the errors the library raises with messages taken from it.
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

inline constexpr NSString* RKStyleStringTable = NS("TarvelStyle");

// The table's text for the key; the key itself when the table lacks it.
Ref<NSString> RKStyleLocalizedString(NSString* key);
// The table's text for the key; the fallback when the table lacks it.
Ref<NSString> RKStyleLocalizedStringWithFallback(NSString* key, NSString* fallback);

// Raises the named error with the table's text for the format, filled with the arguments.
template <class... Args>
[[noreturn]] void RKStyleRaise(NSString* name, NSString* format, const Args&... arguments) {
    NSException::raise(name, NSString::stringWithFormat(RKStyleLocalizedString(format), arguments...));
}
