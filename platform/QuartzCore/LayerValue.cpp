/*
 * Blends or adds two animated values by reducing both to plain numbers, working number by number
 * and boxing the result in the kind it came from. Both public functions look for boxed transforms
 * first and hand the rest to combine, which takes the arithmetic as a function. A null from
 * combine means the kinds do not match; interpolate then falls back to one of its inputs, while
 * add passes the null on.
 */
#include "platform/QuartzCore/LayerValue.h"

#include <array>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"

namespace {

using Numbers = std::array<CGFloat, 4>;

Numbers numbersOf(NSValue* value) {
    const CGRect r = value->CGRectValue();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Points and sizes take the first two numbers and ignore the rest, so callers can always work on
// four.
Ref<NSValue> boxLike(NSValue* shapeOf, Numbers n) {
    switch (shapeOf->shape()) {
    case NSValue::Shape::Point: return NSValue::valueWithCGPoint(CGPointMake(n[0], n[1]));
    case NSValue::Shape::Size: return NSValue::valueWithCGSize(CGSizeMake(n[0], n[1]));
    case NSValue::Shape::Rect: break;
    }
    return NSValue::valueWithCGRect(CGRectMake(n[0], n[1], n[2], n[3]));
}

// Device RGB components with alpha.
Numbers rgbaOf(CGColor* color) {
    const CGFloat* c = CGColorGetComponents(color);
    // Two components are gray and alpha. Gray 0.5 with alpha 1 becomes 0.5, 0.5, 0.5, 1, which
    // lets a gray blend with an RGB colour.
    if (CGColorGetNumberOfComponents(color) == 2)
        return {c[0], c[0], c[0], c[1]};
    return {c[0], c[1], c[2], c[3]};
}

Ref<CGColor> colorOf(Numbers n) { return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), n.data()); }

bool isRGBOrGray(CGColor* color) {
    const size_t count = CGColorGetNumberOfComponents(color);
    // rgbaOf reads exactly these two layouts. A CMYK colour has five components with its alpha,
    // and its black would be taken for alpha.
    return !CGColorGetPattern(color) && (count == 2 || count == 4);
}

template <class Combine>
id combine(NSObject* a, NSObject* b, Combine each) {
    if (auto* x = cast<NSNumber>(a), *y = cast<NSNumber>(b); x && y)
        return NSNumber::numberWithDouble(each(x->doubleValue(), y->doubleValue()));
    if (auto* x = cast<NSValue>(a), *y = cast<NSValue>(b); x && y && x->shape() == y->shape()) {
        Numbers p = numbersOf(x), q = numbersOf(y);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = each(p[i], q[i]);
        return boxLike(x, p);
    }
    if (auto* x = cast<CGColor>(a), *y = cast<CGColor>(b); x && y && isRGBOrGray(x) && isRGBOrGray(y)) {
        Numbers p = rgbaOf(x), q = rgbaOf(y);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = each(p[i], q[i]);
        return colorOf(p);
    }
    return nullptr;
}

// Entry by entry, which is exact for the scales and moves that layers here animate; a turn
// would shrink on its way.
Ref<NSValue> blendTransforms(const CATransform3D& from, const CATransform3D& to, CGFloat progress) {
    vorn_quartz::TransformEntries blended = vorn_quartz::entriesOf(from);
    const vorn_quartz::TransformEntries end = vorn_quartz::entriesOf(to);
    // An entry going from 1 to 3 is 1.5 at progress 0.25. In a half turn m11 goes from 1 to -1 and
    // is 0 midway, which is the shrinking meant above.
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i] += (end[i] - blended[i]) * progress;
    return valueWithCATransform3D(vorn_quartz::transformOf(blended));
}

}  // namespace

namespace LayerValue {

id interpolate(NSObject* from, NSObject* to, CGFloat progress) {
    // A transform blends only with a transform.
    const std::optional<CATransform3D> a = boxedCATransform3D(from), b = boxedCATransform3D(to);
    // A transform paired with another value must not reach combine: its box is an NSValue of
    // rectangle shape, so its first row would blend with a real rectangle.
    id blended = a && b   ? id(blendTransforms(*a, *b, progress))
                 : a || b ? nullptr
                          : combine(from, to, [progress](CGFloat x, CGFloat y) { return x + (y - x) * progress; });
    if (blended)
        return blended;
    return progress < 1 ? id(from) : id(to);
}

// The check has to precede combine, which would add the first rows of two boxed transforms and
// return a plain rectangle.
id add(NSObject* a, NSObject* b) {
    // Transforms are not added up here: an additive or by-value animation of one shows the model.
    if (boxedCATransform3D(a) || boxedCATransform3D(b))
        return nullptr;
    // Sums are not clamped here: alphas of 0.75 and 0.5 give 1.25.
    return combine(a, b, [](CGFloat x, CGFloat y) { return x + y; });
}

}  // namespace LayerValue
