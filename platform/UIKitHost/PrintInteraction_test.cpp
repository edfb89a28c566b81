/*
 * Presents the print panel in a scripted application, taps its buttons or dismisses it, and checks
 * how the presentation ended and which PDF files were left. The fixture points the application's
 * home at a temporary folder, so a test sees just the files it printed itself. Endings reach the
 * tests through the completion handler, which adds one entry to a list per call. The print
 * controller is shared by the whole process, so the fixture's destructor takes back what a test
 * set on it. The last test runs command line tools over the files to see what another program
 * reads in them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIPrintInteractionController.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/ButtonSearch.h"

namespace {

// Writes a different text on each page so that a reader can tell them apart. The index counts from
// 0, so index 0 gives "Page 1 of 3".
class NumberedPages : public UIPrintPageRenderer {
public:
    NSInteger numberOfPages() override { return 3; }
    void drawPageAtIndex_inRect(NSInteger index, CGRect rect) override {
        Ref<NSString> text = NSString::stringWithFormat(NS("Page %d of 3"), int(index + 1));
        drawInRect_withFont(text.get(), rect, UIFont::systemFontOfSize(24).get());
    }
};

// What one call of the completion handler reported; failed means that it came with an error. A
// cancelled job has both false.
struct Ending {
    bool completed;
    bool failed;
};

struct PrintInteraction : vorn_test::ApplicationFixture {
    // The members are built before this body runs, so the folder exists when its path goes into
    // the environment.
    PrintInteraction() { environment.set("VORNIX_HOME", container.root().c_str()); }
    // A test that stopped at a failed assertion may leave the panel up. It is dismissed first,
    // while `endings` still exists, because the completion handler writes into it through `this`.
    ~PrintInteraction() override {
        controller->dismissAnimated(false);
        controller->setPrintPageRenderer(nullptr);
        controller->setPrintingItem(nullptr);
        controller->setPrintingItems(nullptr);
        controller->setPrintInfo(nullptr);
        // Availability is a static setting, so a test that turned it off would otherwise spoil the
        // ones after it.
        UIPrintInteractionController::setPrintingAvailable(true);
    }
    // Hands on the controller's answer: false means that no panel was shown. The handler captures
    // the fixture, so endings line up in the order the presentations finished.
    bool present() {
        return controller->presentFromRect_inView_animated_completionHandler(
            CGRectMake(300, 200, 16, 16), window.get(), true,
            [this](UIPrintInteractionController*, bool completed, NSError* error) { endings.push_back({completed, error != nullptr}); });
    }
    // The panel's buttons: Print, then Cancel.
    void tapButton(size_t index) {
        // Gives the host a turn before the panel's buttons are looked for.
        host.advance(0);
        UIButton* button = vorn_test::buttonTitled(window.get(), index == 0 ? "Print" : "Cancel");
        // A fatal assertion leaves this helper alone; the calling test goes on to its own checks.
        ASSERT_TRUE(button);
        // Converting to no view gives window coordinates, which are what the scripted touch takes.
        const CGRect frame = button->convertRect_toView(button->bounds(), nullptr);
        tapAt(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    // Touches down and up at the same point, then lets half a second pass so that an animated
    // dismissal can end before the caller looks.
    void tapAt(CGFloat x, CGFloat y) {
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 0.5\n");
    }
    // The folder may not exist before the first job, and a directory iterator would throw on it,
    // so that case gives an empty list. Directories are listed in no fixed order, hence the sort.
    std::vector<std::string> printed() {
        std::vector<std::string> names;
        const std::string folder = UIPrintInteractionController::outputFolderPath()->UTF8String();
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string printedPath(const std::string& name) {
        return std::string(UIPrintInteractionController::outputFolderPath()->UTF8String()) + "/" + name;
    }

    // Declared before the environment, so the folder is still there when the environment object is
    // destroyed.
    vorn_test::TemporaryFolder container{"vornix-print"};
    vorn_test::ScopedEnvironment environment;
    UIPrintInteractionController* controller = UIPrintInteractionController::sharedPrintController();
    std::vector<Ending> endings;
};

// The two refused calls add no ending. The four that showed the panel end by Cancel, by dismissal
// from code, by a tap outside and by Print, and just the last one counts as completed.
TEST_F(PrintInteraction, ThePanelPrintsCancelsOrIsDismissed) {
    EXPECT_FALSE(present()) << "nothing to print";
    controller->setPrintPageRenderer(make<NumberedPages>().get());
    UIPrintInteractionController::setPrintingAvailable(false);
    EXPECT_FALSE(present()) << "no printer";
    UIPrintInteractionController::setPrintingAvailable(true);

    ASSERT_TRUE(present());
    tapButton(1);
    ASSERT_TRUE(present());
    controller->dismissAnimated(false);
    ASSERT_TRUE(present());
    // Far from the panel, which is shown from a small rectangle at (300, 200).
    tapAt(700, 900);
    EXPECT_FALSE(controller->isPresented()) << "a tap outside ends it";
    EXPECT_TRUE(printed().empty());

    Ref<UIPrintInfo> info = UIPrintInfo::printInfo();
    // A slash cannot stand in a file name; the file is expected with a hyphen in its place.
    info->setJobName(NS("Weekly/Review"));
    controller->setPrintInfo(info.get());
    ASSERT_TRUE(present());
    tapButton(0);
    EXPECT_FALSE(controller->isPresented());
    ASSERT_EQ(endings.size(), 4u);
    EXPECT_FALSE(endings[0].completed);
    EXPECT_FALSE(endings[1].completed);
    EXPECT_FALSE(endings[2].completed);
    EXPECT_TRUE(endings[3].completed);
    EXPECT_EQ(printed(), std::vector<std::string>{"Weekly-Review.pdf"});
}

TEST_F(PrintInteraction, ThePanelPointsAtTheItemItIsShownFrom) {
    controller->setPrintPageRenderer(make<NumberedPages>().get());
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 980, 768, 44));
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Share"), UIBarButtonItemStyleBordered, nullptr, "share:");
    toolbar->setItems(NSArray::arrayWithObjects({id(item)}).get());
    window->addSubview(toolbar.get());
    // Lets the toolbar lay out its item first, so that the panel has a view on screen to point at.
    host.advance(0);
    auto ended = [this](UIPrintInteractionController*, bool completed, NSError* error) {
        endings.push_back({completed, error != nullptr});
    };
    ASSERT_TRUE(controller->presentFromBarButtonItem_animated_completionHandler(item.get(), false, ended));
    host.advance(0);
    UIButton* cancel = vorn_test::buttonTitled(window.get(), "Cancel");
    ASSERT_TRUE(cancel);
    // The toolbar's top edge is at 980, so the lowest point of Cancel must lie above that for the
    // panel not to cover the item it points at.
    EXPECT_LT(CGRectGetMaxY(cancel->convertRect_toView(cancel->bounds(), nullptr)), 980) << "above the toolbar";
    controller->dismissAnimated(false);

    // An item that no bar shows: the panel shows in the middle of the window.
    Ref<UIBarButtonItem> loose =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Loose"), UIBarButtonItemStyleBordered, nullptr, "share:");
    ASSERT_TRUE(controller->presentFromBarButtonItem_animated_completionHandler(loose.get(), false, ended));
    EXPECT_TRUE(controller->isPresented());
    controller->dismissAnimated(false);
    // One ending for each of the two presentations; an item without a bar is no reason to refuse.
    EXPECT_EQ(endings.size(), 2u);
}

TEST_F(PrintInteraction, AJobThatCannotBeWrittenFails) {
    // The stream is a temporary, so it is closed and the file is on disk by the end of this
    // statement. A plain file of that name keeps the folder from being made.
    std::ofstream(container.path("Printed")) << "a file where the folder should be";
    controller->setPrintPageRenderer(make<NumberedPages>().get());
    ASSERT_TRUE(present());
    // A failed job returns null and still calls the handler once, this time with an error.
    EXPECT_FALSE(controller->printJob());
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_FALSE(endings[0].completed);
    EXPECT_TRUE(endings[0].failed);
}

using PrintInteraction_Integration = PrintInteraction;

// The alias gives the same fixture a second suite name, so tests that need outside programs can be
// picked or left out by a filter. This one needs pdfinfo, pdftotext and cmp.
TEST_F(PrintInteraction_Integration, PopplerReadsThePrintedPages) {
    controller->setPrintPageRenderer(make<NumberedPages>().get());
    ASSERT_TRUE(present());
    // Prints without a tap on the panel and returns the path of the file it wrote.
    Ref<NSString> pages = controller->printJob();
    ASSERT_TRUE(pages);
    // The path is quoted for the shell because the default job name has a space in it.
    const std::string info = vorn_test::commandOutput("pdfinfo '" + std::string(pages->UTF8String()) + "'");
    EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
    // Letter paper at 72 points to the inch: 8.5 by 11 inches make 612 by 792.
    EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    // The closing "-" sends the text to standard output instead of a file beside the PDF.
    const std::string text = vorn_test::commandOutput("pdftotext -layout '" + std::string(pages->UTF8String()) + "' -");
    for (const char* page : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
        EXPECT_NE(text.find(page), std::string::npos) << text;

    // Items: an image on a page of its own, and the PDF just printed passed on as it is.
    controller->setPrintPageRenderer(nullptr);
    // Opaque and at scale 1, so the image is exactly 1200 by 300 pixels, wider than the page.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1200, 300), true, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0.8, 0.2, 0.2, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 1200, 300));
    Ref<UIImage> wide = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    controller->setPrintingItems(NSArray::arrayWithObjects({id(wide), id(NSURL::fileURLWithPath(pages.get()))}).get());
    ASSERT_TRUE(present());
    Ref<NSString> items = controller->printJob();
    ASSERT_TRUE(items);
    // The returned path is that of the image's file, which has one page; the PDF that was passed
    // on would show three.
    EXPECT_NE(vorn_test::commandOutput("pdfinfo '" + std::string(items->UTF8String()) + "'").find("Pages:           1\n"),
              std::string::npos);
    // Without a job name the files are called "Print Job", and a name already taken gets a number
    // from 2 on. The plain name sorts last because a space comes before a full stop.
    EXPECT_EQ(printed(), (std::vector<std::string>{"Print Job 2.pdf", "Print Job 3.pdf", "Print Job.pdf"}));
    // cmp prints nothing when the files match, so "same" alone means that the bytes are identical.
    EXPECT_EQ(vorn_test::commandOutput("cmp '" + printedPath("Print Job 3.pdf") + "' '" + printedPath("Print Job.pdf") + "' && echo same"),
              "same\n");
}

}  // namespace
