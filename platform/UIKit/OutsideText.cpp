/*
 * Decodes UTF-8 with ICU in one pass, into a buffer sized beforehand.
 */
#include "platform/UIKit/OutsideText.h"

#include <unicode/ustring.h>

#include <limits>
#include <string>

namespace vorn_uikit {

Ref<NSString> stringFromOutsideUTF8(std::string_view bytes) {
    // ICU counts in int32_t, so longer input answers null before any cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return nullptr;
    // No more UTF-16 units than bytes.
    std::u16string units(bytes.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, bytes.data(),
                         static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return nullptr;
    // Drops the unused tail: a two-byte character, for one, fills a single unit.
    units.resize(static_cast<size_t>(length));
    return NSString::stringWithUTF16(std::move(units));
}

}  // namespace vorn_uikit
