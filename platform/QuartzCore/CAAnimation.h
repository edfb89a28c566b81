#pragma once
// Animations of a layer's properties. An animation added to a layer is copied; its begin time
// (0: when added) and duration (0: the transaction's) are fixed then. Fill modes say whether
// the animation's values show before it begins and after it ends; an animation removed on
// completion goes away when it ends, and its delegate hears of the start and the end.
#include <functional>

#include "platform/Foundation/NSString.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"

class CAAnimation;

inline constexpr NSString* kCAFillModeRemoved = NS("removed");
inline constexpr NSString* kCAFillModeForwards = NS("forwards");
inline constexpr NSString* kCAFillModeBackwards = NS("backwards");
inline constexpr NSString* kCAFillModeBoth = NS("both");

// Every operation is optional.
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation*) {}
    virtual void animationDidStop_finished(CAAnimation*, bool) {}
};

class CAAnimation : public NSObject {
    VORN_DECLARE_CLASS(CAAnimation)
public:
    static Ref<CAAnimation> animation() { return make<CAAnimation>(); }

    NSTimeInterval beginTime = 0;
    NSTimeInterval duration = 0;
    float repeatCount = 0;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    Ref<NSString> fillMode = kCAFillModeRemoved;
    Ref<CAMediaTimingFunction> timingFunction;
    // Held strongly, as the platform holds an animation's delegate.
    Ref<NSObject> delegate;

    id copy() override;
    Ref<NSString> description() override;

    // The total active span: duration times the repeats, doubled when it autoreverses.
    NSTimeInterval activeDuration() const;
    // The eased progress at the time, or no value when the animation shows nothing then.
    bool progressAtTime(NSTimeInterval now, CGFloat* progress) const;
    bool hasEndedAtTime(NSTimeInterval now) const { return now >= beginTime + activeDuration(); }

    CAAnimationDelegate* animationDelegate() const { return dynamic_cast<CAAnimationDelegate*>(delegate.get()); }

    // Kept by the layer that runs the animation: whether its start was told, and the
    // transaction completion it holds until it ends (empty once it has stopped).
    bool didStart = false;
    std::function<void()> heldCompletion;

protected:
    virtual Ref<CAAnimation> makeCopy() const;
    void copyTimingTo(CAAnimation* copy) const;
};

class CAPropertyAnimation : public CAAnimation {
    VORN_DECLARE_CLASS(CAPropertyAnimation)
public:
    Ref<NSString> keyPath;
    // Whether the animated value is added to the model value.
    bool additive = false;
    // Whether each repeat goes on from where the one before ended. Kept for those who read it:
    // repeats start over here, which an animation of one cycle never shows.
    bool cumulative = false;

protected:
    Ref<CAAnimation> makeCopy() const override;
    void copyPropertyTo(CAPropertyAnimation* copy) const;
};

class CABasicAnimation : public CAPropertyAnimation {
    VORN_DECLARE_CLASS(CABasicAnimation)
public:
    static Ref<CABasicAnimation> animationWithKeyPath(NSString* keyPath);

    // Values of the property's kind (a number, a boxed point, size or rectangle, a colour);
    // what is missing comes from the model value, as the platform's rules for the pair say.
    id fromValue;
    id toValue;
    id byValue;

    // The value shown at the progress, given the layer's model value.
    id valueAtProgress(CGFloat progress, NSObject* modelValue) const;

protected:
    Ref<CAAnimation> makeCopy() const override;
};
