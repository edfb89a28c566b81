/*
 * Checks the placement functions against tables of worked cases. Each result is spelled as text
 * and compared with the expected spelling, so one comparison covers origin and size. The second
 * table runs centring and the centre-or-fit choice on the same input, which shows where the two
 * part.
 */
#include "ui-toolkit/Drawing/HVGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr CGFloat NaN = std::numeric_limits<CGFloat>::quiet_NaN();
constexpr CGFloat Infinity = std::numeric_limits<CGFloat>::infinity();

// %g prints whole numbers without a decimal point and a NaN as a word, so a NaN in a result shows
// up as a readable mismatch.
std::string spell(CGRect r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// In the first row the scales are 10 and 5, so the height limits: the width is 10 × 5 = 50 and x
// is (100 − 50) / 2 = 25. The second row moves the rectangle by 5 and 7, and the result moves with
// it.
TEST(HVGeometry, FitKeepsTheAspectRatioAndCentresOnTheFreeAxis) {
    const struct {
        CGRect rect;
        CGSize size;
        const char* expected;
    } cases[] = {
        {{{0, 0}, {100, 50}}, {10, 10}, "25,0 50x50"},
        {{{5, 7}, {100, 50}}, {10, 10}, "30,7 50x50"},
        {{{0, 0}, {50, 100}}, {10, 10}, "0,25 50x50"},
        {{{0, 0}, {100, 100}}, {30, 30}, "0,0 100x100"},
        // The scaled side is floored and the offset rounded.
        {{{0, 0}, {100, 100}}, {3, 2}, "0,17 100x66"},
        {{{0, 0}, {100, 100}}, {2, 3}, "17,0 66x100"},
        // A size with no aspect ratio gives nothing at the centre, never a NaN.
        {{{10, 10}, {100, 50}}, {0, 10}, "60,35 0x0"},
        {{{10, 10}, {100, 50}}, {10, 0}, "60,35 0x0"},
        {{{10, 10}, {100, 50}}, {0, 0}, "60,35 0x0"},
        {{{10, 10}, {100, 50}}, {-4, 10}, "60,35 0x0"},
        {{{10, 10}, {100, 50}}, {NaN, 10}, "60,35 0x0"},
        {{{10, 10}, {100, 50}}, {Infinity, 10}, "60,35 0x0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spell(HVFitSizeInRect(c.rect, c.size)), c.expected) << spell(c.rect) << " fit " << c.size.width << "x"
                                                                     << c.size.height;
}

// Rounding comes after the rectangle's origin is added: 0.2 + 3 = 3.2 gives 4, while 0 + 3 stays
// 3. For 20 × 10 the fitted offset is 2.5, which std::round takes away from zero to 3.
TEST(HVGeometry, CentringRoundsTheOriginUpAndKeepsTheSize) {
    const struct {
        CGRect rect;
        CGSize size;
        const char* centred;
        const char* centredOrFitted;
    } cases[] = {
        {{{0, 0}, {10, 10}}, {3, 3}, "4,4 3x3", "4,4 3x3"},
        {{{0.2, 0}, {10, 10}}, {4, 4}, "4,3 4x4", "4,3 4x4"},
        // Larger than the rectangle: centring keeps the size, the other call fits it.
        {{{0, 0}, {10, 10}}, {20, 10}, "-5,0 20x10", "0,3 10x5"},
        {{{0, 0}, {10, 10}}, {10, 10}, "0,0 10x10", "0,0 10x10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spell(HVCenteredIntegralRect(c.rect, c.size)), c.centred) << spell(c.rect);
        EXPECT_EQ(spell(HVCenterOrFitSizeInRect(c.rect, c.size)), c.centredOrFitted) << spell(c.rect);
    }
}

}  // namespace
