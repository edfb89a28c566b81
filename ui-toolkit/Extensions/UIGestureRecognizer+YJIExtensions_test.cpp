/*
 * Checks both gesture lookups with a recognizer whose location is set by hand, so no touches have
 * to be delivered. Each test attaches it to a root view, and the helpers then convert or hit-test
 * from that point.
 */
#include "ui-toolkit/Extensions/UIGestureRecognizer+YJIExtensions.h"

#include <gtest/gtest.h>

#include "platform/UIKit/UIView.h"

// A recognizer whose gesture stands still at one point of its view.
class TestPointRecognizer : public UIGestureRecognizer {
    VORN_DECLARE_CLASS(TestPointRecognizer)
public:
    CGPoint pointInView = CGPointZero;
    // Needs an attached view to convert from. hitView tests for one first, so the unattached
    // recognizer at the end does not get here.
    CGPoint locationInView(UIView* other) const override { return view()->convertPoint_toView(pointInView, other); }
};
VORN_DEFINE_CLASS(TestPointRecognizer, UIGestureRecognizer)

namespace {

TEST(UIGestureRecognizerYJIExtensions, NearestViewIsTheClosestCentreWithinTheDistance) {
    Ref<UIView> root = make<UIView>(CGRectMake(0, 0, 300, 300));
    Ref<UIView> reference = make<UIView>(CGRectMake(100, 100, 200, 200));
    root->addSubview(reference.get());
    // Centres, in the reference view: (0, 0), (30, 40), (-30, 40) and (0, -100).
    Ref<UIView> atOrigin = make<UIView>(CGRectMake(90, 90, 20, 20));
    // The centre is (130, 140) in root; less the reference view's origin of (100, 100) that is
    // (30, 40).
    Ref<UIView> right = make<UIView>(CGRectMake(120, 130, 20, 20));
    Ref<UIView> left = make<UIView>(CGRectMake(60, 130, 20, 20));
    Ref<UIView> far = make<UIView>(CGRectMake(90, -10, 20, 20));
    // The views are siblings of the reference view, not its subviews, so their frames cannot be
    // compared with the location unconverted.
    for (UIView* view : {atOrigin.get(), right.get(), left.get(), far.get()})
        root->addSubview(view);

    Ref<TestPointRecognizer> recognizer = make<TestPointRecognizer>();
    root->addGestureRecognizer(recognizer.get());
    recognizer->pointInView = CGPointMake(100, 140);  // (0, 40) in the reference view

    // Keeps the order of the views given, which decides ties.
    auto nearest = [&](std::initializer_list<UIView*> views, CGFloat distance) {
        Ref<NSMutableArray> list = make<NSMutableArray>();
        for (UIView* view : views)
            list->addObject(view);
        return nearestViewFromViews_relativeToView_maximumDistance(recognizer.get(), list.get(), reference.get(),
                                                                   distance);
    };
    // 30 from each of the two at the sides, 40 from the origin: a tie keeps the earlier one.
    EXPECT_EQ(nearest({atOrigin.get(), right.get(), left.get()}, 100), right.get());
    // The same two views in the opposite order give the other answer.
    EXPECT_EQ(nearest({left.get(), right.get()}, 100), left.get());
    // The origin is exactly 40 away and the limit is inclusive.
    EXPECT_EQ(nearest({atOrigin.get(), far.get()}, 40), atOrigin.get());
    // Now the limit squared is 1592.01, below the 1600 of the nearest view.
    EXPECT_EQ(nearest({atOrigin.get(), far.get()}, 39.9), nullptr);
    EXPECT_EQ(nearest({}, 100), nullptr);
}

TEST(UIGestureRecognizerYJIExtensions, HitViewIsTheDeepestViewUnderTheGesture) {
    Ref<UIView> root = make<UIView>(CGRectMake(0, 0, 100, 100));
    Ref<UIView> child = make<UIView>(CGRectMake(10, 10, 50, 50));
    Ref<UIView> grandchild = make<UIView>(CGRectMake(5, 5, 10, 10));
    root->addSubview(child.get());
    child->addSubview(grandchild.get());
    Ref<TestPointRecognizer> recognizer = make<TestPointRecognizer>();
    root->addGestureRecognizer(recognizer.get());

    // In child this is (10, 10), inside grandchild, which spans 5 to 15 on both axes.
    recognizer->pointInView = CGPointMake(20, 20);
    EXPECT_EQ(hitView(recognizer.get()), grandchild.get());
    // In child this is (40, 40), beyond grandchild.
    recognizer->pointInView = CGPointMake(50, 50);
    EXPECT_EQ(hitView(recognizer.get()), child.get());
    // Child ends at 60 in root, so root itself is hit.
    recognizer->pointInView = CGPointMake(90, 90);
    EXPECT_EQ(hitView(recognizer.get()), root.get());
    EXPECT_EQ(hitView(make<TestPointRecognizer>().get()), nullptr);
}

}  // namespace
