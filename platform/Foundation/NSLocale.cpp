/*
 * Wraps an ICU locale and answers convention lookups from it. The identifier is stored as given
 * beside the canonical ICU form: description, equality and hash use the stored text, number
 * symbols the ICU form.
 */
#include "platform/Foundation/NSLocale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSLocale, NSObject)

NSLocale::NSLocale(NSString* identifier)
    : _locale(std::make_unique<icu::Locale>(icu::Locale::createCanonical(identifier->UTF8String().c_str()))),
      _identifier(identifier) {}

// Defined here because the header only declares icu::Locale, and the unique_ptr needs the full
// type to delete it.
NSLocale::~NSLocale() = default;

Ref<NSLocale> NSLocale::currentLocale() {
    return make<NSLocale>(NSString::stringWithUTF8String(icu::Locale::getDefault().getName()));
}

Ref<NSString> NSLocale::description() {
    return NSString::stringWithFormat(NS("<NSLocale: %@>"), _identifier);
}

// Texts are compared, so "en-US" and "en_US" are unequal although ICU reads them alike.
bool NSLocale::isEqual(NSObject* other) {
    auto* locale = cast<NSLocale>(other);
    return locale && _identifier->isEqualToString(locale->_identifier);
}

NSUInteger NSLocale::hash() { return _identifier->hash(); }

id NSLocale::objectForKey(NSString* key) const {
    if (!key || !key->isEqualToString(NSLocaleDecimalSeparator))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(*_locale, status);
    // If ICU cannot load the symbols, a point stands in, so the caller still gets a string.
    if (U_FAILURE(status))
        return NS(".");
    const icu::UnicodeString& separator = symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    return NSString::stringWithUTF16(std::u16string(separator.getBuffer(), size_t(separator.length())));
}
