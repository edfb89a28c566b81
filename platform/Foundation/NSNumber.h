#pragma once
// A number that remembers whether it was made as a boolean, an integer or a floating value, so
// that writers (property lists, XML) can tell them apart, and how many bytes its value takes
// (a 32-bit int takes 4), which arithmetic on numbers follows. Numbers of different kinds still
// compare by value.
#include "platform/Foundation/NSObject.h"

class NSString;

class NSNumber : public NSObject {
    VORN_DECLARE_CLASS(NSNumber)
public:
    enum class Kind { Bool, Signed, Unsigned, Float, Double };

    explicit NSNumber(bool value) : _kind(Kind::Bool), _byteSize(1), _signed(value ? 1 : 0) {}
    // byteSize: the size of the signed integer type the value was made from.
    explicit NSNumber(long long value, int byteSize = 8)
        : _kind(Kind::Signed), _byteSize(static_cast<uint8_t>(byteSize)), _signed(value) {}
    explicit NSNumber(unsigned long long value) : _kind(Kind::Unsigned), _byteSize(8), _unsigned(value) {}
    explicit NSNumber(double value, Kind kind = Kind::Double)
        : _kind(kind), _byteSize(kind == Kind::Float ? 4 : 8), _double(value) {}

    // Two shared immortal instances, handed out without a retain: their counts never change.
    // Always inlined, since a fetched row's booleans are made here.
    [[nodiscard]] [[gnu::always_inline]] static Ref<NSNumber> numberWithBool(bool value) {
        static NSNumber* const booleans[2] = {immortal(make<NSNumber>(false)), immortal(make<NSNumber>(true))};
        return Ref<NSNumber>::adopt(booleans[value]);
    }
    [[nodiscard]]
    static Ref<NSNumber> numberWithInt(int32_t value) { return make<NSNumber>(static_cast<long long>(value), 4); }
    [[nodiscard]] static Ref<NSNumber> numberWithInteger(NSInteger value) { return numberWithInt(value); }
    [[nodiscard]] static Ref<NSNumber> numberWithLong(int32_t value) { return numberWithInt(value); }
    [[nodiscard]] static Ref<NSNumber> numberWithLongLong(long long value) { return make<NSNumber>(value); }
    [[nodiscard]]
    static Ref<NSNumber> numberWithUnsignedInt(uint32_t value) { return make<NSNumber>(static_cast<long long>(value)); }
    [[nodiscard]]
    static Ref<NSNumber> numberWithUnsignedInteger(NSUInteger value) { return numberWithUnsignedInt(value); }
    [[nodiscard]]
    static Ref<NSNumber> numberWithUnsignedLongLong(unsigned long long value) { return make<NSNumber>(value); }
    [[nodiscard]]
    static Ref<NSNumber> numberWithFloat(float value) { return make<NSNumber>(static_cast<double>(value), Kind::Float); }
    [[nodiscard]] static Ref<NSNumber> numberWithDouble(double value) { return make<NSNumber>(value); }

    Kind kind() const { return _kind; }
    // The bytes the value is stored in: 1 for a boolean, 4 for a 32-bit int or a float, 8 for a
    // 64-bit integer, an unsigned int (which needs more than 31 bits) or a double.
    int byteSize() const { return _byteSize; }
    bool isBoolean() const { return _kind == Kind::Bool; }
    bool isFloatingPoint() const { return _kind == Kind::Float || _kind == Kind::Double; }

    bool boolValue() const;
    int32_t intValue() const { return static_cast<int32_t>(longLongValue()); }
    NSInteger integerValue() const { return intValue(); }
    uint32_t unsignedIntValue() const { return static_cast<uint32_t>(unsignedLongLongValue()); }
    NSUInteger unsignedIntegerValue() const { return unsignedIntValue(); }
    long long longLongValue() const;
    unsigned long long unsignedLongLongValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    Ref<NSString> stringValue();

    // Virtual for number classes with values of their own (fractions).
    virtual NSComparisonResult compare(NSNumber* other) const;
    virtual bool isEqualToNumber(NSNumber* other) const { return other && compare(other) == NSOrderedSame; }

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    Kind _kind;
    uint8_t _byteSize;
    union {
        long long _signed;
        unsigned long long _unsigned;
        double _double;
    };
};
