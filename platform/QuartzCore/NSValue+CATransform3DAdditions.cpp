/*
 * Boxes a transform in a private subclass of NSValue, so it can travel wherever an object is
 * expected. One function makes the box and the other recovers the transform by casting to that
 * subclass, which is how a transform is told from an ordinary rectangle value. The transform is
 * constant, so a box's equality and hash stay fixed for its life.
 */
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"

#include <cstdio>
#include <functional>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

namespace {

class CATransform3DBox final : public NSValue {
    VORN_DECLARE_CLASS(CATransform3DBox)
public:
    explicit CATransform3DBox(CATransform3D transform)
        : NSValue(Shape::Rect, {transform.m11, transform.m12, transform.m13, transform.m14}), transform(transform) {}

    const CATransform3D transform;

    bool isEqual(NSObject* other) override {
        auto* value = cast<CATransform3DBox>(other);
        return value && value->transform == transform;
    }
    NSUInteger hash() override {
        // Must agree with isEqual: entries 0 and -0 compare equal, and std::hash gives them the
        // same value.
        size_t hash = 0;
        for (CGFloat entry : vorn_quartz::entriesOf(transform))
            hash = hash * 31 + std::hash<CGFloat>{}(entry);
        return NSUInteger(hash);
    }
    Ref<NSString> description() override {
        std::string text = "CATransform3D: {";
        for (CGFloat entry : vorn_quartz::entriesOf(transform)) {
            char number[32];
            // Just the first entry follows the brace, so the others get a comma. %g keeps six
            // significant digits, so even -1.23457e-308 fits the buffer.
            std::snprintf(number, sizeof number, text.back() == '{' ? "%g" : ", %g", entry);
            text += number;
        }
        return NSString::stringWithUTF8String(text + "}");
    }
};

VORN_DEFINE_CLASS(CATransform3DBox, NSValue)

}  // namespace

Ref<NSValue> valueWithCATransform3D(CATransform3D transform) { return make<CATransform3DBox>(transform); }

std::optional<CATransform3D> boxedCATransform3D(NSObject* value) {
    if (auto* box = cast<CATransform3DBox>(value))
        return box->transform;
    return std::nullopt;
}
