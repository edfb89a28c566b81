#pragma once
// A boxed point, size or rectangle. Asking a box for another shape answers its leading
// numbers, as reading the platform's boxed bytes would.
#include <array>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSObject.h"

class NSValue : public NSObject {
    VORN_DECLARE_CLASS(NSValue)
public:
    enum class Shape { Point, Size, Rect };

    NSValue(Shape shape, std::array<CGFloat, 4> numbers) : _shape(shape), _numbers(numbers) {}

    [[nodiscard]] static Ref<NSValue> valueWithCGPoint(CGPoint point);
    [[nodiscard]] static Ref<NSValue> valueWithCGSize(CGSize size);
    [[nodiscard]] static Ref<NSValue> valueWithCGRect(CGRect rect);

    Shape shape() const { return _shape; }
    CGPoint CGPointValue() const { return CGPointMake(_numbers[0], _numbers[1]); }
    CGSize CGSizeValue() const { return CGSizeMake(_numbers[0], _numbers[1]); }
    CGRect CGRectValue() const { return CGRectMake(_numbers[0], _numbers[1], _numbers[2], _numbers[3]); }

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    Shape _shape;
    std::array<CGFloat, 4> _numbers;
};
