/*
 * Drives the open-in menu of a document through a running application: the fixture writes two
 * small files into a temporary folder, registers commands as the applications that can open them,
 * and touches the window by script. A delegate writes down the calls it gets, so a test compares
 * their order as one list of strings. The registered applications belong to the controller class,
 * not to one controller, so tests that need them install them and the fixture's destructor empties
 * the list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "platform/UIKitHost/TestSupport/ButtonSearch.h"

namespace {

// Entries about sending carry the application's name, so a file sent to the wrong application
// shows in the trace as well as a wrong order.
class TracingInteractionDelegate : public UIDocumentInteractionControllerDelegate {
public:
    std::vector<std::string> trace;
    void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController*) override {
        trace.push_back("will present");
    }
    void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController*) override {
        trace.push_back("did dismiss");
    }
    void documentInteractionController_willBeginSendingToApplication(UIDocumentInteractionController*, NSString* app) override {
        trace.push_back(std::string("will send to ") + app->UTF8String());
    }
    void documentInteractionController_didEndSendingToApplication(UIDocumentInteractionController*, NSString* app) override {
        trace.push_back(std::string("did send to ") + app->UTF8String());
    }
};

struct DocumentInteraction : vorn_test::ApplicationFixture {
    DocumentInteraction() {
        // The text is short and exact because a test later compares the copy made by the viewer
        // with it.
        std::ofstream(folder.path("Plan.pdf")) << "%PDF-1.4 plan";
        std::ofstream(folder.path("notes.txt")) << "notes";
    }
    // Without this the applications would outlast the test, and the test that expects no menu for
    // Plan.pdf would depend on which test ran before it.
    ~DocumentInteraction() override { UIDocumentInteractionController::setOpenInApplications({}); }
    // A viewer of PDF files that copies what it is given into the folder.
    void installViewer() {
        // The shell takes the argument after its -c script as $0, so the command works when the
        // file's path is appended to it. Plan.pdf matches both entries; notes.txt matches Reader,
        // since its type public.plain-text conforms to public.text.
        UIDocumentInteractionController::setOpenInApplications(
            {{"Viewer", {"public.pdf"}, {"/bin/sh", "-c", "cp \"$0\" '" + folder.path("received") + "'"}},
             {"Reader", {"public.text", "public.pdf"}, {"/bin/true"}}});
    }
    void tap(CGPoint point) {
        const std::string at = std::to_string(point.x) + " " + std::to_string(point.y);
        // The half second after the touch gives what the tap started time to run before the caller
        // checks.
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 0.5\n");
    }
    void tapButton(const char* title) {
        render();
        UIButton* button = vorn_test::buttonTitled(window.get(), title);
        // A failed ASSERT returns from this method alone, so the calling test still goes on to its
        // next line.
        ASSERT_TRUE(button) << title;
        // Converting to a null view gives window coordinates, in which the scripted touch is
        // placed.
        const CGRect frame = button->convertRect_toView(button->bounds(), nullptr);
        tap(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    }

    vorn_test::TemporaryFolder folder{"vornix-open-in"};
    TracingInteractionDelegate delegate;
};

// A null object becomes "-", so a missing type can stand in a table of expected strings like any
// other.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

TEST_F(DocumentInteraction, TakesTypeAndNameFromTheURLAndDrawsIconsOfTheSystemSizes) {
    // The test creates none of these files: type and name come from the URL. Plan.PDF shows that
    // the extension's case does not matter, and README, having no extension, has no type.
    const struct {
        const char* path;
        const char* uti;
    } cases[] = {{"/files/Plan.PDF", "public.pdf"}, {"/files/notes.txt", "public.plain-text"}, {"/files/README", "-"}};
    for (const auto& c : cases) {
        auto controller = UIDocumentInteractionController::interactionControllerWithURL(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(c.path)).get());
        EXPECT_EQ(text(controller->UTI()), c.uti) << c.path;
        EXPECT_EQ(text(controller->name()), text(lastPathComponent(NSString::stringWithUTF8String(c.path)).get())) << c.path;
        Ref<NSArray> icons = controller->icons();
        ASSERT_EQ(icons->count(), 2u);
        EXPECT_EQ(cast<UIImage>(icons->objectAtIndex(0))->size().width, UIDocumentInteractionController::SmallIconSize);
        EXPECT_EQ(cast<UIImage>(icons->objectAtIndex(1))->size().width, UIDocumentInteractionController::LargeIconSize);
    }
    // An extension nobody declares still gets a type that keeps it.
    auto odd = UIDocumentInteractionController::interactionControllerWithURL(NSURL::fileURLWithPath(NS("/files/a.vornixodd")).get());
    // The type is turned back into its extension, so the test does not depend on how the made-up
    // type itself is spelled.
    EXPECT_EQ(text(UTTypeCopyPreferredTagWithClass(odd->UTI(), kUTTagClassFilenameExtension)), "vornixodd");
}

TEST_F(DocumentInteraction, WithoutAnApplicationForTheTypeTheMenuIsNotShown) {
    auto controller = UIDocumentInteractionController::interactionControllerWithURL(folder.url("Plan.pdf").get());
    controller->delegate = &delegate;
    // No application is installed yet, so the call returns false, and the trace checked at the end
    // shows the delegate was not told of a menu either.
    EXPECT_FALSE(controller->presentOpenInMenuFromRect_inView_animated(CGRectMake(10, 10, 16, 16), window.get(), true));
    installViewer();
    auto notes = UIDocumentInteractionController::interactionControllerWithURL(folder.url("notes.txt").get());
    // This controller has no delegate, so showing and dismissing its menu adds nothing to the
    // trace that must stay empty.
    EXPECT_TRUE(notes->presentOpenInMenuFromRect_inView_animated(CGRectMake(10, 10, 16, 16), window.get(), true));
    notes->dismissMenuAnimated(false);
    // A file that is not local is offered to nobody.
    auto remote = UIDocumentInteractionController::interactionControllerWithURL(NSURL::URLWithString(NS("http://example.com/Plan.pdf")).get());
    EXPECT_FALSE(remote->presentOpenInMenuFromRect_inView_animated(CGRectMake(10, 10, 16, 16), window.get(), true));
    EXPECT_TRUE(delegate.trace.empty());
}

TEST_F(DocumentInteraction, ChoosingAnApplicationRunsItsCommandOnTheFile) {
    installViewer();
    auto controller = UIDocumentInteractionController::interactionControllerWithURL(folder.url("Plan.pdf").get());
    controller->delegate = &delegate;
    ASSERT_TRUE(controller->presentOpenInMenuFromRect_inView_animated(CGRectMake(300, 200, 16, 16), window.get(), true));
    run("advance 0.5\n");
    expectGolden("open-in-menu");
    tapButton("Viewer");
    // The viewer's copy must be finished before the trace and the received file are read.
    UIDocumentInteractionController::waitForSentFiles();
    // The dismissal is reported last, after the file was sent, and not at the moment the button is
    // tapped.
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"will present", "will send to Viewer", "did send to Viewer", "did dismiss"}));
    EXPECT_FALSE(controller->isShowingMenu());
    std::ifstream received(folder.path("received"));
    std::stringstream contents;
    contents << received.rdbuf();
    EXPECT_EQ(contents.str(), "%PDF-1.4 plan");
}

TEST_F(DocumentInteraction, ATapOutsideTheMenuClosesItAsADismissal) {
    installViewer();
    auto controller = UIDocumentInteractionController::interactionControllerWithURL(folder.url("Plan.pdf").get());
    controller->delegate = &delegate;
    ASSERT_TRUE(controller->presentOpenInMenuFromRect_inView_animated(CGRectMake(300, 200, 16, 16), window.get(), true));
    // A point far from the menu, which was presented from a small rectangle at 300, 200.
    tap(CGPointMake(700, 900));
    EXPECT_FALSE(controller->isShowingMenu());
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"will present", "did dismiss"}));
    // The second tap and the explicit dismissal both meet a menu that is already closed; neither
    // may tell the delegate again, so the trace keeps its two entries.
    tap(CGPointMake(700, 900));
    controller->dismissMenuAnimated(false);
    EXPECT_EQ(delegate.trace.size(), 2u) << "told once";
    EXPECT_EQ(vorn_test::buttonTitled(window.get(), "Viewer"), nullptr);
}

// Lays out the icons of both files in one picture, a row for each file. No application is
// installed, as the icons do not need one.
TEST_F(DocumentInteraction, IconsShowTheExtension) {
    auto pdf = UIDocumentInteractionController::interactionControllerWithURL(folder.url("Plan.pdf").get());
    auto notes = UIDocumentInteractionController::interactionControllerWithURL(folder.url("notes.txt").get());
    CGFloat y = 20;
    for (UIDocumentInteractionController* controller : {pdf.get(), notes.get()}) {
        Ref<NSArray> icons = controller->icons();
        CGFloat x = 20;
        for (const id& icon : *icons) {
            auto* image = cast<UIImage>(icon.get());
            auto view = make<UIImageView>(CGRectMake(x, y, image->size().width, image->size().height));
            view->setImage(image);
            window->addSubview(view.get());
            // Moves on by the icon's own width plus a gap of 10; the rows are a large icon's
            // height plus 20 apart, so they do not overlap.
            x += image->size().width + 10;
        }
        y += UIDocumentInteractionController::LargeIconSize + 20;
    }
    expectGolden("document-icons");
}

}  // namespace
