// Fractions against Python's fractions module: arithmetic, ordering, conversion from doubles and
// the best approximation within a bound (limit_denominator, applied to the reciprocal when the
// numerator is the larger term). Python runs once for the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/DataStructures/TQRationalNumberStruct.h"
#include "foundation/TestSupport/PythonOracle.h"

namespace {

// Reads one request per input line and prints one answer line for it, in the same order. The
// describe function writes the text that TQRationalDescription is expected to give, so results
// compare as plain strings. When n is the larger term, best limits d/n and swaps the terms back,
// which bounds the numerator instead of the denominator. Only "double" requests pass
// exact_when_same_double: a rounded p/q loses its "~" there if the quotient gives the same
// magnitude again.
const char* const kOracle = R"(
import sys
from fractions import Fraction
B = 2147483647

def best(n, d, bound):
    if n <= bound and d <= bound:
        return n, d
    if n <= d:
        r = Fraction(n, d).limit_denominator(bound)
        return r.numerator, r.denominator
    r = Fraction(d, n).limit_denominator(bound)
    return r.denominator, r.numerator

def describe(value, exact_when_same_double=None):
    negative = value < 0
    n, d = abs(value).numerator, abs(value).denominator
    if n == 0:
        return "0"
    sign = "-" if negative else ""
    if n <= B and d <= B:
        return sign + str(n) + ("" if d == 1 else "/" + str(d))
    p, q = best(n, d, B)
    if p == 0:
        return "~0"
    exact = exact_when_same_double is not None and q != 0 and p / q == exact_when_same_double
    return ("" if exact else "~") + sign + str(p) + ("" if q == 1 else "/" + str(q))

for line in sys.stdin:
    kind, *rest = line.split()
    if kind == "approx":
        n, d, bound = map(int, rest)
        p, q = best(n, d, bound)
        print(f"{p}/{q}")
    elif kind == "arith":
        op = rest[0]
        x, y = Fraction(int(rest[1]), int(rest[2])), Fraction(int(rest[3]), int(rest[4]))
        print(describe({"+": x + y, "-": x - y, "*": x * y, "/": x / y}[op]))
    elif kind == "compare":
        x, y = Fraction(int(rest[0]), int(rest[1])), Fraction(int(rest[2]), int(rest[3]))
        print((x > y) - (x < y))
    elif kind == "double":
        number = float.fromhex(rest[0])
        print(describe(Fraction(number), abs(number)))
)";

struct Operands {
    // Two fractions, a/b and c/d, with terms of the type TQRationalFromRatio takes.
    int32_t a, b, c, d;
};

class TQRationalNumber_Integration : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The four groups of requests must be added in
    // the order approximations, arithmetic, comparisons, doubles, because each test finds its
    // answers by adding up the sizes of the groups before its own.
    static void SetUpTestSuite() {
        // The fixed seed gives the engine the same sequence in each run, so a failure can be
        // reproduced.
        std::mt19937_64 generator(20240601);
        // A magnitude from 1 to 2147483647, or from 1 to 60 when small, negative about one time in
        // three. It is never 0, so no denominator and no divisor drawn here is zero.
        auto term = [&](bool large) {
            int64_t magnitude = large ? int64_t(generator() % 2147483647) + 1 : int64_t(generator() % 60) + 1;
            return static_cast<int32_t>(generator() % 3 == 0 ? -magnitude : magnitude);
        };
        for (int i = 0; i < 400; ++i) {
            // Terms of like size, so that most approximations are neither 0/1 nor 1/0.
            int shift = int(generator() % 60), skew = int(generator() % 9) - 4;
            // The sum shift + skew runs from -4 to 63; the clamp keeps it from going negative,
            // since shifting by a negative count is undefined.
            uint64_t n = generator() >> shift, d = generator() >> std::clamp(shift + skew, 0, 63);
            // The bounds take turns: i = 0 gets 1000, i = 1 gets 7 and i = 2 the largest term.
            uint64_t bound = i % 3 == 0 ? 1000 : (i % 3 == 1 ? 7 : TQRationalNumberMaximumTerm);
            approximations.push_back({n, d, bound});
            add("approx " + std::to_string(n) + " " + std::to_string(d) + " " + std::to_string(bound));
        }
        for (int i = 0; i < 600; ++i) {
            // The operation follows from i % 4, so the sizes do too: additions have four large
            // terms, multiplications a large first fraction and a small second one, subtractions
            // and divisions small terms throughout.
            bool large = i % 2 == 0;
            Operands operands{term(large), term(large), term(i % 4 == 0), term(i % 4 == 0)};
            // These i are even, so a zero first operand occurs in additions (i = 0) and
            // multiplications (i = 10) only.
            if (i % 10 == 0)
                operands.a = 0;
            const char op = "+-*/"[i % 4];
            arithmetic.push_back({operands, op});
            add(std::string("arith ") + op + " " + std::to_string(operands.a) + " " + std::to_string(operands.b) + " " +
                std::to_string(operands.c) + " " + std::to_string(operands.d));
        }
        for (int i = 0; i < 300; ++i) {
            Operands operands{term(true), term(true), term(true), term(true)};
            // Every third pair is made of neighbours: 1000/2000 is set against 999/1999, that is
            // 0.5 against about 0.49975.
            if (i % 3 == 0)
                operands.c = operands.a - 1, operands.d = operands.b - 1;
            comparisons.push_back(operands);
            add("compare " + std::to_string(operands.a) + " " + std::to_string(operands.b) + " " +
                std::to_string(operands.c) + " " + std::to_string(operands.d));
        }
        std::uniform_real_distribution<double> mantissa(-1, 1);
        // Odd i give binary fractions scaled by 2^-45 to 2^44; even i give short decimals such as
        // 1234 / 10^3, for which a small fraction should be found.
        for (int i = 0; i < 300; ++i) {
            double number =
                i % 2 ? std::ldexp(mantissa(generator), int(generator() % 90) - 45)
                      : double(int64_t(generator() % 20001) - 10000) / std::pow(10.0, double(generator() % 7));
            doubles.push_back(number);
            char hex[64];
            // The %a format writes the double in hexadecimal without rounding, so float.fromhex in
            // the script gets the same value.
            std::snprintf(hex, sizeof hex, "%a", number);
            add(std::string("double ") + hex);
        }
        int status = -1;
        answers = vorn_test::runPython(kOracle, lines, &status);
        pythonStatus = status;
    }

    static void add(std::string line) { lines.push_back(std::move(line)); }

    // The at() call throws on an index past the end instead of reading beyond the answers.
    static const std::string& answer(size_t index) { return answers.at(index); }
    // A fatal failure here keeps the test body from running. The sizes must agree because answers
    // are matched to requests by position alone; one lost line would shift those after it.
    void SetUp() override {
        ASSERT_EQ(pythonStatus, 0);
        ASSERT_EQ(answers.size(), lines.size());
    }

    struct Approximation {
        uint64_t numerator, denominator, bound;
    };
    struct Arithmetic {
        Operands operands;
        char op;
    };
    // Static because a new fixture object is made for each test, while the requests and answers
    // have to outlast them all.
    static inline std::vector<std::string> lines, answers;
    static inline int pythonStatus = -1;
    static inline std::vector<Approximation> approximations;
    static inline std::vector<Arithmetic> arithmetic;
    static inline std::vector<Operands> comparisons;
    static inline std::vector<double> doubles;
};

}  // namespace

TEST_F(TQRationalNumber_Integration, BestApproximationMatchesLimitDenominator) {
    for (size_t i = 0; i < approximations.size(); ++i) {
        const Approximation& c = approximations[i];
        // Copies, because the approximation overwrites its arguments.
        uint64_t numerator = c.numerator, denominator = c.denominator;
        TQRationalBestApproximation(&numerator, &denominator, c.bound);
        EXPECT_EQ(std::to_string(numerator) + "/" + std::to_string(denominator), answer(i)) << lines[i];
    }
}

TEST_F(TQRationalNumber_Integration, ArithmeticMatchesExactFractionsRoundedWhenTheyOverflow) {
    size_t offset = approximations.size();
    for (size_t i = 0; i < arithmetic.size(); ++i) {
        const Operands& o = arithmetic[i].operands;
        TQRationalNumberStruct x = TQRationalFromRatio(o.a, o.b), y = TQRationalFromRatio(o.c, o.d);
        switch (arithmetic[i].op) {
        case '+': TQRationalAdd(&x, y, 1); break;
        case '-': TQRationalAdd(&x, y, -1); break;
        // The operands are passed by value, so x can be both an input and the target.
        case '*': TQRationalMultiply(&x, x, y); break;
        default:
            // Exchanging the terms turns y into its reciprocal; the sign has its own bit and
            // stays.
            std::swap(y.numerator, y.denominator);
            TQRationalMultiply(&x, x, y);
            break;
        }
        EXPECT_EQ(TQRationalDescription(x)->UTF8String(), answer(offset + i)) << lines[offset + i];
    }
}

TEST_F(TQRationalNumber_Integration, OrderMatchesExactFractions) {
    size_t offset = approximations.size() + arithmetic.size();
    for (size_t i = 0; i < comparisons.size(); ++i) {
        const Operands& o = comparisons[i];
        int order = TQRationalCompare(TQRationalFromRatio(o.a, o.b), TQRationalFromRatio(o.c, o.d));
        // Comparing the printed number demands exactly -1, 0 or 1, not just the right sign.
        EXPECT_EQ(std::to_string(order), answer(offset + i)) << lines[offset + i];
    }
}

TEST_F(TQRationalNumber_Integration, DoublesBecomeTheirFractionOrItsBestApproximation) {
    size_t offset = approximations.size() + arithmetic.size() + comparisons.size();
    for (size_t i = 0; i < doubles.size(); ++i)
        EXPECT_EQ(TQRationalDescription(TQRationalFromDouble(doubles[i]))->UTF8String(), answer(offset + i))
            << lines[offset + i] << " (" << doubles[i] << ")";
}
