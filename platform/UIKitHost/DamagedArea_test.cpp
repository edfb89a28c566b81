// Drawing only what changed: a window drawn once, then after a change only within the area the
// bridge reports, must show exactly what drawing it whole shows, and the area must stay near the
// change; the same for a window shown at another scale than it is drawn at, whose resampling is
// redone only where the change reaches.
#include <gtest/gtest.h>

#include <functional>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

// The device's scale, and the scale the display shows the window at.
struct Scales {
    const char* name;
    CGFloat device, shown;
};

class DamagedArea : public vorn_test::ApplicationFixture, public testing::WithParamInterface<Scales> {
protected:
    DamagedArea() : ApplicationFixture(GetParam().device) {}

    void SetUp() override {
        // A card with a shadow holding a label, a coloured box and a label beside them.
        card->setBackgroundColor(UIColor::whiteColor().get());
        card->layer()->setShadowOpacity(0.5);
        card->layer()->setShadowRadius(4);
        window->addSubview(card.get());
        title->setText(NS("Inbox"));
        card->addSubview(title.get());
        box->setBackgroundColor(UIColor::redColor().get());
        window->addSubview(box.get());
        note->setText(NS("2 remaining"));
        window->addSubview(note.get());
        // What earlier tests left moving ends first.
        host.advance(5);
        bridge.hostTakeDamage(size());
        CGRect changed;
        shown = vorn_host::updateWindowForDisplay(&bridge, kept, size(), GetParam().device, GetParam().shown, CGRectNull,
                                                  true, &changed);
    }

    CGSize size() { return host.windowSize(); }

    // Makes the change, runs a frame and brings the kept pictures up to date within the damage;
    // the damage, and the pixels of the shown picture made again.
    std::pair<CGRect, CGRect> change(const std::function<void()>& what) {
        what();
        host.advance(0);
        const CGRect damage = bridge.hostTakeDamage(size());
        CGRect changed;
        shown = vorn_host::updateWindowForDisplay(&bridge, kept, size(), GetParam().device, GetParam().shown, damage,
                                                  false, &changed);
        return {damage, changed};
    }
    void expectSameAsWholeDrawing(const std::string& what) {
        Ref<CGImage> partial = CGBitmapContextCreateImage(shown);
        vorn_host::WindowFrames fresh;
        CGRect changed;
        Ref<CGImage> whole = CGBitmapContextCreateImage(vorn_host::updateWindowForDisplay(
            &bridge, fresh, size(), GetParam().device, GetParam().shown, CGRectNull, true, &changed));
        vorn_host::GoldenResult result = vorn_host::comparePictures(
            partial.get(), whole.get(), "the whole window drawn", ::testing::TempDir() + "damaged-area-diff.png");
        EXPECT_EQ(result.largestDifference, 0) << what << ": " << result.message;
    }

    Ref<UIView> card = make<UIView>(CGRectMake(40, 80, 400, 120));
    Ref<UILabel> title = make<UILabel>(CGRectMake(10, 10, 200, 30));
    Ref<UIView> box = make<UIView>(CGRectMake(500, 300, 60, 60));
    Ref<UILabel> note = make<UILabel>(CGRectMake(40, 700, 300, 30));
    vorn_host::WindowFrames kept;
    CGContextRef shown = nullptr;
};

INSTANTIATE_TEST_SUITE_P(
    Scales, DamagedArea,
    testing::Values(Scales{"AtTheDevicesScale", 1, 1},
                    // A portrait window on a desktop 700 pixels high, and a retina one on 1080.
                    Scales{"ResampledSmaller", 1, 700.0 / 1024}, Scales{"RetinaResampled", 2, 1080.0 / 2048}),
    [](const testing::TestParamInfo<Scales>& info) { return std::string(info.param.name); });

TEST_P(DamagedArea, NothingChangedDrawsNothing) {
    EXPECT_TRUE(CGRectIsEmpty(change([] {}).second));
    // A layer out of every window changes nothing that shows.
    Ref<CALayer> loose = CALayer::layer();
    EXPECT_TRUE(CGRectIsEmpty(change([&] { loose->setBounds(CGRectMake(0, 0, 50, 50)); }).second));
}

TEST_P(DamagedArea, DrawingOnlyTheDamageShowsWhatDrawingItAllShows) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // Where the damage must lie, in window points.
        CGRect within;
    };
    const Case cases[] = {
        {"a label's text inside a shadowed card", [&] { title->setText(NS("Forecast")); }, CGRectMake(40, 80, 220, 60)},
        {"a box moved", [&] { box->setFrame(CGRectMake(520, 420, 60, 60)); }, CGRectMake(500, 300, 80, 180)},
        {"a box hidden", [&] { box->setHidden(true); }, CGRectMake(520, 420, 60, 60)},
        {"a view removed", [&] { note->removeFromSuperview(); }, CGRectMake(40, 700, 300, 30)},
        {"a view added", [&] { window->addSubview(note.get()); }, CGRectMake(40, 700, 300, 30)},
        {"the card's colour", [&] { card->setBackgroundColor(UIColor::blueColor().get()); },
         // With the shadow around it.
         CGRectMake(20, 60, 440, 160)},
        {"a moved subview of the card", [&] { title->setFrame(CGRectMake(150, 60, 200, 30)); },
         CGRectMake(50, 90, 350, 90)},
    };
    for (const Case& c : cases) {
        const auto [damage, changed] = change(c.change);
        EXPECT_FALSE(CGRectIsEmpty(damage)) << c.what;
        EXPECT_TRUE(CGRectContainsRect(CGRectInset(c.within, -1, -1), damage))
            << c.what << ": damage " << damage.origin.x << "," << damage.origin.y << " " << damage.size.width << "x"
            << damage.size.height;
        // The shown pixels made again stay near the change's: a resampled picture is made again
        // in tiles of 128 pixels, from a few pixels around the change.
        const CGFloat scale = GetParam().shown;
        const CGFloat reach = scale == GetParam().device ? 2 * scale : 128 + 8;
        const CGRect near = CGRectInset(CGRectMake(c.within.origin.x * scale, c.within.origin.y * scale,
                                                   c.within.size.width * scale, c.within.size.height * scale),
                                        -reach, -reach);
        EXPECT_TRUE(CGRectContainsRect(near, changed))
            << c.what << ": made again " << changed.origin.x << "," << changed.origin.y << " " << changed.size.width
            << "x" << changed.size.height;
        expectSameAsWholeDrawing(c.what);
    }
}

TEST_P(DamagedArea, WhileAnythingMovesAndOnceAfterTheWholeWindowIsDrawn) {
    const CGRect whole{{0, 0}, size()};
    const CGRect wholeShown = CGRectMake(0, 0, CGFloat(CGBitmapContextGetWidth(shown)), CGFloat(CGBitmapContextGetHeight(shown)));
    UIView::animateWithDuration_animations(0.3, [&] { box->setAlpha(0.2); });
    auto [damage, changed] = change([] {});
    EXPECT_TRUE(CGRectEqualToRect(damage, whole));
    EXPECT_TRUE(CGRectEqualToRect(changed, wholeShown));
    host.advance(1);
    EXPECT_TRUE(CGRectEqualToRect(change([] {}).first, whole)) << "where the animation ended";
    EXPECT_TRUE(CGRectIsEmpty(change([] {}).second));
    expectSameAsWholeDrawing("after the animation");
}

}  // namespace
