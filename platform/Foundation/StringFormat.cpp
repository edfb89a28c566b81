/*
 * Expands a printf-style format into UTF-16 in one pass over its units. Plain units are copied,
 * and a % sequence is parsed into flags, width, precision, length and conversion before its
 * argument is taken from the list. Text, characters and pointers then go through one padding
 * helper, while numbers are handed to snprintf with a rebuilt narrow format. The argument
 * accessors switch on the stored kind, so a conversion letter that does not fit its argument gives
 * a converted value and does not read the wrong union member.
 */
#include "platform/Foundation/StringFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Foundation/DecimalDigit.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/UnicodeConversion.h"

// The string, object and pointer kinds give their address, so %d applied to a string prints the
// low 32 bits of where it lies.
long long FormatArg::signedValue() const {
    switch (_kind) {
    case Kind::Signed: return _signed;
    case Kind::Unsigned: return static_cast<long long>(_unsigned);
    case Kind::Double: return static_cast<long long>(_double);
    default: return static_cast<long long>(reinterpret_cast<uintptr_t>(pointer()));
    }
}

unsigned long long FormatArg::unsignedValue() const {
    switch (_kind) {
    case Kind::Signed: return static_cast<unsigned long long>(_signed);
    case Kind::Unsigned: return _unsigned;
    case Kind::Double: return static_cast<unsigned long long>(_double);
    default: return reinterpret_cast<uintptr_t>(pointer());
    }
}

// Unlike the integer accessors, this gives 0 for the kinds that hold a pointer, not their address.
double FormatArg::doubleValue() const {
    switch (_kind) {
    case Kind::Signed: return static_cast<double>(_signed);
    case Kind::Unsigned: return static_cast<double>(_unsigned);
    case Kind::Double: return _double;
    default: return 0;
    }
}

// The numeric kinds have no address, so %p with an integer argument prints 0x0.
const void* FormatArg::pointer() const {
    switch (_kind) {
    case Kind::CString: return _cString;
    case Kind::UTF8View: return _view.data();
    case Kind::UTF16String: return _utf16;
    case Kind::Object: return _object;
    case Kind::Pointer: return _pointer;
    default: return nullptr;
    }
}

// A null pointer reads "(null)", while UTF-8 for which the conversion returns no value becomes
// empty text.
std::u16string FormatArg::text() const {
    switch (_kind) {
    case Kind::CString:
        if (!_cString)
            return u"(null)";
        return utf16FromUTF8(_cString).value_or(u"");
    case Kind::UTF8View: return utf16FromUTF8(_view).value_or(u"");
    case Kind::UTF16String: return _utf16 ? std::u16string(_utf16) : u"(null)";
    case Kind::Object: {
        if (!_object)
            return u"(null)";
        // The Ref keeps the description alive until its characters are copied into the result.
        Ref<NSString> text = _object->description();
        return text ? std::u16string(text->characters()) : u"(null)";
    }
    case Kind::Pointer: return _pointer ? u"(pointer)" : u"(null)";
    // Numbers passed to %@ or %s land here. A 64-bit integer needs at most 20 characters and %g
    // even fewer, so 32 bytes hold the text and its terminator.
    default: {
        char buffer[32];
        if (_kind == Kind::Double)
            std::snprintf(buffer, sizeof buffer, "%g", _double);
        else if (_kind == Kind::Signed)
            std::snprintf(buffer, sizeof buffer, "%lld", _signed);
        else
            std::snprintf(buffer, sizeof buffer, "%llu", _unsigned);
        return utf16FromUTF8(buffer).value_or(u"");
    }
    }
}

namespace {

// The parsed parts of one % sequence. A width or precision of -1 means it was not given, which
// differs from 0: "%.0s" cuts text to nothing, "%s" leaves it whole.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum class Length { Default, Char, Short, Long64 } length = Length::Default;
    char16_t conversion = 0;
};

// Going through unsigned char keeps a byte above 0x7F from being sign-extended into a unit such as
// 0xFFE9.
std::u16string widen(const char* text) {
    std::u16string result;
    for (const char* c = text; *c; ++c)
        result.push_back(static_cast<unsigned char>(*c));
    return result;
}

// Cuts to the precision first and pads to the width afterwards, both counted in UTF-16 units:
// "%5.3s" with "abcdef" gives two spaces and "abc". Padding is spaces even under the 0 flag.
void appendPadded(std::u16string& out, std::u16string text, const Spec& spec) {
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
        text.resize(static_cast<size_t>(spec.precision));
    size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    size_t padding = width > text.size() ? width - text.size() : 0;
    bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(padding, u' ');
    out += text;
    if (left)
        out.append(padding, u' ');
}

// Rebuilds a format for snprintf with the length the caller really passes: "%04x" has flags "0"
// and width 4, and with "ll" becomes "%04llx".
std::string cSpec(const Spec& spec, const char* length, char conversion) {
    std::string result = "%" + spec.flags;
    if (spec.width >= 0)
        result += std::to_string(spec.width);
    if (spec.precision >= 0)
        result += "." + std::to_string(spec.precision);
    result += length;
    result += conversion;
    return result;
}

// Integers are first narrowed to the size the format asked for and then printed as 64-bit values,
// so one "ll" format serves the different lengths. snprintf limits the result to 511 characters.
std::u16string formatNumber(const Spec& spec, const FormatArg& argument) {
    char buffer[512];
    char conversion = static_cast<char>(spec.conversion);
    switch (conversion) {
    case 'd':
    case 'i': {
        long long value = argument.signedValue();
        if (spec.length == Spec::Length::Char)
            value = static_cast<signed char>(value);
        else if (spec.length == Spec::Length::Short)
            value = static_cast<short>(value);
        else if (spec.length == Spec::Length::Default)
            value = static_cast<int32_t>(value);
        std::snprintf(buffer, sizeof buffer, cSpec(spec, "ll", conversion).c_str(), value);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // An int of -1 arrives here as 2^64-1; the 32-bit cast brings it to 4294967295, as %u
        // should print.
        unsigned long long value = argument.unsignedValue();
        if (spec.length == Spec::Length::Char)
            value = static_cast<unsigned char>(value);
        else if (spec.length == Spec::Length::Short)
            value = static_cast<unsigned short>(value);
        else if (spec.length == Spec::Length::Default)
            value = static_cast<uint32_t>(value);
        std::snprintf(buffer, sizeof buffer, cSpec(spec, "ll", conversion).c_str(), value);
        break;
    }
    // The floating conversions take a double, so no length modifier is added; an integer argument
    // is converted to double first.
    default:
        std::snprintf(buffer, sizeof buffer, cSpec(spec, "", conversion).c_str(), argument.doubleValue());
        break;
    }
    return widen(buffer);
}


// Leaves i after the last digit and gives 0 when there is none, so "%.f" means precision 0. Once
// the value reaches 100000 further digits are skipped without being added, which keeps it at
// 999999 or less and clear of overflow.
int readNumber(std::u16string_view format, size_t& i) {
    int value = 0;
    while (i < format.size() && isDecimalDigit(format[i])) {
        if (value < 100000)
            value = value * 10 + (format[i] - u'0');
        ++i;
    }
    return value;
}

}  // namespace

std::u16string formatUTF16(std::u16string_view format, std::span<const FormatArg> arguments) {
    std::u16string out;
    out.reserve(format.size() + 16 * arguments.size());
    size_t nextArgument = 0;
    // Positions count from 1, and 0 asks for the next argument in order. An explicit position does
    // not move that counter. An index past the list gives null.
    auto take = [&](size_t position) -> const FormatArg* {
        size_t index = position > 0 ? position - 1 : nextArgument++;
        return index < arguments.size() ? &arguments[index] : nullptr;
    };

    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        ++i;
        if (format[i] == u'%') {
            out.push_back(u'%');
            continue;
        }

        Spec spec;
        size_t position = 0;
        // Leading digits are a position only if a $ follows. Otherwise the scan returns to start,
        // so that in "%04x" the 0 is read again as a flag and the 4 as the width.
        size_t start = i;
        int number = readNumber(format, i);
        if (i < format.size() && format[i] == u'$' && number > 0) {
            position = static_cast<size_t>(number);
            ++i;
        } else {
            i = start;
        }
        // strchr also finds the terminating zero, so a zero unit is excluded first. The limit of
        // 128 stops a unit such as 0x012D from being narrowed to '-' and taken for a flag.
        while (i < format.size() && format[i] != 0 && format[i] < 128 &&
               std::strchr("-+ #0", static_cast<char>(format[i]))) {
            spec.flags.push_back(static_cast<char>(format[i]));
            ++i;
        }
        if (i < format.size() && format[i] == u'*') {
            ++i;
            const FormatArg* width = take(0);
            spec.width = width ? static_cast<int>(width->signedValue()) : 0;
            // A negative width from an argument means left alignment in that width, as in C.
            if (spec.width < 0) {
                spec.flags.push_back('-');
                spec.width = -spec.width;
            }
        } else if (i < format.size() && isDecimalDigit(format[i])) {
            spec.width = readNumber(format, i);
        }
        if (i < format.size() && format[i] == u'.') {
            ++i;
            if (i < format.size() && format[i] == u'*') {
                ++i;
                // A negative precision stays negative, and the later >= 0 tests then treat it as
                // not given.
                const FormatArg* precision = take(0);
                spec.precision = precision ? static_cast<int>(precision->signedValue()) : 0;
            } else {
                spec.precision = readNumber(format, i);
            }
        }
        while (i < format.size()) {
            char16_t m = format[i];
            if (m == u'h') {
                // The first h selects Short and a second one turns it into Char.
                spec.length = spec.length == Spec::Length::Short ? Spec::Length::Char : Spec::Length::Short;
            } else if (m == u'q' || m == u'j' || m == u'z' || m == u't') {
                spec.length = Spec::Length::Long64;
            } else if (m == u'l') {
                // "l" is 32 bits on the platform the formats were written for; "ll" is 64.
                if (i + 1 < format.size() && format[i + 1] == u'l') {
                    spec.length = Spec::Length::Long64;
                    ++i;
                }
            } else if (m != u'L') {
                break;
            }
            ++i;
        }
        // A format that ends inside a sequence, such as "%5", prints nothing for it.
        if (i >= format.size())
            break;
        spec.conversion = format[i];

        // The argument is taken before the conversion letter is examined, so an unknown letter
        // uses one up too. With no argument left, the sequence prints nothing.
        const FormatArg* argument = take(position);
        if (!argument)
            continue;
        switch (spec.conversion) {
        case u'@':
        case u's':
        case u'S': appendPadded(out, argument->text(), spec); break;
        case u'c': appendPadded(out, std::u16string(1, static_cast<char16_t>(argument->unsignedValue() & 0xFF)), spec); break;
        case u'C': appendPadded(out, std::u16string(1, static_cast<char16_t>(argument->unsignedValue())), spec); break;
        case u'p': {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "0x%llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(argument->pointer())));
            appendPadded(out, widen(buffer), spec);
            break;
        }
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
            out += formatNumber(spec, *argument);
            break;
        // An unknown conversion is echoed as % and its letter, without its flags, width or
        // precision.
        default:
            out.push_back(u'%');
            out.push_back(spec.conversion);
            break;
        }
    }
    return out;
}
