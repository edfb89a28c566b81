// Drawing only what changed: a window drawn once, then after a change only within the area the
// bridge reports, must show exactly what drawing it whole shows, and the area must stay near the
// change.
#include <gtest/gtest.h>

#include <functional>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/WindowRenderer.h"

namespace {

class DamagedArea : public vorn_test::ApplicationFixture {
protected:
    DamagedArea() : ApplicationFixture(1) {}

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
        kept = vorn_host::makeWindowContext(size(), scale());
        bridge.hostTakeDamage(size());
        vorn_host::drawWindow(&bridge, kept.get(), size());
    }

    CGSize size() { return host.windowSize(); }
    static CGFloat scale() { return UIDeviceProfile::shared().scale(); }

    // Makes the change, runs a frame and draws the kept picture again within the damage.
    CGRect change(const std::function<void()>& what) {
        what();
        host.advance(0);
        const CGRect damage = bridge.hostTakeDamage(size());
        const CGRect pixels = vorn_host::damagedPixels(damage, scale(), CGBitmapContextGetWidth(kept.get()),
                                                       CGBitmapContextGetHeight(kept.get()));
        if (!CGRectIsEmpty(pixels))
            vorn_host::drawWindowArea(&bridge, kept.get(), size(),
                                      CGRectMake(pixels.origin.x / scale(), pixels.origin.y / scale(),
                                                 pixels.size.width / scale(), pixels.size.height / scale()));
        return damage;
    }
    void expectSameAsWholeDrawing(const std::string& what) {
        Ref<CGImage> partial = CGBitmapContextCreateImage(kept.get());
        Ref<CGImage> whole = host.renderWindow();
        vorn_host::GoldenResult result = vorn_host::comparePictures(
            partial.get(), whole.get(), "the whole window drawn", ::testing::TempDir() + "damaged-area-diff.png");
        EXPECT_EQ(result.largestDifference, 0) << what << ": " << result.message;
    }

    Ref<UIView> card = make<UIView>(CGRectMake(40, 80, 400, 120));
    Ref<UILabel> title = make<UILabel>(CGRectMake(10, 10, 200, 30));
    Ref<UIView> box = make<UIView>(CGRectMake(500, 300, 60, 60));
    Ref<UILabel> note = make<UILabel>(CGRectMake(40, 700, 300, 30));
    Ref<CGContext> kept;
};

TEST_F(DamagedArea, NothingChangedDrawsNothing) {
    EXPECT_TRUE(CGRectIsEmpty(change([] {})));
    // A layer out of every window changes nothing that shows.
    Ref<CALayer> loose = CALayer::layer();
    EXPECT_TRUE(CGRectIsEmpty(change([&] { loose->setBounds(CGRectMake(0, 0, 50, 50)); })));
}

TEST_F(DamagedArea, DrawingOnlyTheDamageShowsWhatDrawingItAllShows) {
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
        const CGRect damage = change(c.change);
        EXPECT_FALSE(CGRectIsEmpty(damage)) << c.what;
        EXPECT_TRUE(CGRectContainsRect(CGRectInset(c.within, -1, -1), damage))
            << c.what << ": damage " << damage.origin.x << "," << damage.origin.y << " " << damage.size.width << "x"
            << damage.size.height;
        expectSameAsWholeDrawing(c.what);
    }
}

TEST_F(DamagedArea, WhileAnythingMovesAndOnceAfterTheWholeWindowIsDrawn) {
    const CGRect whole{{0, 0}, size()};
    UIView::animateWithDuration_animations(0.3, [&] { box->setAlpha(0.2); });
    EXPECT_TRUE(CGRectEqualToRect(change([] {}), whole));
    host.advance(1);
    EXPECT_TRUE(CGRectEqualToRect(change([] {}), whole)) << "where the animation ended";
    EXPECT_TRUE(CGRectIsEmpty(change([] {})));
    expectSameAsWholeDrawing("after the animation");
}

}  // namespace
