/*
 * Prepares the input of the placement search: the weights, a lowered copy of the string and the
 * rightmost useful index for each filter character. Copy and string share their indexes, so a
 * position found in one holds in the other.
 */
#include "foundation/DataStructures/TQCompletionPlacementSearch.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>

#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSCharacterSet.h"

TQCompletionScoreWeights TQCompletionScoreWeightsFromPreferences(const std::array<NSString*, 7>& keys) {
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    // Filled by position: reordering keys or fields would silently swap weights.
    return TQCompletionScoreWeights{
        preferences->integerForKey(keys[0]),
        preferences->integerForKey(keys[1]),
        preferences->integerForKey(keys[2]),
        preferences->integerForKey(keys[3]),
        preferences->integerForKey(keys[4]),
        preferences->integerForKey(keys[5]),
        preferences->integerForKey(keys[6]),
        TQCharacterSet::whitespaceTQCharacterSet(),
        make<TQCharacterSet>(NSCharacterSet::uppercaseLetterCharacterSet()),
    };
}

int32_t TQCompletionClampedScore(int64_t score) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::u16string TQCompletionLowercaseUnits(std::u16string_view units) {
    std::u16string lower(units);
    for (char16_t& unit : lower)
        if (!U16_IS_SURROGATE(unit))
            unit = static_cast<char16_t>(u_tolower(unit));
    return lower;
}

std::vector<size_t> TQCompletionLatestPositions(std::u16string_view filter, std::u16string_view lower) {
    std::vector<size_t> latest(filter.size());
    size_t limit = lower.size();
    // Working backwards, each character takes its rightmost place before the next one: "ab" in
    // "abab" gives 3 for b, then 2 for a.
    for (size_t k = filter.size(); k-- > 0;) {
        size_t i = limit;
        while (i > k && lower[i - 1] != filter[k])
            --i;
        // The k earlier characters need k places of their own, so an index below k is no use.
        if (i <= k)
            return {};
        latest[k] = i - 1;
        limit = i - 1;
    }
    return latest;
}
