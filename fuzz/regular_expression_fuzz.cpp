// Compiles arbitrary patterns and runs them over arbitrary text. The input is a pattern and a
// subject separated by the first 0 byte, each byte one character (so every Latin-1 character
// can appear). Whatever compiles must list its program and match without leaving the input:
// every reported range lies inside the subject, and walking the matches ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"

namespace {

constexpr NSUInteger kUnrecorded = UINT32_MAX;

void checkInside(NSRange range, NSUInteger length) {
    if (range.location == kUnrecorded || range.length == kUnrecorded)
        return;
    if (range.location > length || range.length > length - range.location)
        std::abort();
}

void checkMatch(TQRegularExpression* expression, TQRegularExpressionMatch* match, NSUInteger length) {
    checkInside(match->matchRange(), length);
    if (match->matchString()->length() != match->matchRange().length)
        std::abort();
    for (NSUInteger group = 0; group < expression->subexpressionCount(); ++group) {
        checkInside(match->rangeOfSubexpressionAtIndex(group), length);
        match->subexpressionAtIndex(group);
    }
    match->description();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* separator = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t patternLength = separator ? size_t(separator - data) : size;
    std::u16string pattern(data, data + patternLength);
    std::u16string subjectText = separator ? std::u16string(separator + 1, data + size) : std::u16string();

    Ref<TQRegularExpression> expression = TQRegularExpression::initWithString(make<NSString>(pattern));
    if (!expression)
        return 0;
    expression->description();
    expression->isPrefixOnly();
    auto subject = make<NSString>(subjectText);
    NSUInteger length = subject->length();
    bool found = expression->hasMatchInString(subject);
    Ref<TQRegularExpressionMatch> match = expression->matchInString(subject);
    // The yes-or-no search records no groups, so it spends fewer steps of the same budget: what
    // the full search finds, it finds too.
    if (match && !found)
        std::abort();
    for (int walked = 0; match && walked < 64; ++walked) {
        checkMatch(expression, match, length);
        if (match->matchRange().length == 0 || !match->findNextMatch())
            break;
    }
    if (length > 2) {
        if (Ref<TQRegularExpressionMatch> inside = expression->matchInString_range(subject, NSMakeRange(1, length - 2)))
            checkInside(inside->matchRange(), length - 1);
    }
    return 0;
}
