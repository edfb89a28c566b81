/*
 * Works out what an animation shows at a given moment, and copies animations for reuse. A caller
 * first asks progressAtTime() for the eased progress, which also says whether anything shows, then
 * passes it to valueAtProgress() to blend the end values with the layer's model value. Copying
 * goes through the virtual makeCopy(), where each class makes its own kind and calls a helper for
 * the inherited fields.
 */
#include "platform/QuartzCore/CAAnimation.h"

#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/QuartzCore/LayerValue.h"

VORN_DEFINE_CLASS(CAAnimation, NSObject)
VORN_DEFINE_CLASS(CAPropertyAnimation, CAAnimation)
VORN_DEFINE_CLASS(CABasicAnimation, CAPropertyAnimation)

id CAAnimation::copy() { return makeCopy(); }

// The start flag and the held completion are left out because they belong to one run: a copy
// begins untold and holds nothing. The delegate is shared, not copied. A new field must be added
// here or copies will lose it.
void CAAnimation::copyTimingTo(CAAnimation* copy) const {
    copy->beginTime = beginTime;
    copy->duration = duration;
    copy->repeatCount = repeatCount;
    copy->autoreverses = autoreverses;
    copy->removedOnCompletion = removedOnCompletion;
    copy->fillMode = fillMode;
    copy->timingFunction = timingFunction;
    copy->delegate = delegate;
}

Ref<CAAnimation> CAAnimation::makeCopy() const {
    auto copy = make<CAAnimation>();
    copyTimingTo(copy.get());
    return copy;
}

void CAPropertyAnimation::copyPropertyTo(CAPropertyAnimation* copy) const {
    copyTimingTo(copy);
    copy->keyPath = keyPath;
    copy->additive = additive;
    copy->cumulative = cumulative;
}

Ref<CAAnimation> CAPropertyAnimation::makeCopy() const {
    auto copy = make<CAPropertyAnimation>();
    copyPropertyTo(copy.get());
    return copy;
}

Ref<CAAnimation> CABasicAnimation::makeCopy() const {
    auto copy = make<CABasicAnimation>();
    copyPropertyTo(copy.get());
    copy->fromValue = fromValue;
    copy->toValue = toValue;
    copy->byValue = byValue;
    return copy;
}

Ref<NSString> CAAnimation::description() {
    return NSString::stringWithFormat(NS("<%s begin %g duration %g>"), objectClass()->name().c_str(), beginTime, duration);
}

// A repeat count of zero or less means one cycle. A duration of 2 repeated 3 times with
// autoreverse lasts 2 * 3 * 2 = 12.
NSTimeInterval CAAnimation::activeDuration() const {
    const double repeats = repeatCount > 0 ? repeatCount : 1;
    return duration * repeats * (autoreverses ? 2 : 1);
}

// Leaves *progress untouched when it returns false, so callers must check the result first. The
// start belongs to the active span and the end does not: at exactly beginTime plus
// activeDuration() the fill mode already decides.
bool CAAnimation::progressAtTime(NSTimeInterval now, CGFloat* progress) const {
    const bool fillsBackwards = fillMode->isEqualToString(kCAFillModeBackwards) || fillMode->isEqualToString(kCAFillModeBoth);
    const bool fillsForwards = fillMode->isEqualToString(kCAFillModeForwards) || fillMode->isEqualToString(kCAFillModeBoth);
    const NSTimeInterval local = now - beginTime;
    double fraction;
    if (local < 0) {
        if (!fillsBackwards)
            return false;
        fraction = 0;
    } else if (local >= activeDuration()) {
        if (!fillsForwards)
            return false;
        // The last cycle's end: the start again when it ran back.
        fraction = autoreverses ? 0 : 1;
    } else if (duration <= 0) {
        fraction = 1;
    } else {
        // Odd cycles of an autoreversing animation run backwards. With a duration of 1 and a local
        // time of 1.25, one cycle is complete and the fraction is 0.25, which turns into 0.75.
        const double cycles = local / duration;
        const double whole = std::floor(cycles);
        fraction = cycles - whole;
        if (autoreverses && static_cast<long long>(whole) % 2 == 1)
            fraction = 1 - fraction;
    }
    *progress = timingFunction ? timingFunction->valueAtTime(fraction) : fraction;
    return true;
}

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(NSString* keyPath) {
    auto animation = make<CABasicAnimation>();
    animation->keyPath = keyPath;
    return animation;
}

id CABasicAnimation::valueAtProgress(CGFloat progress, NSObject* modelValue) const {
    // The pairs: from–to, from–(from+by); from alone ends
    // at the model value, to alone starts from it, by alone runs from it to it plus by.
    NSObject* model = modelValue;
    // With a model of 0.5 and only a by value of 0.2, the pair becomes 0.5 to 0.7, and half way
    // shows 0.6.
    id from = fromValue, to = toValue;
    if (from && !to)
        to = byValue ? LayerValue::add(from.get(), byValue.get()) : id(model);
    else if (!from && to)
        from = model;
    else if (!from && !to && byValue) {
        from = model;
        to = LayerValue::add(model, byValue.get());
    }
    // Reached with an end missing when no values were given, or when the model value needed to
    // fill it is null. The model value then shows unchanged.
    if (!from || !to)
        return model;
    return LayerValue::interpolate(from.get(), to.get(), progress);
}
