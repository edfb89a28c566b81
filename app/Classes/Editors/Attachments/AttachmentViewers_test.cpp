// The image viewers' sizes and zoom, the audio meters' levels and drawing, and the scaling of
// images drawn upright whatever their orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Classes/Editors/Attachments/AttachmentImages.h"
#include "app/Classes/Editors/Attachments/AudioLevelsView.h"
#include "app/Classes/Editors/Attachments/ImageAttachmentViewController.h"
#include "app/Classes/Editors/EditorsTestSupport.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UINavigationItem.h"

namespace {

using vorn_test::RGBA;
using vorn_test::RGBABitmap;
using vorn_test::str;

// A w x h picture, blue, with its top-left pixel red: every turn and mirror shows.
Ref<UIImage> markedImage(CGFloat width, CGFloat height) {
    // Scale 1 makes a point equal a pixel, so the 1 x 1 red rectangle covers exactly one pixel
    // whatever the screen's scale.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(c, UIColor::blueColor()->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, width, height));
    CGContextSetFillColorWithColor(c, UIColor::redColor()->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Whether each pixel is red, row by row from the top, as the image draws at its point size.
std::vector<std::string> redPixels(UIImage* image) {
    // The bitmap has one pixel per point of the image, so pictures made at different scales can be
    // compared row by row.
    const size_t width = size_t(image->size().width), height = size_t(image->size().height);
    RGBABitmap bitmap(width, height);
    UIGraphicsPushContext(bitmap.context());
    image->drawInRect(CGRectMake(0, 0, width, height));
    UIGraphicsPopContext();
    std::vector<std::string> rows;
    for (size_t y = 0; y < height; ++y) {
        std::string row;
        // The source has only pure blue and pure red, so the red channel alone tells them apart
        // and 128 splits its range in the middle.
        for (size_t x = 0; x < width; ++x)
            row += bitmap.at(x, y).r > 128 ? 'R' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Flips left and right only, and works on its own copy because the rows are passed by value.
std::vector<std::string> mirrored(std::vector<std::string> rows) {
    for (std::string& row : rows)
        std::reverse(row.begin(), row.end());
    return rows;
}

TEST(ScaledImageWithMaxDimension, EachOfTheEightOrientationsIsDrawnUpright) {
    // Unequal sides make a missing swap of width and height visible, and the single red corner
    // tells all eight results apart. For orientation 2 the red pixel ends at the bottom left,
    // giving the rows "..", "..", "R."; orientation 6 gives "..", "..", ".R".
    Ref<UIImage> source = markedImage(3, 2);
    CGImageRef pixels = source->CGImage();
    for (NSInteger orientation = 0; orientation < 8; ++orientation) {
        Ref<UIImage> turned = make<UIImage>(Ref<CGImage>(pixels), 1, static_cast<UIImageOrientation>(orientation));
        // The maximum of 100 is above both sides, so no scaling takes part and only the turning is
        // checked.
        Ref<UIImage> upright = ScaledImageWithMaxDimension(turned.get(), 100);
        ASSERT_NE(upright, nullptr) << orientation;
        const bool sideways = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
        EXPECT_EQ(str(upright->size()), sideways ? "2x3" : "3x2") << orientation;
        // The platform draws the four plain orientations itself; the mirrored ones are their mirror.
        Ref<UIImage> plain = make<UIImage>(Ref<CGImage>(pixels), 1, static_cast<UIImageOrientation>(orientation % 4));
        std::vector<std::string> expected = redPixels(plain.get());
        // Codes 4 to 7 are codes 0 to 3 followed by a left-right flip of the finished picture,
        // which is why the expectation is flipped after the platform has drawn it.
        if (orientation >= 4)
            expected = mirrored(expected);
        EXPECT_EQ(redPixels(upright.get()), expected) << orientation;
    }
    // 8 is the first code past the eight known ones and must give null, not an unturned picture.
    Ref<UIImage> unknown = make<UIImage>(Ref<CGImage>(pixels), 1, static_cast<UIImageOrientation>(8));
    EXPECT_EQ(ScaledImageWithMaxDimension(unknown.get(), 100), nullptr);
}

TEST(ScaledImageWithMaxDimension, TheLargerSideBecomesTheMaximumAndTheAspectStays) {
    // The first two cases shrink by the wide and by the tall side: 32 / 4 = 8 both times. The last
    // two stay as they are, one below the maximum and one exactly at it.
    const struct {
        CGFloat width, height, max;
        const char* size;
    } cases[] = {
        {400, 100, 32, "32x8"},
        {100, 400, 32, "8x32"},
        {20, 10, 32, "20x10"},
        {32, 32, 32, "32x32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(ScaledImageWithMaxDimension(markedImage(c.width, c.height).get(), c.max)->size()), c.size);
}

TEST(ImageAttachmentPreview, ThePopoverFitsTheImageInto320By480WithSidesOfAtLeast200) {
    // Each size is the image times the smaller of 320 / width and 480 / height, with short sides
    // then raised to 200. 100 x 100 grows by 3.2 to 320 x 320; 1000 x 100 shrinks by 0.32 to 320 x
    // 32, and the 32 becomes 200; 2000 x 1500 shrinks by 0.16 to 320 x 240.
    const struct {
        CGFloat width, height;
        const char* size;
    } cases[] = {
        {100, 100, "320x320"},
        {1000, 100, "320x200"},
        {2000, 1500, "320x240"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(ImageAttachmentPreviewController::popoverSizeForImage(markedImage(c.width, c.height).get())), c.size)
            << c.width << "x" << c.height;
    EXPECT_EQ(str(ImageAttachmentPreviewController::popoverSizeForImage(nullptr)), "200x200")
        << "no area: the smallest preview, not a division by zero";
}

class ImageAttachmentPreviewTest : public vorn_test::EditorsFixture {};

TEST_F(ImageAttachmentPreviewTest, OnlyAMuchLargerImageOffersFullScreenAndADoubleTapFitsItAgainCentred) {
    // The small side covers an image that needs no shrinking, the large one an image far bigger
    // than the popover.
    for (auto [side, offers] : {std::pair{100, false}, std::pair{2000, true}}) {
        Ref<ImageAttachmentPreviewController> preview = make<ImageAttachmentPreviewController>(markedImage(side, side).get());
        UIView* view = preview->view();
        // The view gets the size the controller asks for in a popover before viewWillAppear, so
        // the zoom is checked against the real bounds.
        view->setFrame({CGPointZero, preview->contentSizeForViewInPopover()});
        window->addSubview(view);
        preview->viewWillAppear(false);
        EXPECT_EQ(preview->navigationItem()->rightBarButtonItem() != nullptr, offers) << side;
        // The factor is capped at 1, so a small image is expected at its natural size and not
        // blown up to fill the view.
        const CGFloat fit = std::min<CGFloat>(preview->sizeToFitScaleFactor(), 1);
        EXPECT_FLOAT_EQ(preview->scrollView()->zoomScale(), fit) << side;

        // Zooming away from the fit size first gives the double tap something to undo; otherwise
        // the check below would pass without it.
        preview->scrollView()->setZoomScale_animated(2, false);
        preview->imageViewDoubleTapped(nullptr);
        run("advance 1");
        EXPECT_FLOAT_EQ(preview->scrollView()->zoomScale(), fit) << "a double tap returns to the fit size";
        const CGRect frame = preview->imageView()->frame();
        const CGSize bounds = view->bounds().size;
        // Centring leaves half of the free space on each side, rounded down to a whole point: a
        // 100-point image in a 320-point view starts at 110. The lower bound of 0 covers an image
        // larger than the view.
        EXPECT_EQ(frame.origin.x, std::max<CGFloat>(0, std::floor((bounds.width - frame.size.width) / 2))) << side;
        EXPECT_EQ(frame.origin.y, std::max<CGFloat>(0, std::floor((bounds.height - frame.size.height) / 2))) << side;
        // The window is shared by both passes, so the first preview is taken out before the second
        // goes in.
        view->removeFromSuperview();
    }
}

// The level is 10 to the power of decibels / 20, so -20 gives 0.1 and -160 gives 1e-8. Values
// outside the range are held at its ends: -200 counts as -160 and 12 as 0. NaN counts as silence.
TEST(AudioLevels, DecibelsBecomeLevelsAndTheBarsClipToThem) {
    const struct {
        float decibels;
        double level;
    } cases[] = {{0, 1}, {-20, 0.1}, {-160, 1e-8}, {-200, 1e-8}, {12, 1}, {NAN, 1e-8}};
    // The tolerance is a fraction of the expected level, because a fixed one such as 1e-6 would
    // accept 0 in place of 1e-8.
    for (const auto& c : cases)
        EXPECT_NEAR(AudioLevelsView::levelForPower(c.decibels), c.level, c.level * 1e-6) << c.decibels;

    // At 250 points wide, half a level ends at 125. A full peak would start at 250, outside the
    // bounds, and is pulled back to 247. The level 1e-8 fills 0.0000025 points, which rounds to 0.
    const CGRect bounds = CGRectMake(0, 0, 250, 30);
    EXPECT_EQ(str(AudioLevelMeterLayer::clipRectForLevel(bounds, 1, false)), "0,0 250x30");
    EXPECT_EQ(str(AudioLevelMeterLayer::clipRectForLevel(bounds, 1, true)), "247,0 3x30") << "the last 3 points";
    EXPECT_EQ(str(AudioLevelMeterLayer::clipRectForLevel(bounds, 1e-8, false)), "0,0 0x30") << "silence is empty";
    EXPECT_EQ(str(AudioLevelMeterLayer::clipRectForLevel(bounds, 0.5, true)), "125,0 3x30");
}

TEST(AudioLevels, TakingTheViewOutOfItsRowStopsItsTimer) {
    Ref<UIView> row = make<UIView>(CGRectMake(0, 0, 340, 44));
    Ref<AudioLevelsView> levels = make<AudioLevelsView>(CGRectMake(20, 7, 250, 30));
    row->addSubview(levels.get());
    Ref<AVAudioPlayer> player = make<AVAudioPlayer>();
    levels->startMeteringLevelsForAudioPlayer(player.get());
    EXPECT_TRUE(player->isMeteringEnabled());
    ASSERT_NE(levels->timer(), nullptr);
    // Holding a reference keeps the timer alive after the view drops its own, so its validity can
    // still be read.
    Ref<NSTimer> timer = levels->timer();
    // Removal reaches willMoveToSuperview with null, which stops the metering; no explicit stop is
    // called here.
    levels->removeFromSuperview();
    EXPECT_EQ(levels->timer(), nullptr);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(levels->audioPlayer(), nullptr);
    EXPECT_EQ(levels->levelMeter()->currentLevel(), 0);
    // Stopping resets the levels and the sources but must leave the peak meter's role, set once in
    // the constructor, as it was.
    EXPECT_TRUE(levels->peakLevelMeter()->isPeakLevelIndicator());
}

}  // namespace
