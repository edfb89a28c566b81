/*
 * Drives the image picker with taps over a temporary home folder filled with plain coloured
 * pictures. The fixture writes the pictures before a picker exists, shows the picker as the
 * window's root and turns view positions into window touches. A recording delegate turns each pick
 * or cancel into a line of text with the picture sizes, and the tests compare those lines. The
 * library grid, the camera with and without its fixture picture, and an empty album are covered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/ImagePickerGridController.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImagePickerController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// A picture of one colour, wider than it is high, so that the edited square shows.
Ref<UIImage> pictureOf(UIColor* colour) {
    // At scale 1 a point is a pixel, so the picture is 120 by 80 pixels and a test can read the
    // colour at 60, 40, its centre.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 80), true, 1);
    colour->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 120, 80));
    // Taken before the context is ended, because afterwards this context is no longer the current
    // one.
    Ref<UIImage> picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}

struct PickTrace : UIImagePickerControllerDelegate {
    std::vector<std::string> calls;
    // Holds a reference, so that a test can look into the dictionary after the delegate call has
    // returned.
    Ref<NSDictionary> info;
    // Whole numbers keep the text short, and a missing picture becomes "none": a pick without
    // editing reads "picked 120x80 edited none".
    static std::string size(UIImage* image) {
        return image ? std::to_string(int(image->size().width)) + "x" + std::to_string(int(image->size().height))
                     : std::string("none");
    }
    void imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController*, NSDictionary* picked) override {
        info = picked;
        calls.push_back("picked " + size(cast<UIImage>(picked->objectForKey(UIImagePickerControllerOriginalImage))) +
                        " edited " + size(cast<UIImage>(picked->objectForKey(UIImagePickerControllerEditedImage))));
    }
    void imagePickerControllerDidCancel(UIImagePickerController*) override { calls.push_back("cancelled"); }
};

struct ImagePicker : vorn_test::ApplicationFixture {
    ImagePicker() {
        // Set before the library folder is asked for, so that the pictures go under the temporary
        // home and not the user's own.
        environment.set("VORNIX_HOME", home.root().c_str());
        Ref<NSString> library = UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        std::filesystem::create_directories(library->UTF8String());
        // The order matters: the position becomes the file name, 0.png to 6.png, so the blue
        // picture is 2.png and comes third in the grid.
        const std::vector<Ref<UIColor>> colours = {UIColor::redColor(),   UIColor::greenColor(),
                                                   UIColor::blueColor(),  UIColor::blackColor(),
                                                   UIColor::grayColor(),  UIColor::colorWithRed_green_blue_alpha(1, 1, 0, 1),
                                                   UIColor::colorWithRed_green_blue_alpha(0, 1, 1, 1)};
        for (size_t i = 0; i < colours.size(); ++i)
            (void)UIImagePNGRepresentation(pictureOf(colours[i].get()).get())
                ->writeToFile_options_error(NSString::stringWithFormat(NS("%@/%d.png"), library.get(), int(i)).get(),
                                            0, nullptr);
        // Not pictures: left out of the grid.
        std::ofstream(library->UTF8String() + "/notes.txt") << "text";
        std::ofstream(library->UTF8String() + "/.hidden.png") << "hidden";
    }
    // The camera picture is set on the class, not on a picker, so without this a later test would
    // find a camera available.
    ~ImagePicker() override { UIImagePickerController::setCameraFixtureImage(nullptr); }

    // Renders before returning, so that the views are laid out and their frames can be used as
    // places to tap.
    Ref<UIImagePickerController> show() {
        auto picker = make<UIImagePickerController>();
        picker->setImagePickerDelegate(&trace);
        window->setRootViewController(picker.get());
        render();
        return picker;
    }
    // Begins and ends at the same point, which makes it a tap and not a drag, then lets time pass
    // so that its effects are done before the test looks.
    void tap(CGPoint point) {
        run("touch 1 began " + std::to_string(point.x) + " " + std::to_string(point.y) + "\ntouch 1 ended " +
            std::to_string(point.x) + " " + std::to_string(point.y) + "\nadvance 1\n");
    }
    static CGPoint centreOf(UIView* view, CGRect frame) {
        // Converting to a null view gives window coordinates, which the touch script needs.
        const CGRect inWindow = view->convertRect_toView(frame, nullptr);
        return CGPointMake(CGRectGetMidX(inWindow), CGRectGetMidY(inWindow));
    }
    static CGPoint centreOf(UIView* view) { return centreOf(view, view->bounds()); }

    // Declared before the environment, so at the end the variable's guard goes first and the
    // folder it points to after it.
    vorn_test::TemporaryFolder home{"vornix-pictures"};
    vorn_test::ScopedEnvironment environment;
    PickTrace trace;
};

TEST_F(ImagePicker, TheLibraryShowsItsPicturesInAGridAndATapPicksOne) {
    Ref<UIImagePickerController> picker = show();
    picker->setAllowsEditing(true);
    auto* grid = cast<ImagePickerGridController>(picker->topViewController());
    ASSERT_TRUE(grid);
    // Seven pictures were written; the text file and the hidden file beside them must not be
    // counted.
    ASSERT_EQ(grid->numberOfPictures(), 7u);
    EXPECT_EQ(grid->emptyLabel(), nullptr);
    // Nine columns of 75 points with 4 between, centred in 768.
    EXPECT_TRUE(CGRectEqualToRect(grid->thumbnailFrame(0), CGRectMake(30.5, 4, 75, 75)));
    // Nine columns take 9 * 75 + 8 * 4 = 707 points, which leaves (768 - 707) / 2 = 30.5 at the
    // left. Each step is 75 + 4 = 79, so the seventh picture starts at 504.5.
    EXPECT_TRUE(CGRectEqualToRect(grid->thumbnailFrame(6), CGRectMake(30.5 + 6 * 79, 4, 75, 75)));
    expectGolden("image-picker");

    tap(centreOf(grid->view(), grid->thumbnailFrame(2)));
    // Editing is allowed, so the pick also carries a square whose side is the picture's shorter
    // one: 80 of 120 by 80.
    ASSERT_EQ(trace.calls, std::vector<std::string>{"picked 120x80 edited 80x80"});
    EXPECT_TRUE(cast<NSString>(trace.info->objectForKey(UIImagePickerControllerMediaType))->isEqualToString(NS("public.image")));
    auto* original = cast<UIImage>(trace.info->objectForKey(UIImagePickerControllerOriginalImage));
    EXPECT_EQ(rgb(original->CGImage(), 60, 40), 0x0000ffu) << "the third picture by name is the blue one";

    // The delegate does not dismiss the picker after a pick, so its cancel button can still be
    // tapped.
    tap(centreOf(picker->navigationBar()->leftButtonView()));
    EXPECT_EQ(trace.calls.back(), "cancelled");
}

TEST_F(ImagePicker, TheCameraIsThereOnlyWithAFixturePictureWhichItHandsOver) {
    const struct {
        UIImagePickerControllerSourceType source;
        bool available;
    } before[] = {{UIImagePickerControllerSourceTypePhotoLibrary, true},
                  {UIImagePickerControllerSourceTypeCamera, false},
                  {UIImagePickerControllerSourceTypeSavedPhotosAlbum, true}};
    for (const auto& c : before)
        EXPECT_EQ(UIImagePickerController::isSourceTypeAvailable(c.source), c.available) << c.source;
    Ref<UIImagePickerController> picker = show();
    // Choosing a source that is not available throws, and the picker must keep the source it had.
    EXPECT_THROW(picker->setSourceType(UIImagePickerControllerSourceTypeCamera), NSException);
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);

    UIImagePickerController::setCameraFixtureImage(pictureOf(UIColor::greenColor().get()).get());
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
    render();
    // With the camera as source, the bar's right button hands over the fixture picture. Editing
    // was not switched on for this picker, hence "edited none".
    tap(centreOf(picker->navigationBar()->rightButtonView()));
    EXPECT_EQ(trace.calls, std::vector<std::string>{"picked 120x80 edited none"});

    // The saved photos have a folder of their own: the seven library pictures must not appear
    // here.
    picker->setSourceType(UIImagePickerControllerSourceTypeSavedPhotosAlbum);
    auto* saved = cast<ImagePickerGridController>(picker->topViewController());
    EXPECT_EQ(saved->numberOfPictures(), 0u) << "no saved photos yet";
    // An empty folder says so, and where pictures are to be put, instead of a blank screen.
    render();
    ASSERT_NE(saved->emptyLabel(), nullptr);
    EXPECT_EQ(saved->emptyLabel()->window(), window.get());
    const std::string said = saved->emptyLabel()->text()->UTF8String();
    // A match at position 0 means that the text begins with these words; the rest of it must
    // contain the folder's path.
    EXPECT_EQ(said.rfind("No Photos", 0), 0u) << said;
    EXPECT_NE(said.find(UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceTypeSavedPhotosAlbum)
                            ->UTF8String()),
              std::string::npos)
        << said;
    EXPECT_FALSE(CGRectIsEmpty(saved->emptyLabel()->frame()));
}

}  // namespace
