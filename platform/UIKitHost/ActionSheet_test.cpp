// Action sheets in a view and in popovers: their buttons by index, the delegate's order for taps
// on buttons, outside and in code, and sheets outliving their callers and delegates.
#include <gtest/gtest.h>

#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

using vorn_test::Trace;

// Shows action sheets in a view, above a toolbar and in popovers, taps them through the window and
// compares what the delegate heard with an expected trace. The delegate appends a string for each
// call to the fixture's trace, and taken() hands the trace over and empties it, so a comparison
// covers what happened since the one before. Buttons are found by their tag, which is their index
// in the sheet. Sheets are dropped by their callers on purpose, to show that a visible sheet keeps
// itself alive.
class RecordingSheetDelegate : public UIActionSheetDelegate {
public:
    explicit RecordingSheetDelegate(Trace* trace) : _trace(trace) {}
    void actionSheet_clickedButtonAtIndex(UIActionSheet*, NSInteger index) override {
        _trace->push_back("clicked " + std::to_string(index));
    }
    // By default the call goes on to the base class, whose answer shows in the trace as a click on
    // the cancel button; with answersCancel set, "cancel" is recorded in its place.
    void actionSheetCancel(UIActionSheet* sheet) override {
        if (answersCancel)
            _trace->push_back("cancel");
        else
            UIActionSheetDelegate::actionSheetCancel(sheet);
    }
    void actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger index) override {
        _trace->push_back("willDismiss " + std::to_string(index));
    }
    void actionSheet_didDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) override {
        // The suffix makes a trace comparison fail if the sheet still counts as visible when it
        // says it was dismissed.
        _trace->push_back("didDismiss " + std::to_string(index) + (sheet->isVisible() ? " while visible" : ""));
    }

    bool answersCancel = false;

private:
    Trace* _trace;
};

struct Sheets : vorn_test::PopoverFixture {
    // The body runs after the member initializers, so the toolbar and the item declared further
    // down already exist here.
    Sheets() {
        toolbar->setItems(NSArray::arrayWithObjects({item}).get());
        window->addSubview(toolbar.get());
        render();
    }
    Ref<UIActionSheet> sheet(UIActionSheetDelegate* delegate) {
        return make<UIActionSheet>(NS("Delete the project?"), delegate, NS("Cancel"), NS("Delete"),
                                   NSArray::arrayWithObjects({NS("Archive")}).get());
    }
    // Finds the button whose tag is the index, passing over subviews of other classes. Answers
    // null when there is none, which callers here do not expect.
    UIButton* button(UIActionSheet* shown, NSInteger index) {
        run("advance 0\n");
        Ref<NSArray> subviews = shown->subviews();
        for (NSObject* object : *subviews)
            if (auto* b = cast<UIButton>(object); b && b->tag() == index)
                return b;
        return nullptr;
    }
    RecordingSheetDelegate delegate{&trace};
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Actions"), UIBarButtonItemStyleBordered, nullptr, "");
};

TEST_F(Sheets, TheDestructiveButtonComesFirstAndTheCancelButtonLast) {
    auto s = sheet(&delegate);
    // Delete is 0, Archive 1 and Cancel 2, whatever order the constructor takes them in; 3 is past
    // the end and throws.
    EXPECT_EQ(s->destructiveButtonIndex(), 0);
    EXPECT_EQ(s->firstOtherButtonIndex(), 1);
    EXPECT_EQ(s->cancelButtonIndex(), 2);
    EXPECT_TRUE(s->buttonTitleAtIndex(2)->isEqualToString(NS("Cancel")));
    EXPECT_THROW(s->buttonTitleAtIndex(3), NSException);
}

TEST_F(Sheets, TapsTellClickedThenWillDismissThenDidDismissWhereverTheSheetShows) {
    enum Where { InView, FromRect, FromItem, FromToolbar };
    const struct {
        const char* what;
        Where where;
        // A button's index, or -1 for a tap outside.
        NSInteger tapped;
        Trace expected;
    } cases[] = {
        {"in a view, the destructive button", InView, 0, {"clicked 0", "willDismiss 0", "didDismiss 0"}},
        {"in a view, cancel", InView, 2, {"clicked 2", "willDismiss 2", "didDismiss 2"}},
        {"in a view, outside does nothing", InView, -1, {}},
        {"above a toolbar, the other button", FromToolbar, 1, {"clicked 1", "willDismiss 1", "didDismiss 1"}},
        {"from a rectangle, the other button", FromRect, 1, {"clicked 1", "willDismiss 1", "didDismiss 1"}},
        {"from a rectangle, outside cancels", FromRect, -1, {"clicked 2", "willDismiss 2", "didDismiss 2"}},
        {"from an item, outside cancels", FromItem, -1, {"clicked 2", "willDismiss 2", "didDismiss 2"}},
    };
    // The bar begins at 980, the limit the sheet's lower edge is checked against below.
    auto bottomBar = make<UIToolbar>(CGRectMake(0, 980, 768, 44));
    window->addSubview(bottomBar.get());
    for (const auto& c : cases) {
        Ref<UIActionSheet> shown = sheet(&delegate);
        switch (c.where) {
        case InView: shown->showInView(window.get()); break;
        case FromToolbar: shown->showFromToolbar(bottomBar.get()); break;
        case FromRect: shown->showFromRect_inView_animated(CGRectMake(300, 300, 40, 40), window.get(), true); break;
        case FromItem: shown->showFromBarButtonItem_animated(item.get(), true); break;
        }
        UIActionSheet* kept = shown.get();
        // Drops the caller's reference while the sheet shows. The plain pointer stays good only
        // because the sheet is held elsewhere; the reference is taken again below so that it
        // outlasts the dismissal.
        shown = nullptr;
        ASSERT_TRUE(kept->isVisible()) << c.what;
        shown = kept;
        const bool inPopover = c.where == FromRect || c.where == FromItem;
        // In a popover the cancel button is hidden but still there, so index 2 keeps its meaning
        // for an outside tap.
        EXPECT_EQ(button(kept, 2)->isHidden(), inPopover) << "the cancel button: " << c.what;
        if (c.where == FromToolbar)
            EXPECT_LT(CGRectGetMaxY(kept->frame()), 980) << c.what;
        if (c.tapped >= 0) {
            const CGPoint at = centreInWindow(button(kept, c.tapped));
            tap(at.x, at.y);
        } else {
            tap(700, 700);
        }
        EXPECT_EQ(taken(), c.expected) << c.what;
        // The outside tap left this sheet up, so it is dismissed in code, which tells of no click.
        if (c.tapped < 0 && !inPopover) {
            EXPECT_TRUE(kept->isVisible()) << c.what;
            kept->dismissWithClickedButtonIndex_animated(kept->cancelButtonIndex(), false);
            EXPECT_EQ(taken(), (Trace{"willDismiss 2", "didDismiss 2"})) << "in code: " << c.what;
        }
        EXPECT_FALSE(kept->isVisible()) << c.what;
    }
    // The two left are the fixture's toolbar and the bottom bar.
    EXPECT_EQ(window->subviews()->count(), 2u) << "nothing of the sheets is left in the window";
}

TEST_F(Sheets, ASheetOutlivesItsDelegateAndDismissingItTwiceDoesNothing) {
    Ref<UIActionSheet> shown;
    {
        // The delegate dies at the end of this block while the sheet is still up.
        RecordingSheetDelegate shortLived(&trace);
        shown = sheet(&shortLived);
        shown->showFromBarButtonItem_animated(item.get(), false);
    }
    EXPECT_TRUE(shown->popoverController()->isPopoverVisible());
    tap(700, 700);
    EXPECT_FALSE(shown->isVisible());
    shown->dismissWithClickedButtonIndex_animated(0, true);
    // With a live delegate set, the empty trace shows that a second dismissal does nothing, and
    // not merely that nobody was listening.
    shown->setDelegate(&delegate);
    shown->dismissWithClickedButtonIndex_animated(0, true);
    EXPECT_EQ(taken(), Trace{});
}

TEST_F(Sheets, TheSystemCancelsShownSheetsWithoutAnimation) {
    RecordingSheetDelegate answering(&trace);
    answering.answersCancel = true;
    for (auto* d : {&delegate, &answering}) {
        Ref<UIActionSheet> inView = sheet(d);
        inView->showInView(window.get());
        // The application is launched and made active first, so that going to the background is a
        // real change of state.
        application->finishLaunchingWithOptions(nullptr);
        application->becomeActive();
        application->enterBackground();
        // Checked with no time run in between, so an animated dismissal would fail here.
        EXPECT_FALSE(inView->isVisible());
        application->enterForeground();
    }
    // The first three entries come from the default answer, the last three from the delegate that
    // answers itself: "cancel" stands where "clicked 2" stood.
    EXPECT_EQ(taken(), (Trace{"clicked 2", "willDismiss 2", "didDismiss 2", "cancel", "willDismiss 2", "didDismiss 2"}));
    EXPECT_EQ(window->subviews()->count(), 1u);
}

}  // namespace
