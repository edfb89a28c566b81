// The accessibility tree of a small screen: the standard controls' defaults, what code sets, a
// container of elements that are no views, hidden parts left out, a secure field's text never
// read, a bar's items; and the journal of posted notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Builds small screens of real controls, asks for the accessibility tree as lines of text and
// compares them whole with the expected ones, so a missing, extra or reordered line fails. Frames
// in the lines are in window coordinates and a container's elements are indented by two spaces.
// Toolbar items go the same way with the frames cut off. The last test posts notifications and
// reads them back from a journal that is reached through a free function and so is shared by the
// tests.
struct AccessibilityTree : vorn_test::ApplicationFixture {
    // Without this, the entries one test posts would add to the journal size that another expects.
    void TearDown() override { vorn_uikit::accessibilityJournal().clear(); }
};

TEST_F(AccessibilityTree, ListsElementsWithTheirDefaultsAndWhatCodeSet) {
    // The origin 10,20 is there to show the conversion to window coordinates: the button at 0,30
    // inside the panel must read as 10,50.
    auto panel = make<UIView>(CGRectMake(10, 20, 500, 400));
    window->addSubview(panel.get());
    auto title = make<UILabel>(CGRectMake(0, 0, 200, 20));
    title->setText(NS("Inbox"));
    auto save = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    save->setFrame(CGRectMake(0, 30, 80, 40));
    save->setTitle_forState(NS("Save"), UIControlStateNormal);
    // Selected and disabled together check that states join the button trait in one list:
    // "button,selected,not enabled".
    save->setSelected(true);
    save->setEnabled(false);
    auto name = make<UITextField>(CGRectMake(0, 80, 200, 31));
    // With both a placeholder and text, the placeholder is expected as the label and the text as
    // the value.
    name->setPlaceholder(NS("Name"));
    name->setText(NS("Call Ann"));
    auto password = make<UITextField>(CGRectMake(0, 120, 200, 31));
    password->setPlaceholder(NS("Password"));
    password->setText(NS("hunter2"));
    // The text is set, yet the expected line has a label and no value part.
    password->setSecureTextEntry(true);
    auto hidden = make<UILabel>(CGRectMake(0, 160, 200, 20));
    hidden->setText(NS("Not shown"));
    hidden->setHidden(true);
    // A drawn chart: no subviews, two elements of its own.
    auto chart = make<UIView>(CGRectMake(0, 200, 300, 100));
    // The element takes its frame as given: 10,220 comes out unchanged, so the caller states it in
    // window coordinates and not relative to the chart.
    auto bar = make<UIAccessibilityElement>(chart.get());
    bar->setAccessibilityLabel(NS("Monday"));
    bar->setAccessibilityValue(NS("3 tasks"));
    bar->setAccessibilityFrame(CGRectMake(10, 220, 20, 80));
    // No frame is set here, hence the expected 0,0 0x0.
    auto other = make<UIAccessibilityElement>(chart.get());
    other->setAccessibilityLabel(NS("Tuesday"));
    other->setAccessibilityTraits(UIAccessibilityTraitSelected | UIAccessibilityTraitHeader);
    other->setAccessibilityHint(NS("Shows the day"));
    // The order in this array decides both the indexes asked for below and the order of the
    // indented lines.
    chart->setAccessibilityElements(NSArray::arrayWithObjects({bar, other}).get());
    auto icon = make<UIView>(CGRectMake(300, 0, 20, 20));
    // A plain view gets no line by itself, as the panel shows, so the icon has to opt in.
    icon->setIsAccessibilityElement(true);
    icon->setAccessibilityLabel(NS("Flag"));
    icon->setAccessibilityTraits(UIAccessibilityTraitImage);
    // The casts give the braced list one element type. Its order is the order of the expected
    // lines.
    for (UIView* view : {static_cast<UIView*>(title.get()), static_cast<UIView*>(save.get()),
                         static_cast<UIView*>(name.get()), static_cast<UIView*>(password.get()),
                         static_cast<UIView*>(hidden.get()), static_cast<UIView*>(chart.get()), icon.get()})
        panel->addSubview(view);

    EXPECT_EQ(vorn_uikit::accessibilityTree(window.get()),
              (Lines{"UILabel label \"Inbox\" traits static text frame 10,20 200x20",
                     "UIButton label \"Save\" traits button,selected,not enabled frame 10,50 80x40",
                     "UITextField label \"Name\" value \"Call Ann\" frame 10,100 200x31",
                     "UITextField label \"Password\" frame 10,140 200x31",
                     "UIView container",
                     "  UIAccessibilityElement label \"Monday\" value \"3 tasks\" frame 10,220 20x80",
                     "  UIAccessibilityElement label \"Tuesday\" hint \"Shows the day\" traits selected,header frame 0,0 0x0",
                     "UIView label \"Flag\" traits image frame 310,20 20x20"}));
    EXPECT_EQ(chart->indexOfAccessibilityElement(other.get()), 1);
    // The icon is an element, but not one of the chart's, so it is not found; index 2, one past
    // the end, answers null instead of throwing.
    EXPECT_EQ(chart->indexOfAccessibilityElement(icon.get()), NSNotFound);
    EXPECT_EQ(chart->accessibilityElementAtIndex(2), nullptr);

    // A panel whose elements are hidden reads as nothing.
    panel->setAccessibilityElementsHidden(true);
    EXPECT_EQ(vorn_uikit::accessibilityTree(window.get()), Lines{});
}

// A bar's items read as buttons, labelled as the item is or else by the title shown; spaces are
// left out, and an item showing a view of the caller's reads as that view.
TEST_F(AccessibilityTree, BarItemsReadAsButtonsLabelledAsTheirItems) {
    auto toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    window->addSubview(toolbar.get());
    Ref<UIBarButtonItem> edit =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Edit"), UIBarButtonItemStyleBordered, nullptr, "");
    // Five items go into the bar and four lines come out, this one being left out.
    Ref<UIBarButtonItem> space =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    Ref<UIBarButtonItem> share =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemAction, nullptr, "");
    share->setAccessibilityLabel(NS("Share"));
    share->setEnabled(false);
    Ref<UIBarButtonItem> renamed =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("?"), UIBarButtonItemStylePlain, nullptr, "");
    // The label set in code must win over the title "?".
    renamed->setAccessibilityLabel(NS("Help"));
    auto sort = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    sort->setFrame(CGRectMake(0, 0, 60, 30));
    sort->setTitle_forState(NS("Sort"), UIControlStateNormal);
    Ref<UIBarButtonItem> custom = UIBarButtonItem::itemWithCustomView(sort.get());
    toolbar->setItems(NSArray::arrayWithObjects({edit, space, share, renamed, custom}).get());
    // The tree is read directly below, so pending layout is carried out first.
    toolbar->layoutIfNeeded();

    Lines read;
    // Cuts each line before its frame, so the test does not depend on the bar's spacing. A line
    // without a frame would stay whole, since find then answers npos.
    for (const std::string& line : vorn_uikit::accessibilityTree(toolbar.get()))
        read.push_back(line.substr(0, line.find(" frame ")));
    EXPECT_EQ(read, (Lines{"BarButtonView label \"Edit\" traits button",
                           "BarButtonView label \"Share\" traits button,not enabled",
                           "BarButtonView label \"Help\" traits button", "UIButton label \"Sort\" traits button"}));
}

TEST_F(AccessibilityTree, PostedNotificationsAreKeptInOrder) {
    auto label = make<UILabel>(CGRectMake(0, 0, 10, 10));
    UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
    UIAccessibilityPostNotification(UIAccessibilityLayoutChangedNotification, label.get());
    UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, NS("Saved"));
    const auto& journal = vorn_uikit::accessibilityJournal();
    // An assertion and not an expectation, because the lines below index into the journal.
    ASSERT_EQ(journal.size(), 3u);
    // The numbers pin the values of the constants posted above: 1000, 1001 and 1008.
    EXPECT_EQ(journal[0].notification, 1000u);
    EXPECT_EQ(journal[0].argument, nullptr);
    EXPECT_EQ(journal[1].notification, 1001u);
    // Compares pointers: the journal must hold the very object that was posted.
    EXPECT_EQ(journal[1].argument.get(), label.get());
    EXPECT_EQ(journal[2].notification, 1008u);
    EXPECT_FALSE(UIAccessibilityIsVoiceOverRunning());
}

}  // namespace
