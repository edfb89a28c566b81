/*
 * Checks the layout and the touch handling of toolbars and navigation bars inside a running
 * application fixture. Taps are written as touch scripts aimed at the centre of a view, so they
 * pass through the same event handling as a finger would. What comes of them is read from two
 * records: the senders gathered by the action target and the trace kept by the navigation bar's
 * delegate. Both records grow through a whole test, so the final comparisons also prove that
 * nothing extra was sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

// Records the bar items whose actions reach it.
class TestBarTarget : public NSObject {
    VORN_DECLARE_CLASS(TestBarTarget)
public:
    std::vector<NSObject*> senders;
    void tapped_(NSObject* sender) { senders.push_back(sender); }
};
VORN_DEFINE_CLASS(TestBarTarget, NSObject)

namespace {

// Runs while the program's globals are set up, so the name "tapped:" already leads to the method
// when a test's bar item sends its action.
bool registered = [] {
    registerMethod<&TestBarTarget::tapped_>(TestBarTarget::classObject(), "tapped:");
    return true;
}();

struct Bars : vorn_test::ApplicationFixture {
    Ref<TestBarTarget> target = make<TestBarTarget>();
    // A touch that begins and ends at one point; the second added afterwards lets a slide started
    // by the tap finish before the test looks at the bar.
    void tap(CGPoint point) {
        run("touch 1 began " + std::to_string(point.x) + " " + std::to_string(point.y) + "\ntouch 1 ended " +
            std::to_string(point.x) + " " + std::to_string(point.y) + "\nadvance 1\n");
    }
    // Converting to a null view gives window coordinates, which is what the touch script is
    // written in.
    static CGPoint centre(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
};

TEST_F(Bars, AToolbarSharesWhatIsLeftAmongFlexibleSpacesAndSendsItemActionsWithTheItem) {
    ASSERT_TRUE(registered);
    auto toolbar = make<UIToolbar>(CGRectMake(0, 960, 768, 44));
    window->addSubview(toolbar.get());
    auto edit = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemEdit, target.get(), "tapped:");
    auto flexible = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    auto fixed = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFixedSpace, nullptr, "");
    fixed->setWidth(40);
    auto add = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemAdd, target.get(), "tapped:");
    auto status = UIBarButtonItem::itemWithTitle_style_target_action(NS("Synced"), UIBarButtonItemStylePlain, nullptr, "");
    status->setPossibleTitles(NSSet::setWithObjects({NS("Synced"), NS("Syncing with the server")}).get());
    toolbar->setItems(NSArray::arrayWithObjects({edit, flexible, status, fixed, add}).get());
    toolbar->layoutIfNeeded();
    // Spaces have views too, so the indexes follow the items: edit 0, flexible 1, status 2, fixed
    // 3, add 4.
    const auto& views = toolbar->itemViews();
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[0]->frame().origin.x, UIToolbar::EdgeMargin);
    EXPECT_EQ(views[0]->frame().size.height, 30);
    // Centred in the height of the bar: (44 - 30) / 2 = 7.
    EXPECT_EQ(views[0]->frame().origin.y, 7);
    EXPECT_EQ(CGRectGetMaxX(views[4]->frame()), 768 - UIToolbar::EdgeMargin);
    EXPECT_EQ(views[3]->frame().size.width, 40);
    // The status item is as wide as its longest possible title and the space takes the rest.
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    EXPECT_GE(views[2]->frame().size.width, sizeWithFont(NS("Syncing with the server"), font.get()).width);
    EXPECT_EQ(views[2]->frame().origin.x, CGRectGetMaxX(views[1]->frame()));

    tap(centre(views[4].get()));
    tap(centre(views[0].get()));
    // The view still receives this tap, but a disabled item must not send, so the list below ends
    // with the second tap.
    edit->setEnabled(false);
    tap(centre(views[0].get()));
    // The sender is the bar item itself, not the view that was touched.
    EXPECT_EQ(target->senders, (std::vector<NSObject*>{add.get(), edit.get()}));
}

// Answers the question before a pop as the test sets it and writes down both calls, so that their
// order and a refused pop can be told from the trace.
struct RefusingDelegate : UINavigationBarDelegate {
    bool refuse = false;
    std::vector<std::string> trace;
    bool navigationBar_shouldPopItem(UINavigationBar*, UINavigationItem* item) override {
        trace.push_back("should pop " + item->title()->UTF8String());
        return !refuse;
    }
    void navigationBar_didPopItem(UINavigationBar*, UINavigationItem* item) override {
        trace.push_back("did pop " + item->title()->UTF8String());
    }
};

TEST_F(Bars, ANavigationBarShowsTheTopItemAndItsBackButtonPopsWithASlide) {
    auto bar = make<UINavigationBar>(CGRectMake(0, 20, 768, 44));
    window->addSubview(bar.get());
    RefusingDelegate delegate;
    bar->delegate = &delegate;
    auto projects = make<UINavigationItem>(NS("Projects"));
    auto errands = make<UINavigationItem>(NS("Errands"));
    errands->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, target.get(), "tapped:").get());
    bar->pushNavigationItem_animated(projects.get(), false);
    // The first item has nothing beneath it to go back to, so no button is shown.
    EXPECT_EQ(bar->leftButtonView(), nullptr);
    bar->pushNavigationItem_animated(errands.get(), true);
    // The items change at once even with animation; only the picture needs the time advanced
    // below.
    EXPECT_EQ(bar->topItem(), errands.get());
    EXPECT_EQ(bar->backItem(), projects.get());
    ASSERT_NE(bar->leftButtonView(), nullptr);
    EXPECT_TRUE(bar->leftButtonView()->isBackButton());
    EXPECT_TRUE(bar->leftButtonView()->item()->title()->isEqualToString(NS("Projects")));
    run("advance 0.5\n");
    bar->layoutIfNeeded();
    // The title stays centred on the bar; the back button and the done button at its ends.
    EXPECT_NEAR(CGRectGetMidX(bar->titleLabel()->frame()), 384, 1);
    EXPECT_EQ(bar->leftButtonView()->frame().origin.x, UINavigationBar::EdgeMargin);
    EXPECT_EQ(CGRectGetMaxX(bar->rightButtonView()->frame()), 768 - UINavigationBar::EdgeMargin);
    EXPECT_EQ(bar->subviews()->count(), 1u) << "the slide's old content is gone once it ends";

    // A refused pop asks the delegate but goes no further: the first "should pop" in the trace has
    // no "did pop" after it.
    delegate.refuse = true;
    tap(centre(bar->leftButtonView()));
    EXPECT_EQ(bar->topItem(), errands.get());
    delegate.refuse = false;
    tap(centre(bar->leftButtonView()));
    EXPECT_EQ(bar->topItem(), projects.get());
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"should pop Errands", "should pop Errands", "did pop Errands"}));
    EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr) << "the root item stays";

    // A prompt makes the bar taller: 74 points, against the 44 it was created with.
    projects->setPrompt(NS("Choose a project"));
    EXPECT_EQ(bar->sizeThatFits(CGSizeZero).height, 74);
}

}  // namespace
