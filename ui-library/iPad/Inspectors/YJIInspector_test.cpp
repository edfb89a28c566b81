/*
 * Drives an inspector through its life in a popover: opening, closing by a second request,
 * refusal, reopening, titles, toolbar, keyboard and change notices. InspectorPopover joins a
 * slice, a pane and an inspector and records what the inspector tells its delegate and its
 * observers, so that tests can compare this with the visible state. Two smaller tests need no
 * popover: one makes an inspector without a pane, the other asks which objects a slice inspects.
 * The last fixture fills a pane with real controls and compares the shown popover with stored
 * pictures at two scales.
 */
#include "ui-library/iPad/Inspectors/YJIInspector.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"

using namespace inspector_test;

namespace {

// Answers from fields that a test can change between requests. With no title function, or one that
// returns null, the inspector has to find a title elsewhere; maintainsState decides whether a
// reopened inspector keeps its stack of panes.
class RecordingInspectorDelegate : public YJIInspectorDelegate {
public:
    std::function<Ref<NSString>(YJIInspectorPane*)> title;
    bool maintainsState = false;
    int dismissals = 0;

    Ref<NSString> inspector_titleForPane(YJIInspector*, YJIInspectorPane* pane) override {
        return title ? title(pane) : nullptr;
    }
    void inspectorDidDismiss(YJIInspector*) override { ++dismissals; }
    bool inspectorShouldMaintainStateWhileReopening(YJIInspector*) override { return maintainsState; }
};

// An inspector whose main pane offers one slice for every object, with its notices counted.
class InspectorPopover : public InspectorStage {
protected:
    InspectorPopover() {
        pane->setAvailableSlices(arrayOf({slice.get()}));
        inspector->setDelegate(&delegate);
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        // Observed for this inspector alone, so notices from another one are not recorded. They
        // are kept in the order they arrive, which lets a test check the sequence.
        for (NSString* name : {YJIInspectorDidPresentNotification, YJIInspectorWillBeginChangingInspectedObjectsNotification,
                               YJIInspectorDidEndChangingInspectedObjectsNotification}) {
            center->addObserver_selector_name_object(
                observer, [this](NSNotification* n) { notices.push_back(n->name()->UTF8String()); }, name, inspector);
        }
    }
    // The observer goes first, because its block writes to notices through this, and nothing
    // posted during the dismissal should reach it. The body runs before the members are destroyed,
    // so the delegate still exists when the inspector is dismissed.
    ~InspectorPopover() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        inspector->dismissAnimated(false);
        render();
    }

    // Answers true when the inspector has been shown, and false when the request closed it or
    // could not be met.
    bool inspect() { return inspector->inspectObjects_fromBarButtonItem(arrayOf({NS("object")}), item); }

    Ref<SizedSlice> slice = make<SizedSlice>();
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), 500);
    RecordingInspectorDelegate delegate;
    Ref<NSObject> observer = make<NSObject>();
    std::vector<std::string> notices;
};

}  // namespace

// A request works as a toggle: the first shows the inspector, the second closes it and answers
// false, the third shows it again. The closed state is checked only after the host has been
// advanced, and closing adds no second present notice.
TEST_F(InspectorPopover, ASecondRequestClosesTheShownInspector) {
    ASSERT_TRUE(inspect());
    render();
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(appController->visiblePopover(), inspector->popoverController());
    EXPECT_EQ(notices, std::vector<std::string>{"YJIInspectorDidPresentNotification"});
    EXPECT_EQ(pane->inspectedObjects()->count(), 1u);

    EXPECT_FALSE(inspect());
    host.advance(1);
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(delegate.dismissals, 1);

    // Closed, the panes hold on to no objects.
    EXPECT_FALSE(pane->inspectedObjects());
    EXPECT_TRUE(inspect());
}

// The other popover's delegate refuses to let it go, so the inspector gives up before it announces
// or shows anything.
TEST_F(InspectorPopover, APopoverThatWillNotGoKeepsTheInspectorFromShowing) {
    class Stubborn : public UIPopoverControllerDelegate {
        bool popoverControllerShouldDismissPopover(UIPopoverController*) override { return false; }
    } stubborn;
    Ref<UIViewController> content = make<UIViewController>();
    Ref<UIPopoverController> other = make<UIPopoverController>(content.get());
    other->setDelegate(&stubborn);
    ASSERT_TRUE(appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
        other, CGRectMake(400, 400, 10, 10), window, UIPopoverArrowDirectionAny, false));

    EXPECT_FALSE(inspect());
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(inspector->isVisible());
    // The delegate is a local of this test and is gone before the fixture is torn down, so the
    // popover must not keep pointing at it.
    other->setDelegate(nullptr);
    appController->dismissPopover_animated(other, false);
}

// The toolbar costs the pane 38 points: 500 - 38 = 462. It shows when the pane has items or when
// the inspector is told to show it always; otherwise the pane gets the whole 500.
TEST_F(InspectorPopover, ThePopoverIsAsHighAsTheInspectorLessTheToolbarWhenItShows) {
    const struct {
        const char* what;
        bool alwaysShowToolbar;
        bool paneHasItems;
        CGFloat height;
    } cases[] = {
        {"no items", false, false, 500},
        {"an item", false, true, 462},
        {"always shown", true, false, 462},
    };
    for (const auto& c : cases) {
        inspector->setAlwaysShowToolbar(c.alwaysShowToolbar);
        Ref<UIBarButtonItem> button =
            UIBarButtonItem::itemWithTitle_style_target_action(NS("Do"), UIBarButtonItemStyleBordered, nullptr, "");
        pane->setToolbarItems(c.paneHasItems ? arrayOf({button.get()}) : nullptr);
        ASSERT_TRUE(inspect()) << c.what;
        EXPECT_EQ(pane->contentSizeForViewInPopover().height, c.height) << c.what;
        EXPECT_EQ(pane->contentSizeForViewInPopover().width, YJIInspectorContentWidth) << c.what;
        EXPECT_EQ(inspector->navigationController()->isToolbarHidden(), c.height == 500) << c.what;
        // Each case must start closed, since asking a shown inspector again would close it and
        // fail the assertion above.
        inspector->dismissAnimated(false);
        render();
    }
}

TEST_F(InspectorPopover, PanesAreTitledByTheDelegateElseTheirOwnTitleElseTheirSlice) {
    slice->setTitle(NS("Font"));
    const struct {
        const char* what;
        const char* delegateTitle;
        const char* ownTitle;
        std::string shown;
    } cases[] = {
        {"the delegate's", "Chosen", "Own", "Chosen"},
        {"the delegate answers none", nullptr, "Own", "Own"},
        {"untitled: the slice's", nullptr, nullptr, "Font"},
    };
    for (const auto& c : cases) {
        delegate.title = [&](YJIInspectorPane*) { return c.delegateTitle ? NSString::stringWithUTF8String(c.delegateTitle) : nullptr; };
        Ref<YJIInspectorPane> detail = make<YJIInspectorPane>();
        if (c.ownTitle)
            detail->setTitle(NSString::stringWithUTF8String(c.ownTitle));
        // Links the pane to the slice, which is where the last case finds its title.
        slice->setDetailPane(detail);
        inspector->pushPane_inspectingObjects_animated(detail, nullptr, false);
        // In the first case the pane was already titled "Own" before the push, so the delegate's
        // answer replaces a title that is set.
        EXPECT_EQ(detail->title()->UTF8String(), c.shown) << c.what;
        EXPECT_EQ(inspector->topVisiblePane(), detail.get()) << c.what;
        inspector->navigationController()->popViewControllerAnimated(false);
    }
}

// The same steps run twice, and only the delegate's answer differs. The inspector is closed with a
// detail pane on top; reopened, it is back at the main pane when keeps is false and still at the
// detail pane when it is true.
TEST_F(InspectorPopover, ReopeningShowsTheMainPaneUnlessTheDelegateKeepsTheStack) {
    for (bool keeps : {false, true}) {
        delegate.maintainsState = keeps;
        ASSERT_TRUE(inspect());
        render();
        Ref<YJIInspectorPane> detail = make<YJIInspectorPane>();
        slice->setDetailPane(detail);
        slice->showDetails(nullptr);
        host.advance(1);
        // Pushed over the pane on top, inspecting its objects.
        ASSERT_EQ(inspector->topVisiblePane(), detail.get());
        EXPECT_EQ(detail->inspectedObjects()->count(), 1u);
        inspector->dismissAnimated(false);
        host.advance(1);

        ASSERT_TRUE(inspect());
        EXPECT_EQ(inspector->topVisiblePane(), keeps ? static_cast<YJIInspectorPane*>(detail) : pane.get())
            << "keeps " << keeps;
        inspector->dismissAnimated(false);
        inspector->navigationController()->popToRootViewControllerAnimated(false);
        host.advance(1);
    }
}

TEST_F(InspectorPopover, WithTheKeyboardUpTheFirstTapOutsideOnlyEndsEditing) {
    Ref<UITextField> field = make<UITextField>(CGRectMake(10, 10, 200, 30));
    ASSERT_TRUE(inspect());
    render();
    pane->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The keyboard's notices are posted by hand, so the test does not depend on the field bringing
    // up a keyboard.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIKeyboardDidShowNotification, nullptr);
    UIPopoverController* popover = inspector->popoverController();

    // The first question is refused and ends the editing instead. The second is granted although
    // the test posts no hide notice in between, so the user is held back only once.
    EXPECT_FALSE(inspector->popoverControllerShouldDismissPopover(popover));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(inspector->popoverControllerShouldDismissPopover(popover));
    // Without the keyboard the first tap closes it.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIKeyboardDidShowNotification, nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIKeyboardDidHideNotification, nullptr);
    EXPECT_TRUE(inspector->popoverControllerShouldDismissPopover(popover));
}

TEST_F(InspectorPopover, AChangeIsBracketedByNoticesAndUpdatesTheSlicesAsEdited) {
    ASSERT_TRUE(inspect());
    render();
    Ref<UITextField> field = make<UITextField>(CGRectMake(10, 10, 200, 30));
    pane->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Presenting has already recorded a notice and may have updated the slice, so both lists start
    // afresh.
    notices.clear();
    slice->updates.clear();

    // Editing ends as the change begins, not when it is over, which is why the field is checked
    // between the two calls.
    inspector->willBeginChangingInspectedObjects();
    EXPECT_FALSE(field->isFirstResponder());
    inspector->didEndChangingInspectedObjects();

    EXPECT_EQ(notices, (std::vector<std::string>{"YJIInspectorWillBeginChangingInspectedObjectsNotification",
                                                 "YJIInspectorDidEndChangingInspectedObjectsNotification"}));
    EXPECT_EQ(slice->updates, std::vector<YJIInspectorUpdateReason>{YJIInspectorUpdateReasonObjectsEdited});
}

// A pane made by default is tied to its inspector just like one passed in, and DefaultHeight
// applies when no height is given.
TEST(YJIInspector, WithoutAPaneItMakesAStackedSlicesPaneItsMainPane) {
    Ref<YJIInspector> inspector = make<YJIInspector>();
    ASSERT_TRUE(dynamic_cast<YJIStackedSlicesInspectorPane*>(inspector->mainPane()));
    EXPECT_EQ(inspector->mainPane()->inspector(), inspector.get());
    EXPECT_EQ(inspector->height(), YJIInspector::DefaultHeight);
    EXPECT_TRUE(inspector->navigationController()->isToolbarHidden());
    EXPECT_FALSE(inspector->isVisible());
    // With no navigation stack shown, the main pane is the one on top.
    EXPECT_EQ(inspector->topVisiblePane(), inspector->mainPane());
}

namespace {

// What a slice may inspect for, and two objects: one that adopts it and one that answers for
// itself whatever it adopts.
class TestColourInspection {
public:
    virtual ~TestColourInspection() = default;
};
class AdoptingObject : public NSObject, public TestColourInspection {};
class ChoosyObject : public NSObject, public TestColourInspection, public YJIInspectable {
public:
    bool shouldBeInspectedByInspectorSlice_protocol(NSObject*, bool) override { return false; }
};

}  // namespace

// Adoption alone is enough for a yes and a plain NSObject gets a no. ChoosyObject adopts the same
// class as AdoptingObject, so its no can come only from its own answer, which wins over adoption.
TEST(YJIInspectable, AnObjectIsInspectedForWhatItAdoptsUnlessItAnswersOtherwise) {
    Ref<SizedSlice> slice = make<SizedSlice>();
    EXPECT_TRUE(YJIShouldBeInspectedByInspectorSlice<TestColourInspection>(make<AdoptingObject>(), slice));
    EXPECT_FALSE(YJIShouldBeInspectedByInspectorSlice<TestColourInspection>(make<NSObject>(), slice));
    EXPECT_FALSE(YJIShouldBeInspectedByInspectorSlice<TestColourInspection>(make<ChoosyObject>(), slice));
}

namespace {

// A slice showing the view it is given.
class ViewSlice : public YJIInspectorSlice {
public:
    // Held in a Ref, because the fixture's constructor gives up its own references to the views
    // before loadView needs them.
    explicit ViewSlice(UIView* view) : _shown(view) {}
    void loadView() override { setView(_shown); }
    // Accepts whatever is inspected, so all four slices show for the plain string that the picture
    // inspects.
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }

private:
    Ref<UIView> _shown;
};

// An inspector of a label, a well leading on, a divider and a button-like well, shown from the
// toolbar's item over the window.
class InspectorPicture : public InspectorStage {
protected:
    explicit InspectorPicture(CGFloat scale) : InspectorStage(scale) {
        Ref<YJIInspectorLabel> label = make<YJIInspectorLabel>(CGRectMake(0, 0, 302, 24));
        label->setText(NS("Style"));
        Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 302, 44));
        well->setCornerType(YJIInspectorWellCornerTypeLargeRadius);
        well->setNavigationArrowRightView();
        Ref<YJIInspectorDividerLine> divider = make<YJIInspectorDividerLine>(CGRectMake(0, 0, 302, 2));
        Ref<YJIInspectorWell> button = make<YJIInspectorWell>(CGRectMake(0, 0, 302, 37));
        button->setCornerType(YJIInspectorWellCornerTypeSmallRadius);
        button->setBackgroundType(YJIInspectorWellBackgroundTypeButton);
        std::vector<id> slices;
        // The slices are stacked in this order. The casts give the list a single element type,
        // without which the loop could not deduce it.
        for (UIView* view : {static_cast<UIView*>(label), static_cast<UIView*>(well), static_cast<UIView*>(divider),
                             static_cast<UIView*>(button)})
            slices.emplace_back(make<ViewSlice>(view));
        pane->setAvailableSlices(make<NSArray>(std::move(slices)));
    }
    // A failed assertion leaves this helper at once, so no picture is compared for an inspector
    // that did not open.
    void expectPicture(const std::string& name) {
        ASSERT_TRUE(inspector->inspectObjects_fromBarButtonItem(arrayOf({NS("object")}), item));
        // Gives the presentation time to finish, so that the picture does not catch it halfway.
        host.advance(1);
        expectGoldenIn(name, "/ui-library/goldens/");
        inspector->dismissAnimated(false);
        render();
    }

    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), 300);
};

class InspectorPictureAtScale1 : public InspectorPicture {
protected:
    InspectorPictureAtScale1() : InspectorPicture(1) {}
};
class InspectorPictureAtScale2 : public InspectorPicture {
protected:
    InspectorPictureAtScale2() : InspectorPicture(2) {}
};

}  // namespace

TEST_F(InspectorPictureAtScale1, DrawsAsTheGolden) {
    expectPicture("inspector-popover");
}

TEST_F(InspectorPictureAtScale2, DrawsAsTheGolden) {
    expectPicture("inspector-popover@2x");
}
