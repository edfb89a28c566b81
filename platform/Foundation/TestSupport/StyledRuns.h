#pragma once
// For tests of attributed text: the runs of a string as "text[style]" pieces, where style is
// the run's value for the key "style" (empty without one).
#include <string>

#include "platform/Foundation/NSAttributedString.h"

namespace vorn_test {

inline Ref<NSDictionary> style(const char* name) {
    return NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(name), NS("style"));
}

inline std::string styledRuns(NSAttributedString* string) {
    std::string text;
    NSUInteger index = 0;
    while (index < string->length()) {
        NSRange run;
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(index, &run);
        auto* name = cast<NSString>(attributes->objectForKey(NS("style")));
        text += string->attributedSubstringFromRange(run)->string()->UTF8String() + "[" +
                (name ? name->UTF8String() : std::string()) + "]";
        index = NSMaxRange(run);
    }
    return text;
}

}  // namespace vorn_test
