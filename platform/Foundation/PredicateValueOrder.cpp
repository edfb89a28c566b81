/*
 * Sorts values into storage classes, converts operands between number and text, and orders the
 * results. A caller first combines the affinities of its two operands, then converts each operand
 * with the combined one, and last asks for the order, which does no conversion of its own. The
 * helpers that cast without a check rely on storageOf having put the value in the matching class.
 * Nothing is kept between calls.
 */
#include "platform/Foundation/PredicateValueOrder.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/Foundation/DecimalDigit.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/StringSearch.h"

// Every 64-bit integer and every double converts to it exactly, so one comparison serves both.
static_assert(std::numeric_limits<long double>::digits >= 64);

namespace {

// The order of the enumerators is the sort order between classes, since PredicateOrderValues
// compares them directly: moving one changes which values come first.
enum class Storage { Numeric, Text, Blob, Other };

Storage storageOf(NSObject* value) {
    if (cast<NSNumber>(value) || cast<NSDate>(value))
        return Storage::Numeric;
    if (cast<NSString>(value))
        return Storage::Text;
    if (cast<NSData>(value))
        return Storage::Blob;
    return Storage::Other;
}

template <class T>
NSComparisonResult order(const T& a, const T& b) {
    return a < b ? NSOrderedAscending : (b < a ? NSOrderedDescending : NSOrderedSame);
}

// Takes only numbers and dates, as the second cast is unchecked. Long double keeps
// 9007199254740993 apart from the floating 9007199254740992, which a conversion to double would
// make equal.
long double exactValue(NSObject* value) {
    if (auto* date = cast<NSDate>(value))
        return date->timeIntervalSinceReferenceDate();
    auto* number = static_cast<NSNumber*>(value);
    switch (number->kind()) {
    // Unsigned values are read as such because those above 9223372036854775807 do not fit a long
    // long.
    case NSNumber::Kind::Unsigned: return static_cast<long double>(number->unsignedLongLongValue());
    case NSNumber::Kind::Float:
    case NSNumber::Kind::Double: return number->doubleValue();
    default: return static_cast<long double>(number->longLongValue());
    }
}

NSComparisonResult compareNumeric(NSObject* a, NSObject* b) {
    auto* aNumber = cast<NSNumber>(a);
    auto* bNumber = cast<NSNumber>(b);
    // Two integers need no conversion; a date or a floating value on either side sends both
    // through exactValue.
    if (aNumber && bNumber && !aNumber->isFloatingPoint() && !bNumber->isFloatingPoint())
        return aNumber->compare(bNumber);
    return order(exactValue(a), exactValue(b));
}

bool isSQLSpace(char16_t unit) { return unit == ' ' || (unit >= '\t' && unit <= '\r'); }

// The number a text stands for when it is a SQL number literal, with blanks around it allowed.
Ref<NSNumber> numberOfLiteral(std::u16string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && isSQLSpace(text[start]))
        ++start;
    while (end > start && isSQLSpace(text[end - 1]))
        --end;
    std::string literal;
    // Counts the digits on both sides of the point but not the exponent's, so "5." and ".5" are
    // numbers while "." and "+" are not.
    size_t i = start, digits = 0;
    bool integral = true;
    // The copy gives strtoll and strtod the terminated narrow string they need, which a view of
    // UTF-16 units is not.
    auto take = [&] { literal.push_back(static_cast<char>(text[i++])); };
    auto takeDigits = [&] {
        size_t count = 0;
        for (; i < end && isDecimalDigit(text[i]); ++count)
            take();
        return count;
    };
    if (i < end && (text[i] == '+' || text[i] == '-'))
        take();
    digits += takeDigits();
    if (i < end && text[i] == '.') {
        integral = false;
        take();
        digits += takeDigits();
    }
    if (digits == 0)
        return nullptr;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        integral = false;
        take();
        if (i < end && (text[i] == '+' || text[i] == '-'))
            take();
        // An exponent without digits, as in "1e", rejects the whole text; strtod alone would
        // accept the "1" before it.
        if (takeDigits() == 0)
            return nullptr;
    }
    // Anything left over means the text is no literal: "12abc" stops at the a, "0x10" at the x.
    if (i != end)
        return nullptr;
    if (integral) {
        // strtoll reports overflow through errno and never resets it, so it is cleared first.
        // 9223372036854775808 is one too large, sets it, and becomes a double below.
        errno = 0;
        char* stop = nullptr;
        long long value = std::strtoll(literal.c_str(), &stop, 10);
        if (errno == 0)
            return NSNumber::numberWithLongLong(value);
    }
    return NSNumber::numberWithDouble(std::strtod(literal.c_str(), nullptr));
}

// A floating value as SQL writes it: fifteen significant digits, and always a decimal point.
Ref<NSString> textOfReal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    // The n and i leave "inf" and "nan" as they are. Otherwise 3 becomes "3.0", and 1e+20 becomes
    // "1.0e+20", with the point put before the exponent.
    if (text.find_first_of(".ni") == std::string::npos) {
        size_t exponent = text.find('e');
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    }
    return NSString::stringWithUTF8String(text);
}

Ref<NSString> textOfNumeric(NSObject* value) {
    if (auto* date = cast<NSDate>(value))
        return textOfReal(date->timeIntervalSinceReferenceDate());
    auto* number = static_cast<NSNumber*>(value);
    if (number->isFloatingPoint())
        return textOfReal(number->doubleValue());
    // The longest results, 18446744073709551615 and -9223372036854775808, take 20 characters and a
    // terminator.
    char buffer[32];
    if (number->kind() == NSNumber::Kind::Unsigned)
        std::snprintf(buffer, sizeof buffer, "%llu", number->unsignedLongLongValue());
    else
        std::snprintf(buffer, sizeof buffer, "%lld", number->longLongValue());
    return NSString::stringWithUTF8String(buffer);
}

}  // namespace

PredicateAffinity PredicateAffinityOfValue(NSObject* value) {
    switch (storageOf(value)) {
    case Storage::Numeric: return PredicateAffinity::Numeric;
    case Storage::Text: return PredicateAffinity::Text;
    case Storage::Blob: return PredicateAffinity::Blob;
    case Storage::Other: break;
    }
    return PredicateAffinity::None;
}

PredicateAffinity PredicateComparisonAffinity(PredicateAffinity left, PredicateAffinity right) {
    if (left != PredicateAffinity::None && right != PredicateAffinity::None) {
        bool numeric = left == PredicateAffinity::Numeric || right == PredicateAffinity::Numeric;
        return numeric ? PredicateAffinity::Numeric : PredicateAffinity::None;
    }
    // With no affinity on the left the right one is returned, which is None when neither side has
    // any.
    return left != PredicateAffinity::None ? left : right;
}

id PredicateValueWithAffinity(NSObject* value, PredicateAffinity affinity) {
    Storage storage = storageOf(value);
    if (affinity == PredicateAffinity::Numeric && storage == Storage::Text) {
        // Text such as " 10 " becomes the integer 10. Text that is no literal, such as "abc",
        // falls through unchanged and later sorts after every number.
        if (Ref<NSNumber> number = numberOfLiteral(static_cast<NSString*>(value)->characters()))
            return number;
    } else if (affinity == PredicateAffinity::Text && storage == Storage::Numeric) {
        return textOfNumeric(value);
    }
    return value;
}

std::optional<NSComparisonResult> PredicateOrderValues(NSObject* a, NSObject* b, NSUInteger options) {
    Storage aStorage = storageOf(a), bStorage = storageOf(b);
    if (aStorage == Storage::Other || bStorage == Storage::Other)
        return std::nullopt;
    // Without a conversion beforehand, the number 10 comes before the text "9" because of its
    // class alone.
    if (aStorage != bStorage)
        return order(aStorage, bStorage);
    switch (aStorage) {
    case Storage::Numeric: return compareNumeric(a, b);
    case Storage::Text: {
        std::u16string_view x = static_cast<NSString*>(a)->characters();
        std::u16string_view y = static_cast<NSString*>(b)->characters();
        NSUInteger searchOptions = 0;
        // The predicate's option bits are translated to the string search options one by one;
        // other bits have no effect here.
        if (options & 1)
            searchOptions |= NSCaseInsensitiveSearch;
        if (options & 2)
            searchOptions |= NSDiacriticInsensitiveSearch;
        if (searchOptions)
            return compareUTF16(x, y, searchOptions);
        // The last argument asks for code point order. By UTF-16 units U+10000, which starts with
        // D800, would come before U+FF5E; by code point it comes after. Comparing with 0 turns the
        // sign into an NSComparisonResult.
        return order(u_strCompare(x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()), true), 0);
    }
    case Storage::Blob:
        // Vectors compare element by element as unsigned bytes, so 7F comes before 80, and 01
        // before 01 00.
        return order(static_cast<NSData*>(a)->byteVector(), static_cast<NSData*>(b)->byteVector());
    case Storage::Other: break;
    }
    return std::nullopt;
}
