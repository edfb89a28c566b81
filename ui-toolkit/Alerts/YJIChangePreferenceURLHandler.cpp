/*
 * Applies the preferences named in a URL's query one key at a time, as strings converted to the
 * type of each default. For each key the old value is read, the new one stored or the entry
 * removed, and the value read back for the log and an alert. Work stops at the first value that
 * fails to convert, with no rollback of earlier keys.
 */
#include "ui-toolkit/Alerts/YJIChangePreferenceURLHandler.h"

#include "foundation/Base/TQNull.h"
#include "foundation/DataStructures/TQMultiValueDictionary.h"
#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIAlertView.h"
#include "ui-toolkit/YJILocalizedString.h"

namespace {

// Null gives "nil", so the log lines can name a type even where there is no value.
Ref<NSString> className(NSObject* value) {
    return value ? NSString::stringWithUTF8String(value->objectClass()->name()) : Ref<NSString>(NS("nil"));
}

void showChange(NSString* key, NSObject* oldValue, NSObject* newValue) {
    Ref<NSString> format = YJILocalizedString(NS("Changed the '%@' preference from '%@' to '%@'"));
    Ref<NSString> message = NSString::stringWithFormat(format.get(), key, oldValue, newValue);
    Ref<UIAlertView> alert =
        make<UIAlertView>(YJILocalizedString(NS("Preference changed")).get(), message.get(), nullptr, NS("OK"), nullptr);
    alert->show();
}

}  // namespace

bool YJIChangePreferenceURLHandler(NSURL* url) {
    Ref<TQMultiValueDictionary> parameters = parametersFromQueryString(url->query());
    NSLog(NS("Changing preferences for URL <%@>: parameters=%@"), url->absoluteString(), parameters.get());
    TQPreferenceWrapper* wrapper = TQPreferenceWrapper::sharedPreferenceWrapper();
    Ref<NSArray> keys = parameters->allKeys();
    for (NSObject* object : *keys) {
        auto* key = cast<NSString>(object);
        if (!key)
            continue;
        // The registered default supplies the type for the conversion; the current value plays no
        // part in it.
        TQPreference* preference = wrapper->preferenceForKey(key);
        id defaultValue = preference->defaultObjectValue();
        // Has to be read before the store below, or the log and the alert would show the new value
        // twice.
        id oldValue = wrapper->objectForKey(key);
        // When a key is repeated only its last value is used.
        NSObject* given = parameters->lastObjectForKey(key);
        // A key without a value ends up as a null text here, whether the dictionary gives nothing
        // or an NSNull.
        auto* text = given && !isNull(given) ? cast<NSString>(given) : nullptr;
        id converted = TQPreference::coerceStringValue_toTypeOfPropertyListValue(text, defaultValue.get());
        // Two kinds of nothing are told apart: a null reference means the conversion failed, while
        // an NSNull object means the preference is to be removed.
        if (!converted) {
            NSLog(NS("Unable to update %@: failed to convert '%@' to the same type as '%@' (%@)"), key, given,
                  defaultValue.get(), className(defaultValue.get()).get());
            return false;
        }
        if (isNull(converted.get()))
            wrapper->removeObjectForKey(key);
        else
            wrapper->setObject_forKey(converted.get(), key);
        // Read back instead of reusing the converted value, since after a removal the effective
        // value is whatever the wrapper now reports.
        id newValue = wrapper->objectForKey(key);
        NSLog(NS("... %@: %@ (%@) -> %@ (%@)"), key, oldValue.get(), className(oldValue.get()).get(), newValue.get(),
              className(newValue.get()).get());
        showChange(key, oldValue.get(), newValue.get());
    }
    return true;
}
