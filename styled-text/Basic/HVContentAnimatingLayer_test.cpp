/*
 * Exercises the content animations through two gauge subclasses, one relying on the installed
 * default action and one with a registered action for its level. The timed tests run on a virtual
 * clock: they commit a change in a transaction, advance the clock and tick the animations by hand,
 * so start and stop notices arrive at chosen moments. The remaining tests call the layer's methods
 * directly and need no clock.
 */
#include "styled-text/Basic/HVContentAnimatingLayer.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/CATransaction.h"

// A gauge drawn from its level; it counts the ends of its content animations.
class TestGaugeLayer : public HVContentAnimatingLayer {
    VORN_DECLARE_CLASS(TestGaugeLayer)
public:
    Ref<NSSet> keyPathsForValuesAffectingContents() const override {
        // Two keys are needed so that animations of different properties can overlap on one layer.
        return NSSet::setWithObjects({NS("level"), NS("progress")});
    }
    void finishedAnimatingContent() override { ++finishes; }
    int finishes = 0;
};
VORN_DEFINE_CLASS(TestGaugeLayer, HVContentAnimatingLayer)

// The same gauge with an action of its own for the level.
class TestSpringGaugeLayer : public TestGaugeLayer {
    VORN_DECLARE_CLASS(TestSpringGaugeLayer)
public:
    // Registered below as "actionForLevel", the name derived from "level", so it replaces the
    // default for that key alone. The duration of 5 marks its animations, as the default action
    // sets none.
    id springAction(NSString* key) {
        Ref<CABasicAnimation> animation = CABasicAnimation::animationWithKeyPath(key);
        animation->duration = 5;
        return animation;
    }
};
VORN_DEFINE_CLASS(TestSpringGaugeLayer, TestGaugeLayer)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool springRegistered =
    registerMethod<&TestSpringGaugeLayer::springAction>(TestSpringGaugeLayer::classObject(), "actionForLevel");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Flushes and displays the new layer so that the redraw mark set by the constructor is gone before
// a test makes its own changes.
template <class Layer>
Ref<Layer> shownLayer() {
    Ref<Layer> layer = make<Layer>();
    CATransaction::flush();
    layer->displayIfNeeded();
    return layer;
}

void setLevel(CALayer* layer, double level) { layer->setValue_forKey(NSNumber::numberWithDouble(level).get(), NS("level")); }

double number(id value) { return cast<NSNumber>(value.get())->doubleValue(); }

TEST(HVContentAnimatingLayer, ActionNamesCapitaliseTheFirstLetterOnly) {
    EXPECT_EQ(HVContentAnimationActionName(NS("progress")), "actionForProgress");
    EXPECT_EQ(HVContentAnimationActionName(NS("fillColor")), "actionForFillColor");
    // A one-letter key is the shortest that still has a character to capitalise after the prefix.
    EXPECT_EQ(HVContentAnimationActionName(NS("x")), "actionForX");
}

TEST(HVContentAnimatingLayer, WithoutContentKeysItIsAPlainLayerThatRedrawsOnResize) {
    Ref<HVContentAnimatingLayer> layer = make<HVContentAnimatingLayer>();
    EXPECT_TRUE(layer->needsDisplay()) << "marked for display when made";
    EXPECT_TRUE(layer->needsDisplayOnBoundsChange);
    EXPECT_FALSE(layer->needsDisplayForKey(NS("level")));
    // The mark from construction has to be cleared first, or the last check would hold even if the
    // resize did nothing.
    CATransaction::flush();
    layer->displayIfNeeded();
    layer->setBounds(CGRectMake(0, 0, 5, 5));
    EXPECT_TRUE(layer->needsDisplay());
}

TEST(HVContentAnimatingLayer, AContentChangeAnimatesFromTheShownValueToTheModelValue) {
    VirtualClock clock(10);
    Ref<TestGaugeLayer> layer = shownLayer<TestGaugeLayer>();
    {
        CATransaction::begin();
        // Sets the level to 2 without an animation, which gives the animated change below a known
        // starting value.
        CATransaction::setDisableActions(true);
        setLevel(layer.get(), 2);
        CATransaction::commit();
    }
    EXPECT_EQ(layer->animationForKey(NS("level")), nullptr) << "no animation with actions disabled";
    EXPECT_TRUE(layer->needsDisplay()) << "but a redraw at once";
    layer->displayIfNeeded();

    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    // Linear timing makes the midpoint easy to state: halfway through one second, a run from 2 to
    // 4 shows 3.
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear).get());
    setLevel(layer.get(), 4);
    CATransaction::commit();
    auto* animation = cast<CABasicAnimation>(layer->animationForKey(NS("level")));
    ASSERT_TRUE(animation);
    EXPECT_EQ(number(animation->fromValue), 2);
    EXPECT_EQ(number(animation->toValue), 4);
    EXPECT_TRUE(animation->fillMode->isEqualToString(kCAFillModeBoth));
    EXPECT_TRUE(respondsToSelector(layer.get(), "actionForLevel")) << "installed on first use";

    // The start notice arrives with this tick, and only then does the layer list the animation as
    // active.
    CALayer::tickAnimations(clock.now());
    ASSERT_TRUE(layer->activeContentAnimations());
    EXPECT_TRUE(layer->needsDisplay()) << "redrawn for every frame";
    clock.advance(0.5);
    EXPECT_NEAR(number(layer->drawnValueForKey(NS("level"))), 3, 1e-9);
    // Together with the earlier 0.5 this is 1.1 seconds, past the duration of 1, so the next tick
    // delivers the stop and the drawn value comes from the model again.
    clock.advance(0.6);
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(layer->activeContentAnimations(), nullptr);
    EXPECT_EQ(layer->finishes, 1);
    EXPECT_EQ(number(layer->drawnValueForKey(NS("level"))), 4);
}

TEST(HVContentAnimatingLayer, OverlappingAnimationsFinishOnceAfterTheLast) {
    VirtualClock clock(10);
    Ref<TestGaugeLayer> layer = shownLayer<TestGaugeLayer>();
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    setLevel(layer.get(), 1);
    CATransaction::commit();
    // The second change is made half a second after the first, so the two one-second animations
    // overlap.
    clock.advance(0.5);
    CALayer::tickAnimations(clock.now());
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    layer->setValue_forKey(NSNumber::numberWithDouble(0.5).get(), NS("progress"));
    CATransaction::commit();
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(layer->activeContentAnimations()->count(), 2u);

    // The clock goes from 10.5 to 11.1: the level change committed at 10 has run its second, while
    // the progress change committed at 10.5 has not. At 11.6 both are over and the hook has run
    // once.
    clock.advance(0.6);
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(layer->finishes, 0) << "one is still running";
    clock.advance(0.5);
    CALayer::tickAnimations(clock.now());
    EXPECT_EQ(layer->finishes, 1);
}

TEST(HVContentAnimatingLayer, StopNoticesOfUnknownAnimationsChangeNothing) {
    Ref<TestGaugeLayer> layer = shownLayer<TestGaugeLayer>();
    Ref<CABasicAnimation> stranger = CABasicAnimation::animationWithKeyPath(NS("level"));
    Ref<CABasicAnimation> opacity = CABasicAnimation::animationWithKeyPath(NS("opacity"));
    // The notices are sent by hand, without adding the animations to the layer. "opacity" is not a
    // content key of the gauge, so no list is created.
    layer->animationDidStart(opacity.get());
    EXPECT_EQ(layer->activeContentAnimations(), nullptr) << "not a content animation";
    // No start was recorded for this animation, so the stop returns before it can reach the finish
    // hook.
    layer->animationDidStop_finished(stranger.get(), true);
    EXPECT_EQ(layer->finishes, 0);
    layer->animationDidStart(stranger.get());
    // This animation has the same key path but is another object, so the search by identity misses
    // it and the recorded one stays.
    layer->animationDidStop_finished(CABasicAnimation::animationWithKeyPath(NS("level")).get(), true);
    EXPECT_EQ(layer->activeContentAnimations()->count(), 1u) << "an equal animation is not the same one";
}

TEST(HVContentAnimatingLayer, ExplicitAnimationsEndAtTheModelValueAndSubclassActionsWin) {
    Ref<TestGaugeLayer> layer = shownLayer<TestGaugeLayer>();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // The silent change puts 7 in the model without starting an implicit animation for the level.
    setLevel(layer.get(), 7);
    CATransaction::commit();
    Ref<CABasicAnimation> own = CABasicAnimation::animationWithKeyPath(NS("level"));
    // An end value of 100 is given so that the check for 7 proves it was overwritten when the
    // animation was added.
    own->toValue = id(NSNumber::numberWithDouble(100));
    // The key differs from the key path on purpose: the end value must be found through "level",
    // not "explicit".
    layer->addAnimation_forKey(own.get(), NS("explicit"));
    EXPECT_EQ(number(own->toValue), 7);
    EXPECT_EQ(own->delegate.get(), layer.get());
    // The animation holds the layer as its delegate until it is gone.
    layer->removeAllAnimations();

    Ref<TestSpringGaugeLayer> spring = shownLayer<TestSpringGaugeLayer>();
    Ref<CABasicAnimation> action = cast<CABasicAnimation>(spring->actionForKey(NS("level")));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->duration, 5) << "the subclass's own operation";
    // Nothing is registered for "progress", so this call installs the default, which leaves the
    // duration at 0.
    Ref<CABasicAnimation> progress = cast<CABasicAnimation>(spring->actionForKey(NS("progress")));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->duration, 0) << "the default for the other key";
}

}  // namespace
