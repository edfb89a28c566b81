#pragma once
// The relative date parser's patterns: each compiled once, on first use, and kept for the life
// of the process.
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"

#define TQ_RELATIVE_DATE_PATTERN(text)                                                             \
    ([]() -> TQRegularExpression* {                                                                \
        static TQRegularExpression* const vorn_pattern = TQRegularExpression::initWithString(NS(text)).leakRef(); \
        return vorn_pattern;                                                                       \
    }())

namespace TQRelativeDatePatterns {

inline bool matches(TQRegularExpression* pattern, NSString* string) {
    return string && pattern->hasMatchInString(string);
}

// Group k (counted from 1) of the first match, or null when nothing matched or the group was
// not recorded.
inline Ref<NSString> group(TQRegularExpression* pattern, NSString* string, NSUInteger k) {
    Ref<TQRegularExpressionMatch> match = string ? pattern->matchInString(string) : nullptr;
    return match ? match->subexpressionAtIndex(k - 1) : nullptr;
}

}  // namespace TQRelativeDatePatterns
