// The shell's small views and proxies: the highlighting label, the sidebar's disclosure button
// and title views, the popover helpers, the zoom screen and the forwarding delegate.
#include <gtest/gtest.h>

#include "app/Classes/ForwardingDelegate.h"
#include "app/Classes/ZoomViewController.h"
#include "app/TestSupport/AppFixture.h"
#include "app/UIKit-Extensions/UIPopoverController+VornExtensions.h"
#include "app/Views/SidebarDisclosureButton.h"
#include "app/Views/SidebarTitleButton.h"
#include "app/Views/SidebarTitleLabel.h"
#include "app/Views/TransparentToolbar.h"
#include "app/Views/VornLabel.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

class SmallViews : public vorn_test::AppFixture {};

TEST_F(SmallViews, LabelChangesFontAndShadowOnlyWhenBothOfAPairAreSet) {
    Ref<UIFont> normal = UIFont::systemFontOfSize(14), bold = UIFont::boldSystemFontOfSize(14);
    Ref<UIFont> original = UIFont::systemFontOfSize(11);
    Ref<UIColor> dark = UIColor::blackColor(), light = UIColor::whiteColor(), first = UIColor::grayColor();
    // The four middle columns are what the label is given, with null for a value not set. The last
    // four are the font and shadow expected while highlighted and after the highlight ends.
    const struct {
        const char* name;
        UIFont* normalFont;
        UIFont* highlightedFont;
        UIColor* normalShadow;
        UIColor* highlightedShadow;
        UIFont* fontWhenHighlighted;
        UIColor* shadowWhenHighlighted;
        UIFont* fontAfter;
        UIColor* shadowAfter;
    } cases[] = {
        {"both pairs", normal.get(), bold.get(), dark.get(), light.get(), bold.get(), light.get(), normal.get(),
         dark.get()},
        {"highlighted font only", nullptr, bold.get(), nullptr, nullptr, original.get(), first.get(), original.get(),
         first.get()},
        {"shadows only", nullptr, nullptr, dark.get(), light.get(), original.get(), light.get(), original.get(),
         dark.get()},
    };
    // Each case gets a fresh label with the 11 point font and the gray shadow. Where a pair is
    // incomplete these must survive, as in the second case, where a highlighted font without a
    // normal one changes nothing.
    for (const auto& c : cases) {
        Ref<VornLabel> label = make<VornLabel>(CGRectMake(0, 0, 100, 20));
        label->setFont(original.get());
        label->setShadowColor(first.get());
        label->setNormalFont(c.normalFont);
        label->setHighlightedFont(c.highlightedFont);
        label->setNormalTextShadowColor(c.normalShadow);
        label->setHighlightedTextShadowColor(c.highlightedShadow);
        UILabel* plain = label.get();  // the platform's cells highlight their labels as labels
        // The call goes through the base type, so it reaches the label's own behaviour only if
        // setHighlighted is virtual.
        plain->setHighlighted(true);
        EXPECT_EQ(label->font(), c.fontWhenHighlighted) << c.name;
        EXPECT_EQ(label->shadowColor(), c.shadowWhenHighlighted) << c.name;
        // Ending the highlight brings the pair's normal value, not the one from before: the first
        // case ends with the 14 point font, not the 11 point one.
        plain->setHighlighted(false);
        EXPECT_EQ(label->font(), c.fontAfter) << c.name;
        EXPECT_EQ(label->shadowColor(), c.shadowAfter) << c.name;
    }
}

TEST_F(SmallViews, DisclosureButtonShowsTheHighlightedImageOnlyInASelectedRow) {
    for (bool rowSelected : {false, true}) {
        Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        Ref<SidebarDisclosureButton> button = make<SidebarDisclosureButton>(CGRectMake(0, 0, 29, 31), 0);
        // As accessory view the button gets the cell as its superview, which is where setPressed
        // looks for the row.
        cell->setAccessoryView(button.get());
        // The row must be selected before the press, because the button reads the selection only
        // when its pressed state changes.
        cell->setSelected(rowSelected);
        // Selection alone changes nothing; the image stays normal until the button is pressed.
        EXPECT_EQ(button->imageForState(UIControlStateHighlighted).get(), SidebarDisclosureButton::normalImage());
        button->setPressed(true);
        EXPECT_TRUE(button->isPressed());
        EXPECT_EQ(button->imageForState(UIControlStateHighlighted).get(),
                  rowSelected ? SidebarDisclosureButton::highlightedImage() : SidebarDisclosureButton::normalImage())
            << rowSelected;
        EXPECT_EQ(button->showsTouchWhenHighlighted(), rowSelected);
        // Releasing must restore the normal image even though the row is still selected.
        button->setPressed(false);
        EXPECT_EQ(button->imageForState(UIControlStateHighlighted).get(), SidebarDisclosureButton::normalImage());
    }
}

TEST_F(SmallViews, DisclosureButtonWidensItsTouchAreaToTheLeftOnlyWithTheOption) {
    Ref<SidebarDisclosureButton> plain = make<SidebarDisclosureButton>(CGRectMake(100, 0, 30, 30), 0);
    Ref<SidebarDisclosureButton> wide =
        make<SidebarDisclosureButton>(CGRectMake(100, 0, 30, 30), SidebarDisclosureButtonOptionWidenTouchArea);
    // The points are in the button's own coordinates, so the frame's x of 100 plays no part. The
    // plain button spans 0 to 30 and the wide one -15 to 30. Hence -15 is inside the wide one and
    // -16 is not, 31 is outside both, and the last point fails on its height, which the option
    // leaves alone.
    const struct {
        CGPoint point;
        bool plainInside, wideInside;
    } cases[] = {
        {{15, 15}, true, true}, {{-1, 15}, false, true},  {{-15, 15}, false, true}, {{-16, 15}, false, false},
        {{29, 15}, true, true}, {{31, 15}, false, false}, {{-5, 31}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plain->pointInside_withEvent(c.point, nullptr), c.plainInside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(wide->pointInside_withEvent(c.point, nullptr), c.wideInside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(SmallViews, TitleViewsAddTheNoOpOperationOnlyForTheirDigest) {
    EXPECT_FALSE(SidebarTitleButton::resolveInstanceMethod("noSuchOperation"));
    // The label is asked for the button's operation: each class accepts only the name that matches
    // its own digest.
    EXPECT_FALSE(SidebarTitleLabel::resolveInstanceMethod("_sidebarTitleButtonNoop"));
    // The objects exist before their classes gain the operation, and they must answer to it all
    // the same, since the method is added to the class.
    Ref<SidebarTitleButton> button = make<SidebarTitleButton>(CGRectZero);
    Ref<SidebarTitleLabel> label = make<SidebarTitleLabel>(CGRectZero);
    EXPECT_TRUE(SidebarTitleButton::resolveInstanceMethod("_sidebarTitleButtonNoop"));
    EXPECT_TRUE(SidebarTitleLabel::resolveInstanceMethod("_sidebarTitleLabelNoop"));
    EXPECT_TRUE(respondsToSelector(button.get(), "_sidebarTitleButtonNoop"));
    EXPECT_TRUE(respondsToSelector(label.get(), "_sidebarTitleLabelNoop"));
    // The button's operation must not have reached the label through a shared base class.
    EXPECT_FALSE(respondsToSelector(label.get(), "_sidebarTitleButtonNoop"));
    // The operation does nothing, so the check is simply that the message finds a method and
    // returns.
    sendMessage<void>(button.get(), "_sidebarTitleButtonNoop");
    // Asked again, the class still has it.
    EXPECT_TRUE(SidebarTitleButton::resolveInstanceMethod("_sidebarTitleButtonNoop"));
}

TEST_F(SmallViews, SidePopoverStopsTheProgramForUpAndDownArrows) {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 100, 100));
    window->addSubview(view.get());
    // The death check runs the call in a child process, so the stop does not end the test run, and
    // it matches the text against what the child wrote to its error output. The arrow value is
    // printed to tell which direction failed.
    for (NSUInteger arrows : {NSUInteger(UIPopoverArrowDirectionUp), NSUInteger(UIPopoverArrowDirectionDown)})
        EXPECT_DEATH(UIPopoverController_VornExtensions::
                         adjustedRectForPresentingPopoverFromRect_inView_withContentSize_permittedArrowDirections(
                             CGRectMake(10, 10, 10, 10), view.get(), CGSizeMake(320, 400), arrows),
                     "KZFinishPorting")
            << arrows;
}

TEST_F(SmallViews, TopScreenOfAPopoverIsModalWhenItSaysSoOrPresentsAnother) {
    Ref<UIViewController> top = make<UIViewController>();
    // The popover holds the navigation controller, and that holds the top screen. The flag is set
    // on the innermost one, so the helper has to look through the navigation controller to see it.
    Ref<UINavigationController> navigation = make<UINavigationController>(top.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    EXPECT_FALSE(isTopViewControllerModalInPopover(popover.get()));
    top->setModalInPopover(true);
    EXPECT_TRUE(isTopViewControllerModalInPopover(popover.get()));
    // No popover counts as not modal.
    EXPECT_FALSE(isTopViewControllerModalInPopover(nullptr));
}

TEST_F(SmallViews, ZoomScreenHandsOverItsZoomViewAndIsNeverArchived) {
    Ref<ZoomViewController> zoom = make<ZoomViewController>();
    Ref<UIView> picture = make<UIView>(CGRectMake(0, 0, 10, 10));
    zoom->setZoomView(picture.get());
    // The scroll view passed is null, so the answer has to come from the stored zoom view alone.
    EXPECT_EQ(zoom->viewForZoomingInScrollView(nullptr), picture.get());
    EXPECT_EQ(zoom->archiveDictionary(), nullptr);
    // One screen goes in and no entry comes out: a screen without an archive dictionary is left
    // out of the list.
    EXPECT_EQ(ZoomViewController::archiveStateForViewControllers(NSArray::arrayWithObject(zoom.get()).get())->count(),
              0u);
}

TEST_F(SmallViews, TransparentToolbarDrawsNothingOfItsOwn) {
    Ref<TransparentToolbar> toolbar = make<TransparentToolbar>(CGRectMake(0, 0, 200, 44));
    EXPECT_FALSE(toolbar->isOpaque());
    window->addSubview(toolbar.get());
    // The toolbar is widened from 200 to 768 after it joined the window, so the golden shows it at
    // its new size.
    toolbar->setFrame(CGRectMake(0, 0, 768, 44));
    expectAppGolden("transparent-toolbar");
}

// A delegate of a protocol of two operations, "required:" and "optional:"; it answers the first
// and, when asked to, the second.
class TestForwardingTarget : public NSObject, public vorn_uikit::DelegateLifetime {
    VORN_DECLARE_CLASS(TestForwardingTarget)
public:
    void required(NSObject*) { ++calls; }
    // Counts both operations together, since the derived target adds to the same field; one
    // forward of each gives 2.
    int calls = 0;
};
VORN_DEFINE_CLASS(TestForwardingTarget, NSObject)
class TestForwardingOptionalTarget : public TestForwardingTarget {
    VORN_DECLARE_CLASS(TestForwardingOptionalTarget)
public:
    // Lives only in the derived class, so the plain target serves as a delegate that leaves the
    // optional operation out.
    void optional(NSObject*) { ++calls; }
};
VORN_DEFINE_CLASS(TestForwardingOptionalTarget, TestForwardingTarget)
[[maybe_unused]] const bool forwardingTargetsRegistered =
    registerMethod<&TestForwardingTarget::required>(TestForwardingTarget::classObject(), "required:") &&
    registerMethod<&TestForwardingOptionalTarget::optional>(TestForwardingOptionalTarget::classObject(), "optional:") &&
    registerMethod<&TestForwardingTarget::required>(TestForwardingTarget::classObject(), "notInTheProtocol:");

// Lists the required names and then the optional ones. "notInTheProtocol:" is left out although
// the targets have a method registered for it, so when the proxy refuses it, the protocol is the
// reason and not the target.
ForwardedProtocol testProtocol() { return {"TestForwardingProtocol", {"required:"}, {"optional:"}}; }

TEST(ForwardingDelegate, AnswersForTheProtocolsOperationsTheTargetAnswers) {
    Ref<TestForwardingTarget> plain = make<TestForwardingTarget>();
    Ref<TestForwardingOptionalTarget> full = make<TestForwardingOptionalTarget>();
    // An operation is answered when the protocol lists it and the target has it, or when it is the
    // proxy's own. "optional:" therefore differs between the two targets, and "description" is
    // answered though the protocol does not list it.
    const struct {
        TestForwardingTarget* target;
        const char* operation;
        bool answers;
    } cases[] = {
        {plain.get(), "required:", true},         {plain.get(), "optional:", false}, {full.get(), "optional:", true},
        {full.get(), "notInTheProtocol:", false}, {full.get(), "description", true},  // the proxy's own
    };
    for (const auto& c : cases) {
        Ref<ForwardingDelegate> proxy = make<ForwardingDelegate>(c.target, testProtocol());
        // The two questions must agree: a caller that is told yes has to get a method, and one
        // that is told no has to get null.
        EXPECT_EQ(proxy->respondsToSelector(c.operation), c.answers) << c.operation;
        EXPECT_EQ(proxy->methodForSelector(c.operation) != nullptr, c.answers) << c.operation;
    }
    Ref<ForwardingDelegate> proxy = make<ForwardingDelegate>(full.get(), testProtocol());
    // The proxy hands out the target's own method, not a wrapper around it, and the signature is
    // that method's type string.
    EXPECT_EQ(proxy->methodForSelector("optional:"), methodForSelector(full.get(), "optional:"));
    EXPECT_EQ(proxy->methodSignatureForSelector("optional:"), methodForSelector(full.get(), "optional:")->types());
    proxy->forward("required:", static_cast<NSObject*>(nullptr));
    proxy->forward("optional:", static_cast<NSObject*>(nullptr));
    // Both forwards reached the target, each exactly once.
    EXPECT_EQ(full->calls, 2);
    // Forwarding an operation outside the protocol raises, even though the target could run it.
    EXPECT_EQ(
        vorn_test::raisedExceptionName([&] { proxy->forward("notInTheProtocol:", static_cast<NSObject*>(nullptr)); }),
        "NSInvalidArgumentException");
}

// Under AddressSanitizer a forward into the freed target would stop the test.
TEST(ForwardingDelegate, AnswersAsAbsentOnceTheTargetHasGone) {
    Ref<TestForwardingOptionalTarget> target = make<TestForwardingOptionalTarget>();
    Ref<ForwardingDelegate> proxy = make<ForwardingDelegate>(target.get(), testProtocol());
    EXPECT_EQ(proxy->target(), target.get());
    // This drops the test's only reference. The target can go only if the proxy holds no reference
    // that keeps it alive, so the null answer below checks that as well.
    target = nullptr;
    EXPECT_EQ(proxy->target(), nullptr);
    // Even a required operation is now denied: there is no method, and the signature is an empty
    // string, not a null one.
    EXPECT_FALSE(proxy->respondsToSelector("required:"));
    EXPECT_EQ(proxy->methodForSelector("required:"), nullptr);
    EXPECT_EQ(proxy->methodSignatureForSelector("required:"), "");
    // Asking is harmless after the target has gone, but forwarding raises the same exception as
    // for an unknown operation; the message is not silently dropped.
    EXPECT_EQ(vorn_test::raisedExceptionName([&] { proxy->forward("required:", static_cast<NSObject*>(nullptr)); }),
              "NSInvalidArgumentException");
}

TEST(ForwardingDelegate, RefusesATargetThatCannotTellWhenItGoes) {
    // A plain NSObject lacks the DelegateLifetime base that the test targets have. The proxy could
    // not learn when such an object is freed, so it raises on construction and does not keep a
    // pointer that may go stale.
    Ref<NSObject> object = make<NSObject>();
    EXPECT_EQ(vorn_test::raisedExceptionName(
                  [&] { Ref<ForwardingDelegate> proxy = make<ForwardingDelegate>(object.get(), testProtocol()); }),
              "NSInvalidArgumentException");
}

}  // namespace
