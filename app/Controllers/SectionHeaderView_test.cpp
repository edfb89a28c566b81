// Section headers over an open store: the count line and badges by view style and kind of node,
// the title's colour for an overdue project, the disabled disclosure, the side margins that let
// touches through, and which menu commands each kind of node offers.
#include "app/Controllers/SectionHeaderView.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Controllers/InboxOutlineNode.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMTaskAvailability.h"
#include "platform/Foundation/NSDate.h"
#include "platform/UIKit/UIColor.h"

namespace {

std::string text(UILabel* label) {
    return label->superview() && label->text() ? label->text()->UTF8String() : "(hidden)";
}

class SectionHeaderViewTest : public vorn_test::OutlineListFixture {
protected:
    // A header for the node as a list in the given style lays it out.
    Ref<SectionHeaderView> header(OutlineNode* node) {
        Ref<SectionHeaderView> view = make<SectionHeaderView>(CGRectMake(0, 0, 703, 58));
        view->setOutlineNode(node);
        view->layoutIfNeeded();
        return view;
    }
    Ref<OutlineNode> nodeFor(NSObject* object) { return make<OutlineNode>(list.get(), object, nullptr); }

    Ref<OutlineController> list = [] {
        Ref<OutlineController> made = make<OutlineController>();
        made->setShowProjectsAtTopLevel(true);
        return made;
    }();
};

TEST_F(SectionHeaderViewTest, CountLinesFollowTheStyleAndKindOfNode) {
    TQMProjectInfo* three = project("three");
    for (const char* name : {"a", "b", "c"})
        action(name, three->task());
    TQMProjectInfo* empty = project("empty");
    TQMFolder* folder = folderObject("F");
    TQMProjectInfo* inFolder = project("inFolder", folder);
    action("d", inFolder->task());
    save();

    const struct {
        NSInteger style;
        NSObject* object;
        const char* text;
    } cases[] = {
        {AppViewStyleAvailable, three, "3 available"},
        {AppViewStyleAvailable, empty, "no available items"},
        {AppViewStyleNext, three, "1 next action"},
        {AppViewStyleNext, empty, "no next actions"},
        {AppViewStyleAll, three, "3 total"},
        // The folder counts its project's action and the project itself.
        {AppViewStyleRemaining, folder, "2 remaining"},
    };
    for (const auto& c : cases) {
        controller->setProjectViewStyle(c.style);
        EXPECT_EQ(text(header(nodeFor(c.object))->countLabel()), c.text) << c.text;
    }

    // The inbox has its own style and its own wording for none.
    controller->setInboxViewStyle(AppViewStyleAvailable);
    Ref<OutlineNode> inbox = make<InboxOutlineNode>(list.get(), NS("Inbox"));
    EXPECT_EQ(text(header(inbox)->countLabel()), "no items");
    // A plain title has one centred line and no count.
    Ref<SectionHeaderView> plain = header(nodeFor(NS("Just a title")));
    EXPECT_EQ(text(plain->countLabel()), "(hidden)");
    EXPECT_EQ(plain->titleLabel()->frame().origin.y, 18);
}

TEST_F(SectionHeaderViewTest, AnOverdueProjectTakesItselfOutOfTheBadgeAndColoursItsTitle) {
    host.clock().set(1000000);
    Ref<NSDate> past = NSDate::dateWithTimeIntervalSinceReferenceDate(500000);
    TQMProjectInfo* late = project("late");
    late->task()->setValue_forKey(past, NS("dateDue"));
    action("x", late->task(), {{NS("dateDue"), past}});
    action("y", late->task(), {{NS("dateDue"), past}});
    save();
    controller->setProjectViewStyle(AppViewStyleRemaining);
    ASSERT_EQ(TQMTaskAvailabilityCode(late->task()), TQMTaskAvailabilityOverdue);

    Ref<SectionHeaderView> view = header(nodeFor(late));
    EXPECT_EQ(text(view->overdueCountLabel()), std::string(" \u2022 ") + std::to_string(
                                                   cast<NSNumber>(late->valueForKey(NS("numberOfOverdueTasks")).get())->intValue() - 1) +
                                                   " overdue");
    EXPECT_EQ(text(view->dueSoonCountLabel()), "(hidden)");
    // Without a due-soon badge the overdue one follows the count at once.
    EXPECT_EQ(view->overdueCountLabel()->frame().origin.x, CGRectGetMaxX(view->countLabel()->frame()));
    EXPECT_TRUE(view->titleLabel()->textColor()->isEqual(UIColor_VornExtensions::overdueBadgeColor().get()));
}

TEST_F(SectionHeaderViewTest, DisclosureMarginsAndMenusDependOnTheNode) {
    TQMProjectInfo* work = project("work");
    TQMProjectInfo* idle = project("idle");
    action("a", work->task());
    TQMFolder* folder = folderObject("F");
    TQMContext* place = contextObject("place");
    save();

    // Without actions the disclosure shows half-transparent and is off.
    Ref<SectionHeaderView> idleHeader = header(nodeFor(idle));
    EXPECT_FALSE(idleHeader->isDisclosureEnabled());
    EXPECT_EQ(idleHeader->disclosureView()->alpha(), 0.5);
    Ref<SectionHeaderView> workHeader = header(nodeFor(work));
    EXPECT_TRUE(workHeader->isDisclosureEnabled());

    // Touches in the 28-point margins go to what lies behind.
    EXPECT_FALSE(workHeader->pointInside_withEvent(CGPointMake(27, 20), nullptr));
    EXPECT_TRUE(workHeader->pointInside_withEvent(CGPointMake(29, 20), nullptr));
    EXPECT_FALSE(workHeader->pointInside_withEvent(CGPointMake(703 - 27, 20), nullptr));

    const std::string actions[] = {"addFolder:", "addProject:", "addContext:", "addAction:", "reviewProject:", "pasteItem:"};
    const struct {
        Ref<OutlineNode> node;
        const char* allowed;  // one letter per action above
    } cases[] = {
        {nodeFor(folder), "YYNNNN"},
        {nodeFor(work), "NNNYYY"},
        {nodeFor(place), "NNYYNN"},
        {make<InboxOutlineNode>(list.get(), NS("Inbox")), "NNNYNY"},
    };
    for (const auto& c : cases) {
        Ref<SectionHeaderView> view = header(c.node);
        std::string answers;
        for (const std::string& name : actions)
            answers += view->canPerformAction_withSender(name, nullptr) ? 'Y' : 'N';
        EXPECT_EQ(answers, c.allowed) << text(view->titleLabel());
    }
}

}  // namespace
