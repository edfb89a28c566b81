/*
 * Drives modal presentation and dismissal through real controllers in a window, and checks the
 * messages they hear, where their views lie and what is left afterwards. The observed controllers
 * write what they hear to one shared trace, which taken() hands over and empties, so each check
 * sees only what happened since the last. Animated cases move time on with advance() and look at
 * presentation layers for values on the way. Many tests loop over a table of cases on the same
 * controllers, so each case also relies on the dismissal before it having put everything back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKit/UIDimmingView.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UITextField.h"

namespace {

using Trace = std::vector<std::string>;

// Writes a rectangle as "x,y WxH", such as "114,202 540x620". The cast drops fractions, so
// differences of less than a point may not show.
std::string frameText(CGRect r) {
    auto n = [](CGFloat v) { return std::to_string(static_cast<int>(v)); };
    return n(r.origin.x) + "," + n(r.origin.y) + " " + n(r.size.width) + "x" + n(r.size.height);
}

// A view without a superview gives "none", so a failed check prints a readable value instead of
// reading through null.
std::string className(UIView* view) {
    return view ? view->objectClass()->name() : "none";
}

// `root` shows in the window with `sheet` as a child whose view lies inside root's; `other`
// shows in a region of the window of its own, as a popover's content would.
struct Presentations : ControllersInAWindow {
    // The base makes the window and the controllers, so it goes first. The final taken() throws
    // away what the setup itself caused, so each test starts with an empty trace.
    void SetUp() override {
        ControllersInAWindow::SetUp();
        // Containment in its full order: link the child, place its view, then tell it that it has
        // moved. Its view must lie inside root's for root to pass appearance messages on to it.
        root->addChildViewController(sheet.get());
        root->view()->addSubview(sheet->view());
        sheet->didMoveToParentViewController(root.get());
        other->view()->setFrame(CGRectMake(100, 120, 320, 480));
        window->addSubview(other->view());
        window->layoutIfNeeded();
        taken();
    }
    // One controller serves all the cases of a test, so links or views left over from one
    // presentation would make the next one raise.
    Ref<ObservedController> shown = make<ObservedController>("shown", &trace);
};

// Nothing is animated here, so each present or dismiss call sends its "will" and "did" messages
// before it returns, and the trace can be compared at once.
TEST_F(Presentations, EachStyleSitsWhereItShouldAndTellsOnlyTheControllersItCovers) {
    struct Case {
        UIModalPresentationStyle style;
        bool fromChild;  // else from the controller in its own region
        const char* container;
        const char* frame;  // of the presented view, in the window
        Trace presenting, dismissing;
    };
    // The window is 768x1024. A page sheet keeps the full width below the top 20 points, so it is
    // 1004 high; a form sheet of 540x620 is centred, at (768 - 540) / 2 = 114 and (1024 - 620) / 2
    // = 202. Current context takes the frame of the presenter's view.
    const Case cases[] = {
        // The covered root passes what it hears to its child, whose view lies in its own.
        {UIModalPresentationFullScreen, true, "UIWindow", "0,0 768x1024",
         {"shown willAppear", "root willDisappear", "sheet willDisappear", "shown didAppear", "root didDisappear",
          "sheet didDisappear"},
         {"shown willDisappear", "root willAppear", "sheet willAppear", "shown didDisappear", "root didAppear",
          "sheet didAppear"}},
        {UIModalPresentationPageSheet, true, "UISheetContainerView", "0,20 768x1004",
         {"shown willAppear", "shown didAppear"}, {"shown willDisappear", "shown didDisappear"}},
        {UIModalPresentationFormSheet, true, "UISheetContainerView", "114,202 540x620",
         {"shown willAppear", "shown didAppear"}, {"shown willDisappear", "shown didDisappear"}},
        {UIModalPresentationCurrentContext, false, "UIWindow", "100,120 320x480",
         {"shown willAppear", "other willDisappear", "shown didAppear", "other didDisappear"},
         {"shown willDisappear", "other willAppear", "shown didDisappear", "other didAppear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UIViewController* from = c.fromChild ? sheet.get() : other.get();
        // A presentation climbs to the outermost parent, so one asked of the child is made by
        // root, while the other controller has no parent and presents for itself.
        UIViewController* presenter = c.fromChild ? root.get() : other.get();
        shown->setModalPresentationStyle(c.style);
        from->presentModalViewController_animated(shown.get(), false);
        EXPECT_EQ(taken(), c.presenting);
        EXPECT_EQ(className(shown->view()->superview()), c.container);
        // Converting to a null view gives window coordinates, so a view inside a sheet's container
        // compares with one placed straight in the window.
        EXPECT_EQ(frameText(shown->view()->convertRect_toView(shown->view()->bounds(), nullptr)), c.frame);
        // A child presents through its outermost parent; both answer the presented controller.
        EXPECT_EQ(shown->presentingViewController(), presenter);
        EXPECT_EQ(from->presentedViewController(), shown.get());
        EXPECT_EQ(presenter->presentedViewController(), shown.get());
        // Two messages mean that only the presented controller was told, which marks a sheet.
        // Covering styles give four, or six when root passes them to its child.
        EXPECT_EQ(inWindow(presenter), c.presenting.size() == 2) << "only a sheet leaves its presenter shown";
        if (c.style == UIModalPresentationFormSheet || c.style == UIModalPresentationPageSheet) {
            // From the presented view, the first superview is the sheet's container and the second
            // is the dimming view.
            UIView* dimming = shown->view()->superview()->superview();
            EXPECT_EQ(className(dimming), "UIDimmingView");
            EXPECT_EQ(frameText(dimming->frame()), "0,0 768x1024");
            // The point lies outside both sheets: left of the form sheet, which starts at x 114,
            // and above the page sheet, which starts at y 20.
            EXPECT_EQ(window->hitTest_withEvent(CGPointMake(5, 10), nullptr), dimming) << "nothing behind is reached";
            EXPECT_GT(shown->view()->superview()->layer()->shadowOpacity(), 0);
        }

        // Asked of the controller that was asked to present; the child presents nothing itself, so
        // it passes this on to root.
        from->dismissModalViewControllerAnimated(false);
        EXPECT_EQ(taken(), c.dismissing);
        EXPECT_FALSE(inWindow(shown.get()));
        // The presented view must leave the sheet's container too, not just go out of the window
        // along with it.
        EXPECT_EQ(shown->view()->superview(), nullptr);
        EXPECT_EQ(shown->presentingViewController(), nullptr);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_TRUE(inWindow(presenter));
        // A covered view was taken out of the window, and the dismissal gives it its frame again
        // from the view that lay over it.
        EXPECT_EQ(frameText(presenter->view()->frame()), c.fromChild ? "0,0 768x1024" : "100,120 320x480");
    }
    // The two are root's view and the other controller's.
    EXPECT_EQ(window->subviews()->count(), 2u) << "no view left behind";
}

// In landscape the window is 1024x768, so the form sheet centres at (1024 - 540) / 2 = 242 and
// (768 - 620) / 2 = 74. The page sheet stays 768 wide, centred at x 128, and shrinks to 748 high.
TEST_F(Presentations, SheetsKeepTheirPlaceInBothOrientations) {
    const struct {
        UIModalPresentationStyle style;
        const char* portrait;
        const char* landscape;
    } cases[] = {
        {UIModalPresentationFormSheet, "114,202 540x620", "242,74 540x620"},
        {UIModalPresentationPageSheet, "0,20 768x1004", "128,20 768x748"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        shown->setModalPresentationStyle(c.style);
        root->presentModalViewController_animated(shown.get(), false);
        // Fetched anew for each case, since every sheet presentation makes a container of its own.
        UIView* container = shown->view()->superview();
        EXPECT_EQ(frameText(container->frame()), c.portrait);
        application->rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
        advance(0.5);
        EXPECT_EQ(frameText(container->frame()), c.landscape);
        EXPECT_EQ(frameText(shown->view()->frame()), frameText(container->bounds())) << "the sheet's view fills it";
        // Turned back before the dismissal, so that the next case starts in portrait again.
        application->rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
        advance(0.5);
        EXPECT_EQ(frameText(container->frame()), c.portrait);
        root->dismissModalViewControllerAnimated(false);
    }
}

// In portrait a raised top of 80 leaves 60 points above the sheet below the 20 of the status bar,
// and as many between it and the keyboard. In landscape the room is lower than the sheet's 620, so
// it stops at 20. A page sheet does not move.
TEST_F(Presentations, AFormSheetRisesWithTheKeyboardAndComesBackDown) {
    const struct {
        UIModalPresentationStyle style;
        UIInterfaceOrientation orientation;
        const char* resting;
        const char* raised;
    } cases[] = {
        // Centred in the room between the status bar and the keyboard...
        {UIModalPresentationFormSheet, UIInterfaceOrientationPortrait, "114,202 540x620", "114,80 540x620"},
        // ...or at its top when there is too little room.
        {UIModalPresentationFormSheet, UIInterfaceOrientationLandscapeLeft, "242,74 540x620", "242,20 540x620"},
        {UIModalPresentationPageSheet, UIInterfaceOrientationPortrait, "0,20 768x1004", "0,20 768x1004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " in orientation " + std::to_string(c.orientation));
        application->rotateToInterfaceOrientation(c.orientation);
        advance(0.5);
        shown->setModalPresentationStyle(c.style);
        root->presentModalViewController_animated(shown.get(), false);
        Ref<UITextField> field = make<UITextField>(CGRectMake(20, 20, 300, 31));
        shown->view()->addSubview(field.get());
        UIView* container = shown->view()->superview();
        EXPECT_EQ(frameText(container->frame()), c.resting);
        // Kept from before the keyboard comes, because the container's own frame changes as soon
        // as the move starts.
        const CGFloat restingY = container->frame().origin.y;

        ASSERT_TRUE(field->becomeFirstResponder());
        advance(UIKeyboard::AnimationDuration / 2);
        // The presentation layer gives the position on the way, while the container's frame
        // already holds the final one. Comparing the two tells a sliding sheet from one that
        // jumps.
        const CGFloat halfway = container->layer()->presentationLayer()->frame().origin.y;
        // Skips the page sheet, which has nowhere to move and so no position strictly between two
        // others.
        if (container->frame().origin.y != restingY) {
            EXPECT_LT(halfway, restingY) << "it moves with the keyboard";
            EXPECT_GT(halfway, container->frame().origin.y);
        }
        advance(0.5);
        EXPECT_EQ(frameText(container->frame()), c.raised);
        EXPECT_EQ(frameText(shown->view()->frame()), frameText(container->bounds()));

        field->resignFirstResponder();
        advance(0.5);
        EXPECT_EQ(frameText(container->frame()), c.resting);
        root->dismissModalViewControllerAnimated(false);
        // The messages are not what this test is about, so they are dropped.
        taken();
    }
    application->rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    advance(0.5);
}

TEST_F(Presentations, EachTransitionIsHalfwayAtHalfTimeBothWays) {
    struct Case {
        UIModalTransitionStyle transition;
        // What shows of the moving view (the presented view or a sheet's container), from 0
        // (not yet arrived) to 1 (in place).
        std::function<double(CALayer* shows, CGRect place)> arrived;
    };
    const Case cases[] = {
        {UIModalTransitionStyleCoverVertical,
         [](CALayer* shows, CGRect place) {
             // The view rises from y 1024 to its place. For the form sheet at y 202 the way is 822
             // points, so at y 613 the result is 411 / 822 = 0.5.
             return (1024 - shows->frame().origin.y) / (1024 - place.origin.y);
         }},
        {UIModalTransitionStyleCrossDissolve, [](CALayer* shows, CGRect) { return double(shows->opacity()); }},
        {UIModalTransitionStyleFlipHorizontal,
         [](CALayer* shows, CGRect place) { return shows->bounds().size.width / place.size.width; }},
    };
    for (const Case& c : cases)
        for (UIModalPresentationStyle style : {UIModalPresentationFullScreen, UIModalPresentationFormSheet}) {
            SCOPED_TRACE(std::to_string(c.transition) + " in style " + std::to_string(style));
            shown->setModalTransitionStyle(c.transition);
            shown->setModalPresentationStyle(style);
            root->presentModalViewController_animated(shown.get(), true);
            // A sheet moves as a whole, so its container is what the transition acts on; full
            // screen moves the presented view itself.
            UIView* moving = style == UIModalPresentationFormSheet ? shown->view()->superview() : shown->view();
            // Read once the presentation has begun, when the frame already holds its final value,
            // and kept because a dismissal that slides the view away changes that frame.
            const CGRect place = moving->frame();
            // The steps of 0.15 and then 0.2 only work while the transition lasts longer than the
            // first and no longer than 0.35 in all.
            advance(0.15);
            double part = c.arrived(moving->layer()->presentationLayer(), place);
            // Wide bounds ask only that the view is on its way, so the timing curve does not
            // matter.
            EXPECT_GT(part, 0.05);
            EXPECT_LT(part, 0.95);
            EXPECT_TRUE(application->isIgnoringInteractionEvents()) << "nothing is touched on the way";
            advance(0.2);
            EXPECT_FALSE(application->isIgnoringInteractionEvents());
            EXPECT_DOUBLE_EQ(c.arrived(moving->layer()->presentationLayer(), place), 1);
            // A sheet tells only the presented controller, twice. Full screen also tells root and,
            // through it, the child: three controllers with two messages each.
            EXPECT_EQ(taken().size(), style == UIModalPresentationFormSheet ? 2u : 6u);

            root->dismissModalViewControllerAnimated(true);
            advance(0.15);
            part = c.arrived(moving->layer()->presentationLayer(), place);
            EXPECT_GT(part, 0.05);
            EXPECT_LT(part, 0.95);
            EXPECT_TRUE(inWindow(shown.get())) << "still leaving";
            EXPECT_EQ(root->presentedViewController(), shown.get()) << "kept until the dismissal ends";
            advance(0.2);
            EXPECT_FALSE(inWindow(shown.get()));
            EXPECT_EQ(root->presentedViewController(), nullptr);
            // A full screen dissolve ends its dismissal with the presented view at alpha 0, and
            // finishing the dismissal sets it back to 1.
            EXPECT_EQ(shown->view()->alpha(), 1) << "ready to be shown again";
            taken();
        }
}

// However a presentation ends, its completion runs once, and before the dismissal's.
TEST_F(Presentations, ADismissalThatCutsAPresentationShortEndsItFirst) {
    for (UIModalTransitionStyle transition :
         {UIModalTransitionStyleCoverVertical, UIModalTransitionStyleFlipHorizontal, UIModalTransitionStyleCrossDissolve})
        for (bool dismissAnimated : {false, true}) {
            SCOPED_TRACE(std::to_string(transition) + (dismissAnimated ? " animated" : " at once"));
            // Kept apart from the trace, so the order of the two completions is checked separately
            // from the appearance messages.
            Trace ends;
            UIViewController::Completion presented = [&] { ends.push_back("presented"); };
            UIViewController::Completion dismissed = [&] { ends.push_back("dismissed"); };
            shown->setModalTransitionStyle(transition);
            root->presentViewController_animated_completion(shown.get(), true, &presented);
            // Short enough that the presentation is still running when the dismissal is asked for.
            advance(0.1);
            // Asked of the presented controller, which presents nothing itself and so hands it to
            // root, completion included.
            shown->dismissViewControllerAnimated_completion(dismissAnimated, &dismissed);
            // Long enough for whatever the cut presentation left running to end too; a completion
            // that ran a second time would then show up in the list.
            advance(1);
            EXPECT_EQ(ends, (Trace{"presented", "dismissed"}));
            // The presentation's messages keep the animated flag it began with, even when an
            // unanimated dismissal ends it; only the dismissal's own follow this choice.
            const std::string how = dismissAnimated ? " animated" : "";
            EXPECT_EQ(taken(), (Trace{"shown willAppear animated", "root willDisappear animated", "sheet willDisappear animated",
                                      "shown didAppear animated", "root didDisappear animated", "sheet didDisappear animated",
                                      "shown willDisappear" + how, "root willAppear" + how, "sheet willAppear" + how,
                                      "shown didDisappear" + how, "root didAppear" + how, "sheet didAppear" + how}));
            EXPECT_TRUE(inWindow(root.get()));
            EXPECT_FALSE(inWindow(shown.get()));
        }
}

// Never two modal controllers, nor a view in two places: each refusal leaves everything as it was.
TEST_F(Presentations, PresentingWhatIsShownOrFromWhatPresentsRaises) {
    // Sets up one controller for each reason to refuse: this one is already presented, the next
    // has a parent, and root is busy presenting. The shown controller presents nothing, so cases
    // that start from it get as far as the checks on their argument.
    auto presentedElsewhere = make<ObservedController>("elsewhere", &trace);
    other->presentModalViewController_animated(presentedElsewhere.get(), false);
    auto withParent = make<ObservedController>("child", &trace);
    other->addChildViewController(withParent.get());
    root->presentModalViewController_animated(shown.get(), false);
    taken();
    const size_t viewsInWindow = window->subviews()->count();

    // The order of the checks decides the exception. A null controller is refused before the
    // presenter is looked at, so the first case gives an invalid argument although its presenter
    // is busy; a busy presenter comes next, as an inconsistency.
    const struct {
        const char* what;
        std::function<void()> present;
        NSString* exception;
    } cases[] = {
        {"no controller", [&] { other->presentModalViewController_animated(nullptr, false); }, NSInvalidArgumentException},
        {"from a presenter", [&] { root->presentModalViewController_animated(make<UIViewController>().get(), false); },
         NSInternalInconsistencyException},
        {"from its child", [&] { sheet->presentModalViewController_animated(make<UIViewController>().get(), true); },
         NSInternalInconsistencyException},
        {"a presented one", [&] { shown->presentModalViewController_animated(presentedElsewhere.get(), false); },
         NSInvalidArgumentException},
        {"one with a parent", [&] { shown->presentModalViewController_animated(withParent.get(), false); },
         NSInvalidArgumentException},
        {"the window's root", [&] { shown->presentModalViewController_animated(root.get(), false); },
         NSInvalidArgumentException},
        {"itself", [&] { shown->presentModalViewController_animated(shown.get(), false); }, NSInvalidArgumentException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.present();
            // Without this a case that raised nothing would pass unnoticed. It records the failure
            // and lets the remaining cases run.
            ADD_FAILURE() << "no exception";
        } catch (const NSException& e) {
            EXPECT_TRUE(e.name()->isEqualToString(c.exception)) << e.name()->UTF8String();
        }
        // The checks come before any link, view or message, so a refused call must leave the trace
        // empty and the earlier presentations as they were.
        EXPECT_TRUE(taken().empty());
        EXPECT_EQ(window->subviews()->count(), viewsInWindow);
        EXPECT_EQ(root->presentedViewController(), shown.get());
        EXPECT_EQ(shown->presentedViewController(), nullptr);
    }
}

}  // namespace
