// Comparison by the current locale's collation (ICU). Collators are costly to make, so each
// thread keeps its own, made for the locale current when it first compares. The POSIX locale's
// collation is the byte order, which sorts every capital first: it gives way to the root one.
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>
#include <string_view>

#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSString.h"

namespace {

std::unique_ptr<icu::Collator> makeCollator(bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    Ref<NSLocale> currentLocale = NSLocale::currentLocale();
    const icu::Locale& current = currentLocale->icuLocale();
    const icu::Locale& locale = std::string_view(current.getVariant()) == "POSIX" ? icu::Locale::getRoot() : current;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) {
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
    }
    return collator;
}

NSComparisonResult collate(icu::Collator* collator, const NSString* a, NSString* b) {
    std::u16string_view left = a->characters();
    std::u16string_view right = b ? b->characters() : std::u16string_view();
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator ? collator->compare(left.data(), static_cast<int32_t>(left.size()), right.data(),
                                                           static_cast<int32_t>(right.size()), status)
                                       : UCOL_EQUAL;
    if (!collator || U_FAILURE(status))
        return left < right ? NSOrderedAscending : (left == right ? NSOrderedSame : NSOrderedDescending);
    return result == UCOL_LESS ? NSOrderedAscending : (result == UCOL_EQUAL ? NSOrderedSame : NSOrderedDescending);
}

}  // namespace

NSComparisonResult NSString::localizedCaseInsensitiveCompare(NSString* other) const {
    thread_local std::unique_ptr<icu::Collator> collator = makeCollator(false);
    return collate(collator.get(), this, other);
}

NSComparisonResult NSString::localizedStandardCompare(NSString* other) const {
    thread_local std::unique_ptr<icu::Collator> collator = makeCollator(true);
    return collate(collator.get(), this, other);
}
