#pragma once
// The printf-style formatting behind stringWithFormat: and NSLog. Arguments arrive as a typed
// list, so a conversion never reads memory that was not passed. Integers follow the 32-bit
// platform: %d, %ld, %u, %x take 32 bits, %lld, %qd, %zd and %jd take 64.
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Foundation/NSObject.h"

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, CString, UTF8View, UTF16String, Object, Pointer };

    template <class T>
        requires std::is_integral_v<T>
    FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            _kind = Kind::Signed;
            _signed = value;
        } else {
            _kind = Kind::Unsigned;
            _unsigned = value;
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
    FormatArg(double value) : _kind(Kind::Double), _double(value) {}
    FormatArg(const char* value) : _kind(Kind::CString), _cString(value) {}
    FormatArg(const std::string& value) : _kind(Kind::UTF8View), _view(value) {}
    FormatArg(std::string_view value) : _kind(Kind::UTF8View), _view(value) {}
    FormatArg(const char16_t* value) : _kind(Kind::UTF16String), _utf16(value) {}
    FormatArg(std::nullptr_t) : _kind(Kind::Object), _object(nullptr) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    FormatArg(T* object) : _kind(Kind::Object), _object(object) {}
    template <class T>
    FormatArg(const Ref<T>& object) : _kind(Kind::Object), _object(object.get()) {}
    FormatArg(const void* pointer) : _kind(Kind::Pointer), _pointer(pointer) {}

    Kind kind() const { return _kind; }
    long long signedValue() const;
    unsigned long long unsignedValue() const;
    double doubleValue() const;
    NSObject* object() const { return _kind == Kind::Object ? _object : nullptr; }
    const void* pointer() const;
    // The argument as text for %s, %S and %@.
    std::u16string text() const;

private:
    Kind _kind;
    union {
        long long _signed;
        unsigned long long _unsigned;
        double _double;
        const char* _cString;
        const char16_t* _utf16;
        NSObject* _object;
        const void* _pointer;
    };
    std::string_view _view;
};

// Fills a format with its arguments, as UTF-16.
std::u16string formatUTF16(std::u16string_view format, std::span<const FormatArg> arguments);
