#pragma once
// A number that remembers whether it was made as a boolean, an integer or a floating value, so
// that writers (property lists, XML) can tell them apart. Numbers of different kinds still
// compare by value.
#include "platform/Foundation/NSObject.h"

class NSString;

class NSNumber : public NSObject {
    VORN_DECLARE_CLASS(NSNumber)
public:
    enum class Kind { Bool, Signed, Unsigned, Float, Double };

    explicit NSNumber(bool value) : _kind(Kind::Bool), _signed(value ? 1 : 0) {}
    explicit NSNumber(long long value) : _kind(Kind::Signed), _signed(value) {}
    explicit NSNumber(unsigned long long value) : _kind(Kind::Unsigned), _unsigned(value) {}
    explicit NSNumber(double value, Kind kind = Kind::Double) : _kind(kind), _double(value) {}

    static Ref<NSNumber> numberWithBool(bool value);
    static Ref<NSNumber> numberWithInt(int32_t value) { return make<NSNumber>(static_cast<long long>(value)); }
    static Ref<NSNumber> numberWithInteger(NSInteger value) { return numberWithInt(value); }
    static Ref<NSNumber> numberWithLong(int32_t value) { return numberWithInt(value); }
    static Ref<NSNumber> numberWithLongLong(long long value) { return make<NSNumber>(value); }
    static Ref<NSNumber> numberWithUnsignedInt(uint32_t value) { return make<NSNumber>(static_cast<long long>(value)); }
    static Ref<NSNumber> numberWithUnsignedInteger(NSUInteger value) { return numberWithUnsignedInt(value); }
    static Ref<NSNumber> numberWithUnsignedLongLong(unsigned long long value) { return make<NSNumber>(value); }
    static Ref<NSNumber> numberWithFloat(float value) { return make<NSNumber>(static_cast<double>(value), Kind::Float); }
    static Ref<NSNumber> numberWithDouble(double value) { return make<NSNumber>(value); }

    Kind kind() const { return _kind; }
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
    union {
        long long _signed;
        unsigned long long _unsigned;
        double _double;
    };
};
