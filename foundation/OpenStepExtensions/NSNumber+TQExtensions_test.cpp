/*
 * Checks number arithmetic, reading from strings, the shared NaN object and the CGFloat helpers.
 * Two small classes defined here stand for number objects of other kinds; their methods are
 * registered by name during static initialization, because the arithmetic reaches such objects
 * only through messages. The arithmetic test compares kind and byte size as well as value, since
 * the choice of result type is part of the contract.
 */
#include "foundation/OpenStepExtensions/NSNumber+TQExtensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/OpenStepExtensions/NSNumber+TQCGTypeExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQCGTypeExtensions.h"
#include "foundation/OpenStepExtensions/TQNaN.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/MessageSend.h"

namespace {

// A number object of another kind: an unsigned short by its type code.
class TestUnsignedShortNumber : public NSObject {
    // Answers just the messages the tests lead to: the type code, the unsigned value for integer
    // work and the float value when paired with a float. A signed partner would ask for
    // longLongValue, which is not registered.
    VORN_DECLARE_CLASS(TestUnsignedShortNumber)
public:
    explicit TestUnsignedShortNumber(uint16_t value = 0) : value(value) {}
    const char* objCType() const { return "S"; }
    unsigned long long unsignedLongLongValue() const { return value; }
    float floatValue() const { return value; }
    uint16_t value;
};
VORN_DEFINE_CLASS(TestUnsignedShortNumber, NSObject)

class TestOddNumber : public NSObject {
    // Its type code is longer than one character, so it can never be taken for a numeric type.
    VORN_DECLARE_CLASS(TestOddNumber)
public:
    const char* objCType() const { return "{pair=ii}"; }
};
VORN_DEFINE_CLASS(TestOddNumber, NSObject)

bool registered = [] {
    registerMethod<&TestUnsignedShortNumber::objCType>(TestUnsignedShortNumber::classObject(), "objCType");
    registerMethod<&TestUnsignedShortNumber::unsignedLongLongValue>(TestUnsignedShortNumber::classObject(),
                                                                "unsignedLongLongValue");
    registerMethod<&TestUnsignedShortNumber::floatValue>(TestUnsignedShortNumber::classObject(), "floatValue");
    registerMethod<&TestOddNumber::objCType>(TestOddNumber::classObject(), "objCType");
    return true;
}();

using Kind = NSNumber::Kind;

}  // namespace

TEST(NSNumber_TQExtensions, ComputesInTheWiderOperandsType) {
    // These helpers fix the stored size of each operand, which decides the result type: i gives 64
    // bits, i32 gives 32.
    auto i = [](long long v) -> id { return NSNumber::numberWithLongLong(v); };
    auto i32 = [](int32_t v) -> id { return NSNumber::numberWithInt(v); };
    auto f = [](float v) -> id { return NSNumber::numberWithFloat(v); };
    auto d = [](double v) -> id { return NSNumber::numberWithDouble(v); };
    struct Case {
        int32_t operation;
        id first, second;
        Kind kind;
        int byteSize;
        // Every expected value in the table, up to 2147483648, is exact as a double, so the
        // comparison needs no tolerance.
        double value;
    };
    const long long maximum = std::numeric_limits<long long>::max();
    const long long minimum = std::numeric_limits<long long>::min();
    // The quotients -3 and 3 show division cutting toward zero. For the unsigned shorts, 65535 + 2
    // = 65537 is cut to 16 bits and leaves 1, though the result is stored in 8 bytes.
    for (const Case& c : std::vector<Case>{
             {TQNumberOperationDivide, i(7), i(2), Kind::Signed, 8, 3},
             {TQNumberOperationDivide, i(-7), i(2), Kind::Signed, 8, -3},
             {TQNumberOperationSubtract, i(2), i(9), Kind::Signed, 8, -7},
             {TQNumberOperationMultiply, i(6), NSNumber::numberWithBool(true), Kind::Signed, 8, 6},
             // Two 32-bit ints compute and wrap at 32 bits; a 64-bit operand widens.
             {TQNumberOperationAdd, i32(2147483647), i32(1), Kind::Signed, 4, -2147483648.0},
             {TQNumberOperationDivide, i32(7), i32(2), Kind::Signed, 4, 3},
             {TQNumberOperationMultiply, i32(3), NSNumber::numberWithBool(true), Kind::Signed, 4, 3},
             {TQNumberOperationAdd, i32(2147483647), i(1), Kind::Signed, 8, 2147483648.0},
             {TQNumberOperationAdd, i32(1), f(0.5f), Kind::Float, 4, 1.5},
             {TQNumberOperationAdd, d(0.5), i(2), Kind::Double, 8, 2.5},
             {TQNumberOperationMultiply, f(1.5f), f(2), Kind::Float, 4, 3},
             {TQNumberOperationDivide, f(1), d(4), Kind::Double, 8, 0.25},
             {TQNumberOperationAdd, make<TestUnsignedShortNumber>(65535), make<TestUnsignedShortNumber>(2), Kind::Unsigned, 8, 1},
             {TQNumberOperationAdd, make<TestUnsignedShortNumber>(1), f(0.5f), Kind::Float, 4, 1.5},
         }) {
        Ref<NSNumber> result =
            NSNumber_TQExtensions::numberByPerformingOperation_withNumber_andNumber(c.operation, c.first, c.second);
        // A null result must stop the test here, because the lines below dereference it.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind(), c.kind) << c.value;
        EXPECT_EQ(result->byteSize(), c.byteSize) << c.value;
        EXPECT_EQ(result->doubleValue(), c.value);
    }
    // 64-bit integer results wrap instead of overflowing.
    auto op = NSNumber_TQExtensions::numberByPerformingOperation_withNumber_andNumber;
    EXPECT_EQ(op(TQNumberOperationAdd, i(maximum), i(1))->longLongValue(), minimum);
    // Twice the maximum is 2^64 - 2, whose 64 bits read as signed are -2.
    EXPECT_EQ(op(TQNumberOperationMultiply, i(maximum), i(2))->longLongValue(), -2);
    EXPECT_EQ(op(TQNumberOperationDivide, i(minimum), i(-1))->longLongValue(), minimum);
    EXPECT_EQ(op(TQNumberOperationDivide, i(5), i(0)), nullptr);
    // With a double operand the division follows floating rules, so a zero divisor gives infinity
    // instead of null.
    EXPECT_TRUE(std::isinf(op(TQNumberOperationDivide, d(5), i(0))->doubleValue()));
    // 4 is one past the last operation code.
    EXPECT_EQ(op(4, i(1), i(2)), nullptr);
    // NaN reports the code "f" (32 bits) and meets a 64-bit integer with 63 value bits, so the sum
    // is worked out as double and stays NaN.
    EXPECT_TRUE(std::isnan(op(TQNumberOperationAdd, TQNaN::sharedNaN(), i(1))->doubleValue()));
    EXPECT_THROW(op(TQNumberOperationAdd, make<TestOddNumber>(), i(1)), NSException);
}

TEST(NSNumber_TQExtensions, ReadsStringsAndTellsExactNumbers) {
    struct Case {
        NSString* text;
        bool isFloat;
        double value;
    };
    // The dot decides the kind even when other text follows, as in ".5x". Text without a leading
    // number, and a null string, both give the int 0.
    for (const Case& c : std::vector<Case>{{NS("2.5"), true, 2.5}, {NS("1e3"), false, 1}, {NS("abc"), false, 0},
                                           {NS("-4"), false, -4}, {NS(".5x"), true, 0.5}, {nullptr, false, 0}}) {
        Ref<NSNumber> number = NSNumber_TQExtensions::initWithString(c.text);
        EXPECT_EQ(number->kind(), c.isFloat ? Kind::Float : Kind::Signed);
        EXPECT_EQ(number->doubleValue(), c.value);
        EXPECT_EQ(isExact(number), !c.isFloat);
    }
    EXPECT_TRUE(isExact(NSNumber::numberWithBool(false)));
    EXPECT_FALSE(isExact(NSNumber::numberWithDouble(2)));
    // A string that looks like an integer is still not a number object.
    EXPECT_FALSE(isExact(NS("2")));
    EXPECT_FALSE(isExact(TQNaN::sharedNaN()));
}

TEST(TQNaN, StandsForNotANumber) {
    TQNaN* nan = TQNaN::sharedNaN();
    EXPECT_EQ(nan, TQNaN::sharedNaN());
    EXPECT_TRUE(std::isnan(nan->doubleValue()));
    // NaN is unequal even to itself, so comparing two reads of the same object is a check of its
    // own.
    EXPECT_NE(nan->doubleValue(), nan->doubleValue());
    EXPECT_TRUE(std::isnan(nan->floatValue()));
    EXPECT_TRUE(std::isnan(cgFloatValue(static_cast<NSObject*>(nan))));
    EXPECT_EQ(nan->description()->UTF8String(), "NaN");
    // Copying hands back the shared object, so comparison by pointer keeps working for copies.
    EXPECT_EQ(nan->copy(), nan);
    EXPECT_EQ(std::string(sendMessage<const char*>(nan, "objCType")), "f");
}

TEST(NSNumber_TQCGTypeExtensions, CarriesTheGraphicsFloatingType) {
    // 0.25 and -3 are exact in binary at float and double precision, so plain equality is enough.
    Ref<NSNumber> number = NSNumber_TQCGTypeExtensions::numberWithCGFloat(0.25);
    EXPECT_EQ(cgFloatValue(static_cast<NSObject*>(number.get())), 0.25);
    EXPECT_EQ(cgFloatValue(NSNumber_TQCGTypeExtensions::initWithCGFloat(-3).get()), -3);
    // Text is read up to the first character that cannot continue the number, so "1.5pt" gives
    // 1.5.
    EXPECT_EQ(cgFloatValue(NS("1.5pt")), 1.5);
    EXPECT_EQ(cgFloatValue(static_cast<NSString*>(nullptr)), 0);
}
