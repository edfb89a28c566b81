// The rectangular loupe's content compared with ImageMagick's own magnification of the subject:
// the subject's picture resized by the loupe's scale and cropped about the touch point.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/Loupe/YJILoupeOverlay.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Soft shapes with few hard edges, so that resampling a picture and drawing at the scale agree.
class DiscsView : public YJIScalingView {
public:
    using YJIScalingView::YJIScalingView;
    void drawScaledContent(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 0.95, 0.9, 0.8, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 500, 500));
        const struct {
            CGFloat x, y, r, red, green, blue;
        } discs[] = {{250, 250, 60, 0.8, 0.2, 0.1}, {200, 240, 30, 0.1, 0.3, 0.9}, {300, 270, 45, 0.2, 0.7, 0.3}};
        for (const auto& d : discs) {
            CGContextSetRGBFillColor(c, d.red, d.green, d.blue, 1);
            CGContextFillEllipseInRect(c, CGRectMake(d.x - d.r, d.y - d.r, 2 * d.r, 2 * d.r));
        }
    }
};

class LoupeOverlay_Integration : public vorn_test::ToolkitFixture {};

TEST_F(LoupeOverlay_Integration, ContentMatchesImageMagicksMagnificationOfTheSubject) {
    vorn_test::TemporaryFolder folder("loupe");
    Ref<DiscsView> subject = make<DiscsView>(CGRectMake(0, 0, 500, 500));
    subject->setOpaque(true);
    window->addSubview(subject.get());
    Ref<YJILoupeOverlay> loupe = make<YJILoupeOverlay>();
    window->addSubview(loupe.get());
    loupe->setSubjectView(subject.get());
    run("render " + folder.path("subject.png") + "\n");

    const CGPoint touch = CGPointMake(250, 250);
    loupe->setTouchPoint(touch);
    loupe->setMode(YJILoupeOverlayModeRectangular);
    run("advance 1\nrender " + folder.path("window.png") + "\n");

    // Loupe point X shows the subject at (X - tx) / scale, which is pixel X - tx of the subject
    // resized by the scale.
    const CGFloat scale = loupe->scale();
    const CGPoint inside = loupe->loupeTouchPoint();
    const int tx = int(std::round(inside.x - touch.x * scale)), ty = int(std::round(inside.y - touch.y * scale));
    // The content between the frame's edges and above the tab.
    const int x0 = 12, y0 = 8, width = 180, height = 46;
    const CGRect frame = loupe->frame();
    auto crop = [](int w, int h, int x, int y) {
        return " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
               std::to_string(y) + " +repage ";
    };
    vorn_test::commandOutput("convert " + folder.path("window.png") +
                             crop(width, height, int(frame.origin.x) + x0, int(frame.origin.y) + y0) +
                             folder.path("loupe.png"));
    vorn_test::commandOutput("convert " + folder.path("subject.png") + " -resize " + std::to_string(int(scale * 100)) +
                             "%" + crop(width, height, x0 - tx, y0 - ty) + folder.path("magick.png"));
    const std::string mismatched = vorn_test::commandOutput("compare -metric AE -fuzz 10% " + folder.path("loupe.png") +
                                                            " " + folder.path("magick.png") + " null: 2>&1; true");
    // Resampling blurs the discs' edges by a pixel; the rest agrees.
    EXPECT_LE(std::stol(mismatched), width * height / 50);
    // And the crops are of the discs, not of the plain background.
    const std::string plain = vorn_test::commandOutput("compare -metric AE -fuzz 10% " + folder.path("magick.png") +
                                                       " -size 180x46 xc:'rgb(242,230,204)' null: 2>&1; true");
    EXPECT_GT(std::stol(plain), width * height / 4);
}

}  // namespace
