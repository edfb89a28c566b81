/*
 * Runs animations on real layers against a virtual clock, so that a moment can be chosen exactly
 * and no test waits. The usual path is to commit a layer, add or provoke an animation, move the
 * clock and read the presentation layer, while the model keeps its own value. Reading the
 * presentation shows the value at the clock's time; tickAnimations() is what delivers delegate
 * calls, removals and completions, so tests of those must call it after moving the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"
#include "platform/QuartzCore/QuartzCore.h"

namespace {

// Layers made inside a test are new until a commit shows them.
Ref<CALayer> committedLayer() {
    // The flush makes the layer count as shown. Without it a property change would take effect
    // with no implicit animation, as the first check of the next test demonstrates.
    auto layer = CALayer::layer();
    CATransaction::flush();
    return layer;
}

float shownOpacity(CALayer* layer) { return layer->presentationLayer()->opacity(); }

// Derives from NSObject so that an animation can hold it in its delegate field, and from the
// delegate class so that the animation's dynamic_cast finds the callbacks.
struct Recorder : NSObject, CAAnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(CAAnimation*) override { events.push_back("start"); }
    void animationDidStop_finished(CAAnimation*, bool finished) override {
        events.push_back(finished ? "stop finished" : "stop unfinished");
    }
};

TEST(CAAnimation, ImplicitAnimationRunsFromTheShownValueOverTheTransactionDuration) {
    VirtualClock clock(100);
    auto fresh = CALayer::layer();
    fresh->setOpacity(0.2f);
    EXPECT_EQ(fresh->animationForKey(NS("opacity")), nullptr) << "a layer never shown does not animate";

    auto layer = committedLayer();
    CATransaction::begin();
    CATransaction::setAnimationDuration(2);
    // A linear curve makes the shown value follow directly from the elapsed time, so it can be
    // worked out by hand.
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear).get());
    layer->setOpacity(0);
    CATransaction::commit();
    EXPECT_EQ(layer->opacity(), 0) << "the model takes the value at once";
    EXPECT_FLOAT_EQ(shownOpacity(layer.get()), 1);
    clock.advance(0.5);
    // Half a second of two is a quarter of the way from 1 to 0, which leaves 0.75.
    EXPECT_FLOAT_EQ(shownOpacity(layer.get()), 0.75f);

    // A change midway starts from what shows, with the default duration.
    layer->setOpacity(1);
    CAAnimation* second = layer->animationForKey(NS("opacity"));
    ASSERT_TRUE(second);
    // This change is made outside the explicit group above, so that group's two seconds no longer
    // apply.
    EXPECT_EQ(second->duration, 0.25);
    // No time has passed since the change, so the new animation must start at 0.75 rather than
    // jump back to the old model value of 0.
    EXPECT_FLOAT_EQ(shownOpacity(layer.get()), 0.75f);
    clock.advance(0.25);
    // The clock now stands exactly at the end, which counts as ended; the tick is what takes the
    // animation off the layer.
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(layer->animationForKey(NS("opacity")), nullptr) << "removed on completion";
    EXPECT_FLOAT_EQ(shownOpacity(layer.get()), 1);
}

TEST(CAAnimation, ActionsComeFromTheDelegateTheActionsTableOrNotAtAll) {
    VirtualClock clock;
    struct Refusing : CALayerDelegate {
        id actionForLayer_forKey(CALayer*, NSString* key) override {
            // The two answers differ: NSNull refuses an action outright, while null leaves the
            // choice open, so the bounds change below still animates.
            return key->isEqualToString(NS("position")) ? id(NSNull::null()) : nullptr;
        }
    } refusing;
    auto layer = committedLayer();
    layer->delegate = &refusing;
    auto fade = CABasicAnimation::animationWithKeyPath(NS("opacity"));
    fade->duration = 7;
    // The same refusal, given by the layer's own table for a key on which the delegate has no
    // opinion.
    layer->actions = NSDictionary::dictionaryWithObject_forKey(NSNull::null(), NS("cornerRadius"));

    layer->setPosition(CGPointMake(5, 5));
    layer->setCornerRadius(3);
    EXPECT_EQ(layer->animationForKey(NS("position")), nullptr);
    EXPECT_EQ(layer->animationForKey(NS("cornerRadius")), nullptr);
    layer->setBounds(CGRectMake(0, 0, 10, 10));
    EXPECT_NE(layer->animationForKey(NS("bounds")), nullptr);

    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // Nested without setting anything itself, so the border width can only go unanimated because
    // the inner group took over the outer one's setting.
    CATransaction::begin();
    EXPECT_TRUE(CATransaction::disableActions()) << "an inner group starts from the outer one";
    layer->setBorderWidth(2);
    CATransaction::commit();
    CATransaction::commit();
    EXPECT_EQ(layer->animationForKey(NS("borderWidth")), nullptr);
}

TEST(CAAnimation, BasicAnimationValuesFollowTheCurveAndFillModes) {
    VirtualClock clock(10);
    auto layer = committedLayer();
    layer->setPosition(CGPointMake(0, 0));
    // Setting the position of a committed layer may start an implicit animation, which would mix
    // with the one under test. The model keeps x = 0, the value expected below whenever the
    // animation shows nothing.
    layer->removeAllAnimations();

    struct Case {
        const char* name;
        NSString* fillMode;
        NSTimeInterval at;
        CGFloat expectedX;  // NAN: the model value shows
    };
    // Begins at 11, ends at 13, from x = 100 to x = 300, easing in and out.
    const Case cases[] = {
        {"before, removed", kCAFillModeRemoved, 10.5, 0},
        {"before, backwards", kCAFillModeBackwards, 10.5, 100},
        {"quarter", kCAFillModeRemoved, 11.5, 100 + 200 * 0.12916},
        {"middle", kCAFillModeRemoved, 12, 200},
        {"after, removed", kCAFillModeRemoved, 13.5, 0},
        {"after, forwards", kCAFillModeForwards, 13.5, 300},
        {"after, both", kCAFillModeBoth, 13.5, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the clock back before the begin time, since the previous case may have left it past
        // the end.
        clock.set(10);
        auto move = CABasicAnimation::animationWithKeyPath(NS("position"));
        move->fromValue = id(NSValue::valueWithCGPoint(CGPointMake(100, 0)));
        move->toValue = id(NSValue::valueWithCGPoint(CGPointMake(300, 0)));
        move->beginTime = 11;
        move->duration = 2;
        move->fillMode = c.fillMode;
        // Keeps the animation on the layer after its end, so that the cases at 13.5 depend on the
        // fill mode alone.
        move->removedOnCompletion = false;
        move->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
        layer->addAnimation_forKey(move.get(), NS("move"));
        clock.set(c.at);
        // For the quarter case, 11.5 is 0.5 into a duration of 2, so the fraction is 0.25. The
        // curve eases that to about 0.12916, and x is 100 + 200 * 0.12916, or about 125.83.
        EXPECT_NEAR(layer->presentationLayer()->position().x, c.expectedX, 0.01);
    }
    layer->removeAllAnimations();
}

TEST(CAAnimation, FromToAndByCombineWithTheModelValue) {
    VirtualClock clock;
    auto layer = committedLayer();
    // Keeps the opacity change below from starting an implicit animation, which would disturb the
    // values read later.
    CATransaction::setDisableActions(true);
    layer->setOpacity(0.5f);
    CATransaction::flush();
    struct Case {
        const char* name;
        id from, to, by;
        bool additive;
        float atMiddle;
    };
    // The model is 0.5 throughout. From 0.1 alone runs to 0.5 and passes 0.3; by 0.2 alone runs
    // from 0.5 to 0.7 and passes 0.6. The additive case is at 0.1 half way and has the model's 0.5
    // added, which makes 0.6.
    const Case cases[] = {
        {"from only ends at the model", NSNumber::numberWithFloat(0.1f), nullptr, nullptr, false, 0.3f},
        {"to only starts at the model", nullptr, NSNumber::numberWithFloat(0.9f), nullptr, false, 0.7f},
        {"by only adds to the model", nullptr, nullptr, NSNumber::numberWithFloat(0.2f), false, 0.6f},
        {"from and by", NSNumber::numberWithFloat(0.0f), nullptr, NSNumber::numberWithFloat(0.4f), false, 0.2f},
        {"additive adds the model", NSNumber::numberWithFloat(0.0f), NSNumber::numberWithFloat(0.2f), nullptr, true,
         0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = CABasicAnimation::animationWithKeyPath(NS("opacity"));
        animation->fromValue = c.from;
        animation->toValue = c.to;
        animation->byValue = c.by;
        animation->additive = c.additive;
        animation->duration = 1;
        animation->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
        layer->addAnimation_forKey(animation.get(), NS("fade"));
        clock.advance(0.5);
        EXPECT_NEAR(shownOpacity(layer.get()), c.atMiddle, 1e-6);
        // The next case uses the same layer and must start with nothing else running on it.
        layer->removeAnimationForKey(NS("fade"));
    }

    // Colours blend component by component.
    const CGFloat red[] = {1, 0, 0, 1}, blue[] = {0, 0, 1, 1};
    auto tint = CABasicAnimation::animationWithKeyPath(NS("backgroundColor"));
    tint->fromValue = id(CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), red));
    tint->toValue = id(CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), blue));
    tint->duration = 4;
    tint->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    layer->addAnimation_forKey(tint.get(), NS("tint"));
    clock.advance(1);
    // Held in a Ref because the components are read through a plain pointer in later statements,
    // when a temporary layer would already be gone.
    Ref<CALayer> presented = layer->presentationLayer();
    const CGFloat* shown = CGColorGetComponents(presented->backgroundColor());
    // One second of four is a quarter of the way: red falls from 1 to 0.75 and blue rises from 0
    // to 0.25.
    EXPECT_NEAR(shown[0], 0.75, 1e-9);
    EXPECT_NEAR(shown[2], 0.25, 1e-9);
    layer->removeAllAnimations();
    // Undoes the setting made at the top of the test, so that it does not carry over to later
    // ones.
    CATransaction::setDisableActions(false);
    CATransaction::flush();
}

// A layer's transform goes through key-value coding as a boxed value, which an animation blends
// with another transform only: an autoreversing scale grows and shrinks back, and a transform
// meeting a rectangle does not blend.
TEST(CAAnimation, TransformsAnimateAsBoxedValues) {
    VirtualClock clock;
    auto layer = committedLayer();
    layer->setValue_forKey(valueWithCATransform3D(CATransform3DMakeScale(3, 3, 1)).get(), NS("transform"));
    EXPECT_EQ(layer->transform(), CATransform3DMakeScale(3, 3, 1));
    EXPECT_EQ(boxedCATransform3D(layer->valueForKey(NS("transform")).get()), CATransform3DMakeScale(3, 3, 1));
    // A rectangle with the transform's leading numbers is another value, asked either way round.
    Ref<NSValue> rect = NSValue::valueWithCGRect(CGRectMake(3, 0, 0, 0));
    Ref<NSValue> box = valueWithCATransform3D(CATransform3DMakeScale(3, 3, 1));
    // Asked in both directions because each side's own isEqual has to notice the different kind of
    // value.
    EXPECT_FALSE(rect->isEqual(box.get()));
    EXPECT_FALSE(box->isEqual(rect.get()));
    // Returns the model to identity, which is what must show once the animation below has ended.
    layer->setTransform(CATransform3DIdentity);

    auto grow = CABasicAnimation::animationWithKeyPath(NS("transform"));
    grow->fromValue = id(valueWithCATransform3D(CATransform3DIdentity));
    grow->toValue = id(valueWithCATransform3D(CATransform3DMakeScale(2, 2, 2)));
    grow->duration = 1;
    grow->autoreverses = true;
    layer->addAnimation_forKey(grow.get(), NS("grow"));
    // One second out and one back make an active span of 2. At 1 the return cycle has just begun
    // and the scale is at its peak of 2; at 1.5 it is half way back, at 1.5. By 2.5 the animation
    // is gone and the model's scale of 1 shows.
    const struct {
        NSTimeInterval at;
        CGFloat scale;
    } frames[] = {{0.25, 1.25}, {0.5, 1.5}, {1, 2}, {1.5, 1.5}, {2.5, 1}};
    for (const auto& frame : frames) {
        clock.set(frame.at);
        // Ticking at each frame lets the last one remove the animation, which the check after the
        // loop relies on.
        CALayer::tickAnimations(clock.now());
        const CATransform3D shown = layer->presentationLayer()->transform();
        EXPECT_NEAR(shown.m11, frame.scale, 1e-9) << frame.at;
        EXPECT_NEAR(shown.m22, frame.scale, 1e-9) << frame.at;
        EXPECT_EQ(CATransform3DGetAffineTransform(shown).tx, 0) << frame.at;
    }
    EXPECT_EQ(layer->animationForKey(NS("grow")), nullptr) << "removed at its end";

    // A transform to a rectangle jumps at the end rather than blending its leading numbers.
    auto mismatched = CABasicAnimation::animationWithKeyPath(NS("transform"));
    mismatched->fromValue = id(valueWithCATransform3D(CATransform3DMakeScale(4, 4, 1)));
    mismatched->toValue = id(NSValue::valueWithCGRect(CGRectMake(0, 0, 1, 1)));
    mismatched->duration = 1;
    layer->addAnimation_forKey(mismatched.get(), NS("mismatched"));
    clock.advance(0.5);
    // Half way through, the starting transform still shows whole: the two kinds are not mixed,
    // even in part.
    EXPECT_EQ(layer->presentationLayer()->transform(), CATransform3DMakeScale(4, 4, 1));
    layer->removeAllAnimations();
}

TEST(CAAnimation, DelegateHearsStartAndStopAndTheTransactionCompletesAfterTheLast) {
    VirtualClock clock;
    auto layer = committedLayer();
    auto recorder = make<Recorder>();
    bool completed = false;

    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { completed = true; });
    auto fade = CABasicAnimation::animationWithKeyPath(NS("opacity"));
    fade->duration = 1;
    fade->delegate = id(recorder);
    layer->addAnimation_forKey(fade.get(), NS("fade"));
    auto slower = CABasicAnimation::animationWithKeyPath(NS("cornerRadius"));
    // Outlasts the fade, so the completion block has something left to wait for after the delegate
    // has heard its stop.
    slower->duration = 3;
    layer->addAnimation_forKey(slower.get(), NS("corner"));
    CATransaction::commit();
    // Committing does not run the block while animations added inside the group are still going.
    EXPECT_FALSE(completed);

    // This tick, with no time passed, delivers the start; the one a second later delivers the
    // stop.
    CALayer::tickAnimations(clock.now());
    clock.advance(1);
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop finished"}));
    // The fade is over at 1 but the slower animation runs until 3, and the block waits for the
    // last of them.
    EXPECT_FALSE(completed);
    clock.advance(2);
    CALayer::tickAnimations(clock.now());
    EXPECT_TRUE(completed);

    // Replacing an animation under its key stops the old one unfinished.
    recorder->events.clear();
    layer->addAnimation_forKey(fade.get(), NS("fade"));
    // The same object can be added again because the layer keeps copies. No tick comes between the
    // two additions, so the replaced copy was never told to start and only its unfinished stop is
    // recorded.
    layer->addAnimation_forKey(fade.get(), NS("fade"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"stop unfinished"}));
    layer->removeAllAnimations();

    // A group with nothing animated completes at its commit.
    bool empty = false;
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { empty = true; });
    CATransaction::commit();
    // No tick is needed here: with nothing to wait for, the block has run by the time commit()
    // returns.
    EXPECT_TRUE(empty);
}

// Redraws while an animated key changes, as a custom property that shapes the drawing does.
class TestProgressLayer : public CALayer {
public:
    bool needsDisplayForKey(NSString* key) const override {
        // Other keys are passed to the base class, so the layer's usual redraw rules still hold.
        return key->isEqualToString(NS("progress")) || CALayer::needsDisplayForKey(key);
    }
    std::vector<double> drawn;
    void drawInContext(CGContextRef) override {
        // Reads the presentation layer, since the model does not follow the animation. The -1
        // marks a draw that found no number and cannot be taken for a progress between 0 and 1.
        Ref<NSNumber> shown = cast<NSNumber>(presentationLayer()->valueForKey(NS("progress")));
        drawn.push_back(shown ? shown->doubleValue() : -1);
    }
};

TEST(CAAnimation, KeysThatAskRedisplayEveryFrameOfTheirAnimation) {
    VirtualClock clock;
    auto layer = make<TestProgressLayer>();
    layer->setBounds(CGRectMake(0, 0, 4, 4));
    CATransaction::flush();
    auto grow = CABasicAnimation::animationWithKeyPath(NS("progress"));
    grow->fromValue = id(NSNumber::numberWithDouble(0));
    grow->toValue = id(NSNumber::numberWithDouble(1));
    grow->duration = 1;
    grow->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    grow->fillMode = kCAFillModeForwards;
    grow->removedOnCompletion = false;
    layer->addAnimation_forKey(grow.get(), NS("grow"));
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(0.25);
        // The order matters: the tick has to mark the layer as needing display before
        // displayIfNeeded() will draw it.
        CALayer::tickAnimations(clock.now());
        layer->displayIfNeeded();
    }
    // Exactly one draw for each frame, which also shows that nothing was drawn before the loop.
    // The size is asserted first because the indexing below depends on it; the values should be
    // 0.25, 0.5 and 0.75.
    ASSERT_EQ(layer->drawn.size(), 3u);
    for (size_t frame = 0; frame < 3; ++frame)
        EXPECT_NEAR(layer->drawn[frame], 0.25 * static_cast<double>(frame + 1), 1e-9);
    layer->removeAllAnimations();
}

}  // namespace
