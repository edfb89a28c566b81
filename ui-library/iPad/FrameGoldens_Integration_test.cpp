// Pictures of the frame's backdrops, the undo indicator and the zoom, compared with the goldens in
// ui-library/goldens by our own measure and, independently, by pngcheck and Python's imaging
// library.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "ui-library/iPad/YJIUndoIndicator.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

namespace vorn_test {
namespace {

// Prints the share of pixels whose channels differ by more than 16 between two PNG files.
const char* const MismatchScript = R"PY(
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert('RGBA')
b = Image.open(sys.argv[2]).convert('RGBA')
if a.size != b.size:
    print('2 sizes differ', a.size, b.size)
else:
    diff = ImageChops.difference(a, b)
    bad = sum(1 for p in diff.getdata() if max(p) > 16)
    print('%.4f' % (bad / (a.size[0] * a.size[1])))
)PY";

// Members are built in declaration order before the constructor body runs: the temporary folder,
// then the script's path in it, then the script itself.
class FrameGoldens_Integration : public FrameFixture {
protected:
    // The name picks three files: for zoom-start the golden is zoom-start.png in
    // ui-library/goldens, while our picture and zoom-start-diff.png go to the temporary folder. A
    // failed first comparison does not stop the others, so one run shows what each measure says.
    void expectFrameGolden(CGImageRef picture, const std::string& name) {
        const std::string golden = std::string(VORNIX_SOURCE_DIR) + "/ui-library/goldens/" + name + ".png";
        const std::string ours = pictures.path(name + ".png");
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(picture, golden, pictures.path(name + "-diff.png"));
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
        Ref<UIImage> image = make<UIImage>(Ref<CGImage>(picture), 1);
        // The outside tools read the picture from disk, so the rest is pointless if the write
        // fails. The assertion leaves only this helper; the calling test goes on to its next
        // picture.
        ASSERT_TRUE(UIImagePNGRepresentation(image.get())
                        ->writeToFile_options_error(NSString::stringWithUTF8String(ours).get(), 0, nullptr));
        // With -q pngcheck prints only errors, so empty output means that both files passed.
        EXPECT_EQ(commandOutput("pngcheck -q " + ours + " " + golden), "") << name;
        // The imaging library is the system Python's.
        const std::string share = commandOutput("/usr/bin/python3 " + script + " " + ours + " " + golden);
        // On a 1024 by 748 backdrop the limit lets about 1,500 of 765,952 pixels differ. For
        // unequal sizes the script's line starts with 2, which stod reads as 2 and the limit
        // rejects. Output that does not start with a number makes stod throw.
        EXPECT_LE(std::stod(share), 0.002) << name << ": " << share;
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python reads it.
    FrameGoldens_Integration() { std::ofstream(script) << MismatchScript; }

    TemporaryFolder pictures{"frame-goldens"};
    const std::string script = pictures.path("mismatch.py");
};

TEST_F(FrameGoldens_Integration, TheFourBackdrops) {
    struct Case {
        const char* name;
        CGSize size;
        bool editing;
    };
    for (const Case& c : {Case{"backdrop-horizontal", {1024, 748}, false},
                          Case{"backdrop-horizontal-editing", {1024, 748}, true},
                          Case{"backdrop-vertical", {768, 1004}, false},
                          Case{"backdrop-vertical-editing", {768, 1004}, true}}) {
        Ref<YJIDocumentPickerBackgroundView> backdrop =
            make<YJIDocumentPickerBackgroundView>(CGRectMake(0, 0, c.size.width, c.size.height));
        backdrop->setEditing(c.editing);
        // The picture must show the settled state, and an animation still on the layer could be
        // caught part way. After that displayIfNeeded draws a layer marked for display at once,
        // without waiting for the run loop.
        backdrop->layer()->removeAllAnimations();
        backdrop->layer()->displayIfNeeded();
        expectFrameGolden(snapshotImage(backdrop.get())->CGImage(), c.name);
    }
}

TEST_F(FrameGoldens_Integration, TheUndoIndicatorStates) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 80, 80));
    parent->setBackgroundColor(UIColor::whiteColor().get());
    Ref<YJIUndoIndicator> indicator = make<YJIUndoIndicator>(parent.get());
    struct Case {
        const char* name;
        NSUInteger level;
        bool unsaved;
    };
    // One indicator passes through these states in order, so the second and third pictures also
    // show whether the marks of the state before are gone.
    for (const Case& c : {Case{"undo-indicator-level2-unsaved", 2, true}, Case{"undo-indicator-level1", 1, false},
                          Case{"undo-indicator-unsaved", 0, true}}) {
        indicator->setGroupingLevel(c.level);
        indicator->setHasUnsavedChanges(c.unsaved);
        expectFrameGolden(snapshotImage(parent.get())->CGImage(), c.name);
    }
}

// From a tile of the library to a full screen: the zoom at its start, half way and at the end.
TEST_F(FrameGoldens_Integration, TheZoomFromATile) {
    auto screenOf = [](UIColor* colour) {
        Ref<UIViewController> controller = make<UIViewController>();
        Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 100, 100));
        view->setBackgroundColor(colour);
        Ref<UIView> stripe = make<UIView>(CGRectMake(20, 20, 60, 10));
        stripe->setBackgroundColor(UIColor::whiteColor().get());
        view->addSubview(stripe.get());
        controller->setView(view.get());
        return controller;
    };
    YJIMainViewController* main = mainViewController();
    Ref<UIViewController> library = screenOf(UIColor::colorWithRed_green_blue_alpha(0.2, 0.3, 0.6, 1).get());
    main->setInnerViewController(library.get());
    render();
    Ref<UIView> tile = make<UIView>(CGRectMake(100, 200, 180, 240));
    tile->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.9, 0.6, 0.2, 1).get());
    library->view()->addSubview(tile.get());
    render();

    // The document has the tile's colour, so the white stripe, which the tile lacks, is what tells
    // the two apart in the pictures.
    Ref<UIViewController> document = screenOf(UIColor::colorWithRed_green_blue_alpha(0.9, 0.6, 0.2, 1).get());
    main->setInnerViewController_animated_fromView_toView(document.get(), true, tile.get(), nullptr);
    expectFrameGolden(render().get(), "zoom-start");
    // The steps add up: the middle is taken 0.15 after the start and the end 0.45 after it.
    host.advance(0.15);
    expectFrameGolden(host.renderWindow().get(), "zoom-middle");
    host.advance(0.3);
    expectFrameGolden(render().get(), "zoom-end");
}

}  // namespace
}  // namespace vorn_test
