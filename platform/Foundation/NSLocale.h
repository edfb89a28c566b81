#pragma once
// A locale: the language and region whose conventions formatters follow. Backed by ICU.
#include <memory>

#include <unicode/uversion.h>

#include "platform/Foundation/NSString.h"

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

class NSString;

// Keys of a locale's conventions (objectForKey).
inline constexpr NSString* NSLocaleDecimalSeparator = NS("NSLocaleDecimalSeparator");

// Posted on the default centre when the user's locale changes.
inline constexpr NSString* NSCurrentLocaleDidChangeNotification = NS("NSCurrentLocaleDidChangeNotification");

class NSLocale : public NSObject {
    VORN_DECLARE_CLASS(NSLocale)
public:
    // "en_US", "de_CH"...
    explicit NSLocale(NSString* identifier);
    ~NSLocale() override;

    [[nodiscard]]
    static Ref<NSLocale> localeWithLocaleIdentifier(NSString* identifier) { return make<NSLocale>(identifier); }
    // The user's locale, from the process environment.
    [[nodiscard]] static Ref<NSLocale> currentLocale();

    NSString* localeIdentifier() const { return _identifier; }
    const icu::Locale& icuLocale() const { return *_locale; }
    // The convention under the key: the decimal separator is a string; null for other keys.
    id objectForKey(NSString* key) const;

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    std::unique_ptr<icu::Locale> _locale;
    Ref<NSString> _identifier;
};
