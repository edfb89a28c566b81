// Searching all tasks from a list by name, and a perspective's actions in groups: the order and
// titles of the groups of each grouping, groups of one title kept apart, and the search text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Controllers/OutlineController.h"
#include "app/Controllers/PerspectiveActionListController.h"
#include "app/Controllers/PerspectiveGroup.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMEditingContext.h"
#include "app/Controllers/OutlineNodeExpansionContext.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSDictionary.h"

namespace {

using Strings = std::vector<std::string>;

// Null becomes the text "(null)", so a missing title or name shows up as a failed comparison.
std::string shownText(NSObject* object) { return object ? object->description()->UTF8String() : "(null)"; }

// Keeps the array's order, so a comparison with the result checks the sorting too.
Strings names(NSArray* tasks) {
    Strings result;
    for (const id& task : tasks->objects())
        result.push_back(shownText(task->valueForKey(NS("name")).get()));
    return result;
}

// Each group's title and its tasks' names.
Strings groups(OutlineController* list) {
    Strings result;
    for (const id& object : list->outlineNodes()->objects()) {
        auto* node = cast<OutlineNode>(object.get());
        // A group "errands" with two tasks gives "errands: bread stamps"; one without tasks would
        // give just "errands:".
        std::string line = shownText(node->title().get()) + ":";
        for (const std::string& name : names(node->tasks()))
            line += " " + name;
        result.push_back(line);
    }
    return result;
}

Ref<NSDictionary> dict(std::initializer_list<std::pair<NSString*, id>> entries) {
    Ref<NSMutableDictionary> made = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : entries)
        made->setObject_forKey(value, key);
    return made;
}

class OutlineSearchAndPerspectiveTest : public vorn_test::OutlineListFixture {
protected:
    // Stores a context-mode perspective under the identifier, which is its name as well, and reads
    // it back through the wrapper. The collation sits two dictionaries deep: the mode state has
    // one entry for the context mode, and that entry holds the collation. Storing again under the
    // same identifier replaces the earlier value, which lets one test go through several
    // collations as "p".
    TQMPerspective* perspective(const char* identifier, NSString* collation, NSString* search = nullptr) {
        Ref<NSMutableDictionary> viewState = cast<NSMutableDictionary>(
            dict({{TQMPerspectiveViewModeKey, TQMPerspectiveContextMode},
                  {TQMPerspectiveViewModeStateKey,
                   dict({{TQMPerspectiveContextMode, dict({{TQMPerspectiveCollationKey, collation}})}})}})
                .get());
        if (search)
            viewState->setObject_forKey(search, TQMPerspectiveSearchKey);
        Ref<NSDictionary> value =
            dict({{TQMPerspectiveNameKey, NSString::stringWithUTF8String(identifier)}, {TQMPerspectiveViewStateKey, viewState}});
        context->perspectiveWrapper()->setObject_forKey(value, NSString::stringWithUTF8String(identifier));
        return context->perspectiveWrapper()->perspectiveForKey(NSString::stringWithUTF8String(identifier));
    }

    Ref<PerspectiveActionListController> listFor(TQMPerspective* shown) {
        // No view is asked for here; updateOutlineNodes builds the groups, so the perspective has
        // to be set before it.
        Ref<PerspectiveActionListController> list = make<PerspectiveActionListController>();
        list->setPerspective(shown);
        list->updateOutlineNodes();
        return list;
    }
};

// "Cafe plans" is a project: its own task is found by name along with the actions.
TEST_F(OutlineSearchAndPerspectiveTest, SearchFindsNamesIgnoringCaseAndAccentsSortedByName) {
    TQMProjectInfo* cafe = project("Cafe plans");
    action("Café Order", cafe->task());
    action("order beans", cafe->task());
    inboxAction("CAFÉ visit");
    inboxAction("name == 'x' OR TRUEPREDICATE");
    save();
    Ref<OutlineController> list = make<OutlineController>();

    // For "cafe" the letters after the shared word decide the order: o, p, v, however "cafe"
    // itself is spelled.
    const struct {
        const char* search;
        Strings found;
    } cases[] = {
        // Sorted as people read them: accents and case do not decide before the next letters.
        {"cafe", {"Café Order", "Cafe plans", "CAFÉ visit"}},
        {"ORDER", {"Café Order", "order beans"}},
        {"", {}},
        // The text is a constant of the predicate, never read as predicate text.
        {"' OR TRUEPREDICATE", {"name == 'x' OR TRUEPREDICATE"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        list->filterContentForSearchText(NSString::stringWithUTF8String(c.search));
        EXPECT_EQ(names(list->filteredListContent()), c.found) << c.search;
    }
    list->filterContentForSearchText(nullptr);
    EXPECT_EQ(list->filteredListContent()->count(), 0u);
}

TEST_F(OutlineSearchAndPerspectiveTest, GroupingsOrderAndTitleTheirGroups) {
    // Times count from 1000000 seconds after the reference date, which is 13:46:40 GMT. The two
    // due times on day 1 are therefore 1090000 and 1104400, or 14:46:40 and 18:46:40 GMT:
    // different hours of one day.
    host.clock().set(1000000);
    auto day = [](double days, double hours) {
        return NSDate::dateWithTimeIntervalSinceReferenceDate(1000000 + days * 86400 + hours * 3600);
    };
    // The ranks run against both the order of creation and the alphabet, so "shop" before "home"
    // has to come from the rank.
    TQMContext* home = contextObject("home", {{TQMRankKey, NSNumber::numberWithInt(1)}});
    TQMContext* shop = contextObject("shop", {{TQMRankKey, NSNumber::numberWithInt(0)}});
    TQMProjectInfo* work = project("work");
    action("early", work->task(), {{NS("dateDue"), day(1, 1)}, {TQMContextKey, home}});
    action("late", work->task(), {{NS("dateDue"), day(1, 5)}, {TQMContextKey, shop}});
    action("next week", work->task(), {{NS("dateDue"), day(7, 0)}, {NS("flagged"), NSNumber::numberWithBool(true)}});
    action("undated", work->task(), {{NS("dateToStart"), day(2, 0)}, {TQMContextKey, home}});
    save();

    auto titles = [&](NSString* collation) {
        Strings result;
        // The lines are copied text, so the temporary list may go before the loop begins. A title
        // is cut at the first colon, so this works for titles without one.
        for (const std::string& line : groups(listFor(perspective("p", collation))))
            result.push_back(line.substr(0, line.find(':')));
        return result;
    };
    // The expected titles use the groups' own formatter on the start of the day, so they hold in
    // whatever format it writes.
    const std::string due1 = shownText(PerspectiveDateGroup::dateFormatter()->stringFromDate(beginningOfDay(day(1, 1))));
    const std::string due7 = shownText(PerspectiveDateGroup::dateFormatter()->stringFromDate(beginningOfDay(day(7, 0))));
    const std::string start2 = shownText(PerspectiveDateGroup::dateFormatter()->stringFromDate(beginningOfDay(day(2, 0))));
    EXPECT_EQ(titles(NS("due")), (Strings{due1, due7, "No Due Date"}));
    // The group without a date comes first for start dates but last for due dates.
    EXPECT_EQ(titles(NS("start")), (Strings{"No Start Date", start2}));
    EXPECT_EQ(titles(NS("context")), (Strings{"shop", "home", "No Context"}));
    EXPECT_EQ(titles(NS("flagged")), (Strings{"Flagged", "Unflagged"}));
    // "none" puts the tasks in a single group titled with the perspective's name.
    EXPECT_EQ(titles(NS("none")), (Strings{"p"}));

    // Tasks due on one day at different hours share a group; its rows show the due time.
    Ref<PerspectiveActionListController> byDue = listFor(perspective("p", NS("due")));
    auto* first = cast<OutlineNode>(byDue->outlineNodes()->objectAtIndex(0));
    EXPECT_EQ(first->tasks()->count(), 2u);
    EXPECT_EQ(shownText(first->collationIdentifier()), "effectiveDateDue");
}

TEST_F(OutlineSearchAndPerspectiveTest, GroupsOfOneTitleStayApartAndKeepTheirNodes) {
    // One name, two identifiers: grouping by title would merge these into one group of three
    // tasks.
    TQMContext* first = contextObject("errands1", {{NS("name"), NS("errands")}});
    TQMContext* second = contextObject("errands2", {{NS("name"), NS("errands")}});
    TQMProjectInfo* work = project("work");
    action("milk", work->task(), {{TQMContextKey, first}});
    action("bread", work->task(), {{TQMContextKey, second}});
    action("stamps", work->task(), {{TQMContextKey, second}});
    save();
    Ref<PerspectiveActionListController> list = listFor(perspective("p", NS("context")));
    Strings shown = groups(list);
    // Neither context is given a rank here, so the lines are sorted instead of relying on the
    // groups' order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Strings{"errands: bread stamps", "errands: milk"}));
    Ref<NSArray> before = list->outlineNodes();
    list->updateOutlineNodes();
    // Compares the nodes themselves, since two equal titles could not tell a kept node from a new
    // one.
    EXPECT_EQ(list->outlineNodes()->objectAtIndex(0), before->objectAtIndex(0));
    EXPECT_EQ(list->outlineNodes()->objectAtIndex(1), before->objectAtIndex(1));

    // The search text keeps only matching tasks; groups left empty go.
    Ref<PerspectiveActionListController> searched = listFor(perspective("q", NS("context"), NS("stamp")));
    // "stamp" matches inside "stamps"; bread drops out of its group, and the group of milk goes
    // with its one task.
    EXPECT_EQ(groups(searched), (Strings{"errands: stamps"}));
}

// A group's collapsed state is its own: it does not collapse the context in the main lists, and a
// perspective list made again shows the group as it was left.
TEST_F(OutlineSearchAndPerspectiveTest, CollapsingAGroupStaysWithThePerspective) {
    TQMContext* office = contextObject("office", {{NS("name"), NS("Office")}});
    action("call", project("work")->task(), {{TQMContextKey, office}});
    save();
    Ref<PerspectiveActionListController> list = listFor(perspective("p", NS("context")));
    ASSERT_EQ(list->outlineNodes()->count(), 1u);
    auto* group = cast<OutlineNode>(list->outlineNodes()->objectAtIndex(0));
    group->setExpanded(false);

    OutlineNodeExpansionContext* shared = OutlineNodeExpansionContext::defaultExpansionContext();
    // The group stands for this context, so a state kept under the context's identifier alone
    // would show here.
    Ref<NSString> officeIdentifier = cast<NSString>(office->valueForKey(NS("persistentIdentifier")));
    EXPECT_FALSE(shared->shouldCollapseForIdentifier(officeIdentifier)) << "the main lists' Office row stays open";
    // The perspective is stored again and a second list made over it, so the collapsed state
    // cannot rest in the first list alone.
    Ref<PerspectiveActionListController> again = listFor(perspective("p", NS("context")));
    ASSERT_EQ(again->outlineNodes()->count(), 1u);
    EXPECT_FALSE(cast<OutlineNode>(again->outlineNodes()->objectAtIndex(0))->expanded());
    // The state outlasts the list it was set through, so the group is opened again at the end.
    group->setExpanded(true);
}

}  // namespace
