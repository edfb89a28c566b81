#include "platform/Foundation/CGGeometry.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/Foundation/NSString.h"

namespace {

std::string number(CGFloat value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The first N numbers of the text, left to right.
template <size_t N>
std::array<CGFloat, N> numbersIn(NSString* string) {
    std::array<CGFloat, N> numbers{};
    if (!string)
        return numbers;
    std::string text = string->UTF8String();
    const char* cursor = text.c_str();
    for (size_t found = 0; found < N && *cursor;) {
        char* end = nullptr;
        double value = std::strtod(cursor, &end);
        if (end != cursor) {
            numbers[found++] = value;
            cursor = end;
        } else {
            ++cursor;
        }
    }
    return numbers;
}

}  // namespace

Ref<NSString> NSStringFromCGPoint(CGPoint point) {
    return NSString::stringWithUTF8String("{" + number(point.x) + ", " + number(point.y) + "}");
}

Ref<NSString> NSStringFromCGSize(CGSize size) {
    return NSString::stringWithUTF8String("{" + number(size.width) + ", " + number(size.height) + "}");
}

Ref<NSString> NSStringFromCGRect(CGRect rect) {
    return NSString::stringWithUTF8String("{{" + number(rect.origin.x) + ", " + number(rect.origin.y) + "}, {" +
                                          number(rect.size.width) + ", " + number(rect.size.height) + "}}");
}

CGPoint CGPointFromString(NSString* string) {
    auto numbers = numbersIn<2>(string);
    return CGPointMake(numbers[0], numbers[1]);
}

CGSize CGSizeFromString(NSString* string) {
    auto numbers = numbersIn<2>(string);
    return CGSizeMake(numbers[0], numbers[1]);
}

CGRect CGRectFromString(NSString* string) {
    auto numbers = numbersIn<4>(string);
    return CGRectMake(numbers[0], numbers[1], numbers[2], numbers[3]);
}
