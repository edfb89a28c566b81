/*
 * Checks perspectives against a test store: how badly typed and old values are read, how built-ins
 * are inserted and ordered, and which tasks the predicates select. Most tests write a value
 * through the wrapper, read the perspective back and compare what it derives from that value.
 * Predicates go through one helper that runs them by SQL and in memory, so each selection is
 * tested both ways. Tasks and projects must be saved before a predicate is tried, because the save
 * derives some of the values the filters read.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMNilMarkerSortDescriptor.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSSortDescriptor.h"

using namespace tqm_test;

namespace {

// Builds a dictionary from pairs so that nested values can be written inline. A key given twice
// keeps its last value.
Ref<NSDictionary> dict(std::initializer_list<std::pair<NSString*, id>> entries) {
    Ref<NSMutableDictionary> made = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : entries)
        made->setObject_forKey(value, key);
    return made;
}

// A value in context mode with the given settings of that mode.
Ref<NSDictionary> contextValue(const char* name, Ref<NSDictionary> settings) {
    // The mode constant is used twice: as the value of the view mode, and as the key under which
    // the settings of that mode are filed.
    return dict({{TQMPerspectiveNameKey, NSString::stringWithUTF8String(name)},
                 {TQMPerspectiveViewStateKey,
                  dict({{TQMPerspectiveViewModeKey, TQMPerspectiveContextMode},
                        {TQMPerspectiveViewModeStateKey, dict({{TQMPerspectiveContextMode, settings}})}})}});
}

// Gives null a printable form, so a missing object fails a comparison with readable text instead
// of a crash.
std::string perspectiveText(NSObject* object) { return object ? object->description()->UTF8String() : "(null)"; }

class TQMPerspectiveTest : public TQMStoreTest {
protected:
    TQMPerspectiveWrapper* wrapper() { return context->perspectiveWrapper(); }

    // Writes and then looks up again, so the tests see the object that the wrapper hands to its
    // callers. A second call with the same identifier changes the first object instead of adding
    // another.
    TQMPerspective* stored(const char* identifier, NSDictionary* value) {
        wrapper()->setObject_forKey(value, NSString::stringWithUTF8String(identifier));
        return wrapper()->perspectiveForKey(NSString::stringWithUTF8String(identifier));
    }

    // The tasks the predicate selects, once by SQL and once in memory; both must agree.
    Keys selected(NSPredicate* predicate) {
        // The expectation does not stop the test, so the caller still compares the SQL result with
        // its own list and a failure shows which side is off.
        Keys bySQL = keysOf(fetch(TQMTaskEntityName, predicate).get());
        Ref<NSMutableArray> all = fetch(TQMTaskEntityName);
        Keys inMemory = keysOf(VYVFilterArrayWithPredicate(all, predicate).get());
        EXPECT_EQ(bySQL, inMemory) << perspectiveText(predicate);
        return bySQL;
    }
};

// Each case puts a wrong type at another depth of the value. The accessors must then answer as if
// the entry were absent, which means project mode with "none" for sorting and collation.
TEST_F(TQMPerspectiveTest, ValuesOfTheWrongTypeReadAsMissing) {
    struct Case {
        const char* label;
        Ref<NSObject> value;
    } cases[] = {
        {"view state is text", dict({{TQMPerspectiveViewStateKey, NS("context")}})},
        {"view mode is a number", dict({{TQMPerspectiveViewStateKey, dict({{TQMPerspectiveViewModeKey, NSNumber::numberWithInt(1)}})}})},
        {"mode state is an array",
         dict({{TQMPerspectiveViewStateKey, dict({{TQMPerspectiveViewModeStateKey, NSArray::arrayWithObjects({NS("x")})}})}})},
        {"value is an array", NSArray::arrayWithObjects({NS("project")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label is also the identifier, so every case has a stored perspective of its own.
        wrapper()->setObject_forKey(c.value, NSString::stringWithUTF8String(c.label));
        TQMPerspective* perspective = wrapper()->perspectiveForKey(NSString::stringWithUTF8String(c.label));
        ASSERT_TRUE(perspective);
        EXPECT_FALSE(perspective->inContextMode());
        EXPECT_TRUE(perspective->viewMode()->isEqualToString(TQMPerspectiveProjectMode));
        EXPECT_TRUE(perspective->sortIdentifier()->isEqualToString(NS("none")));
        EXPECT_TRUE(perspective->collationIdentifier()->isEqualToString(NS("none")));
        EXPECT_EQ(perspective->sidebarSelectionPaths()->count(), 0u);
        // The odd value itself is kept; just the readers treat its parts as missing.
        EXPECT_TRUE(perspective->value());
    }

    // A sort identifier or selection of the wrong type inside a good value reads as missing too.
    TQMPerspective* odd = stored("odd", contextValue("Odd", dict({{TQMPerspectiveSortKey, NSNumber::numberWithInt(3)},
                                                                  {TQMPerspectiveSidebarKey, NS("selected")}})));
    // The mode is readable here, so the fallbacks are those of context mode: "project" for sorting
    // and "context" for collation, where project mode gave "none". Text in place of the sidebar
    // dictionary yields no predicate.
    EXPECT_TRUE(odd->inContextMode());
    EXPECT_TRUE(odd->sortIdentifier()->isEqualToString(NS("project")));
    EXPECT_TRUE(odd->collationIdentifier()->isEqualToString(NS("context")));
    EXPECT_FALSE(odd->sidebarSelectionContextPredicate());
}

// Older completion filters could also speak of due dates. The update moves that part into the
// flagged filter: "due" with "flagged" becomes "incomplete" with "due-and-flagged", while
// "available" with "flagged" stays as it is.
TEST_F(TQMPerspectiveTest, OldFilterNamesAreUpdated) {
    struct Case {
        const char* completion;
        const char* flagged;
        const char* newCompletion;
        const char* newFlagged;
    } cases[] = {{"due", "flagged", "incomplete", "due-and-flagged"},
                 {"due", "unflagged", "incomplete", "due-and-unflagged"},
                 {"due", nullptr, "incomplete", "due"},
                 {"due-or-flagged", "flagged", "remaining", "flagged"},
                 {"due-or-flagged", "unflagged", "remaining", "due-or-flagged"},
                 {"available", "flagged", "available", "flagged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.completion) + "/" + (c.flagged ? c.flagged : "none"));
        Ref<NSMutableDictionary> settings = NSMutableDictionary::dictionary();
        settings->setObject_forKey(NSString::stringWithUTF8String(c.completion), TQMPerspectiveActionCompletionFilterKey);
        // A null entry leaves the key out altogether, which tests settings that had no flagged
        // filter. For "due" the update then has to add the key with the value "due".
        if (c.flagged)
            settings->setObject_forKey(NSString::stringWithUTF8String(c.flagged), TQMPerspectiveActionFlaggedFilterKey);
        Ref<NSDictionary> updated = TQMPerspective::updatedViewModeSettings(settings);
        EXPECT_EQ(perspectiveText(updated->objectForKey(TQMPerspectiveActionCompletionFilterKey)), c.newCompletion);
        EXPECT_EQ(perspectiveText(updated->objectForKey(TQMPerspectiveActionFlaggedFilterKey)), c.newFlagged);
    }
}

TEST_F(TQMPerspectiveTest, BuiltinsAreInsertedOnFirstUseAndListedInTheUsersOrder) {
    NSString* flaggedId = NS("com.tarvelworks.vornix.perspective.flagged");
    ASSERT_TRUE(TQMPerspectiveWrapper::hasBuiltinPerspectiveWithId(flaggedId));
    // A plain fetch does not go through the wrapper and so inserts nothing. The count of zero
    // shows that the built-in below is created by the lookup and was not there from the start.
    EXPECT_EQ(fetch(TQMPerspectiveEntityName)->count(), 0u);
    TQMPerspective* flagged = wrapper()->perspectiveForKey(flaggedId);
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->isBuiltinPerspective());
    EXPECT_TRUE(flagged->name()->isEqualToString(NS("Flagged")));
    // The built-in is now stored, but its data decodes to the registered value, so it does not
    // count as changed.
    EXPECT_FALSE(wrapper()->hasNonDefaultObjectForKey(flaggedId));
    EXPECT_FALSE(wrapper()->perspectiveForKey(NS("no such perspective")));

    // Beta is stored before Alpha so that the order of insertion cannot pass for the order by
    // name. The third value has no view state, is therefore not in context mode, and must stay out
    // of the list.
    stored("userB", contextValue("Beta", NSDictionary::dictionary()));
    stored("userA", contextValue("Alpha", NSDictionary::dictionary()));
    stored("userProject", dict({{TQMPerspectiveNameKey, NS("Outline")}}));
    context->settingWrapper()->setObject_forKey(
        NSArray::arrayWithObjects({NS("userB"), NS("com.tarvelworks.vornix.perspective.due")}), NS("PerspectiveOrder"));

    Ref<NSArray> listed = wrapper()->perspectives();
    std::vector<std::string> names;
    for (NSObject* perspective : *listed)
        names.push_back(static_cast<TQMPerspective*>(perspective)->name()->UTF8String());
    // Beta and Due have positions 0 and 1 in the setting; the others are not in it and follow by
    // name. Available, Completed and Due were not asked for before, so their presence shows that
    // listing inserts built-ins.
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Due", "Alpha", "Available", "Completed", "Flagged"}));
    // Pointers are compared: both lookups must lead to the same object in the context.
    EXPECT_EQ(wrapper()->perspectiveNamed(NS("Alpha")), wrapper()->perspectiveForKey(NS("userA")));
    // The name exists in the database, but the search by name covers context mode alone.
    EXPECT_FALSE(wrapper()->perspectiveNamed(NS("Outline")));
    ASSERT_TRUE(save());

    // A changed value is announced under the perspective's identifier.
    ChangeRecorder recorder;
    recorder.observe(wrapper(), NS("userA"));
    wrapper()->setObject_forKey(contextValue("Renamed", NSDictionary::dictionary()), NS("userA"));
    // Exactly one change is expected. Two would mean that the perspective announced the value
    // again inside the wrapper's own notices.
    EXPECT_EQ(recorder.changes.size(), 1u);
    EXPECT_TRUE(wrapper()->perspectiveForKey(NS("userA"))->name()->isEqualToString(NS("Renamed")));
}

TEST_F(TQMPerspectiveTest, FiltersSelectTheSameActionsInMemoryAndInSQL) {
    TQMContext* home = contextObject("home");
    // Kitchen lies below home and office stands apart, so choosing home later has to bring in the
    // tasks of kitchen but not those of office.
    TQMContext* kitchen = contextObject("kitchen");
    kitchen->setParent(home);
    TQMContext* office = contextObject("office");
    auto minutes = [](int value) { return NSNumber::numberWithInt(value); };
    // Each task differs in what one of the filters looks at, such as the estimate, the flag,
    // blocking, completion or the due date. A wrong result therefore names the condition that
    // failed.
    task("plain", {{TQMContextKey, home}, {TQMEstimatedMinutesKey, minutes(10)}});
    task("flagged", {{TQMContextKey, kitchen}, {TQMEffectiveFlaggedKey, yes()}, {TQMEstimatedMinutesKey, minutes(90)}});
    // The save derives due soon and overdue from the due dates.
    NSTimeInterval now = make<NSDate>()->timeIntervalSinceReferenceDate();
    // One hour ahead falls into due soon, and one hour back, used for the child below, is overdue.
    // Both are counted from the current time so that the test does not age.
    task("blocked", {{TQMContextKey, office}, {TQMBlockedKey, yes()},
                     {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now + 3600)}});
    task("done", {{TQMDateCompletedKey, NSDate::dateWithTimeIntervalSinceReferenceDate(5)}, {TQMEffectiveFlaggedKey, yes()}});
    TQMTask* parent = task("parent", {{TQMContextKey, home}});
    task("child", {{TQMParentKey, parent}, {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now - 3600)}});
    project("proj")->task()->setValue_forKey(home, TQMContextKey);
    ASSERT_TRUE(save());
    // The child counts tell the filters which tasks are parents. The second save writes the
    // refreshed counts to the database, so that SQL and memory work from the same values.
    for (NSString* key : {NS("parent"), NS("proj")})
        cast<TQMTask>(fetch(TQMTaskEntityName, VYVKeyPathEqualToValue(TQMPersistentIdentifierKey, key))->objectAtIndex(0))
            ->updateChildrenCountsIfNeeded();
    ASSERT_TRUE(save());

    // Neither "parent" nor the project's root task "proj" is expected in any case. Empty settings
    // mean incomplete, which drops "done". "Done" is flagged too, but is complete and so fails the
    // available filter. In the last case the old name turns into incomplete and due: "plain" is
    // short enough at 10 minutes but has no due date, and the two due tasks have no estimate, so
    // nothing is left.
    struct Case {
        const char* label;
        Ref<NSDictionary> settings;
        Keys expected;
    } cases[] = {
        {"all, no parents", dict({{TQMPerspectiveActionCompletionFilterKey, NS("all")}}),
         {"blocked", "child", "done", "flagged", "plain"}},
        {"incomplete", NSDictionary::dictionary(), {"blocked", "child", "flagged", "plain"}},
        {"available and flagged",
         dict({{TQMPerspectiveActionCompletionFilterKey, NS("available")}, {TQMPerspectiveActionFlaggedFilterKey, NS("flagged")}}),
         {"flagged"}},
        {"complete", dict({{TQMPerspectiveActionCompletionFilterKey, NS("complete")}}), {"done"}},
        {"due", dict({{TQMPerspectiveActionFlaggedFilterKey, NS("due")}}), {"blocked", "child"}},
        {"long", dict({{TQMPerspectiveActionDurationFilterKey, NS("long")}}), {"flagged"}},
        {"15 minutes, old due name", dict({{TQMPerspectiveActionDurationFilterKey, NS("15m")}, {TQMPerspectiveActionCompletionFilterKey, NS("due")}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TQMPerspective* perspective = stored(c.label, contextValue(c.label, c.settings));
        EXPECT_EQ(selected(perspective->actionFilterPredicate()), c.expected);
    }

    // Sidebar selections: a context brings its descendants; the library every context; the
    // unassigned entry the actions without one. An identifier is a value, never predicate text.
    auto selection = [&](std::initializer_list<NSString*> identifiers) {
        // Each selected path is an array of identifiers. The first element here names nothing,
        // which shows that the selection is taken from the one after it.
        Ref<NSMutableArray> paths = NSMutableArray::array();
        for (NSString* identifier : identifiers)
            paths->addObject(NSArray::arrayWithObjects({NS("ignored"), identifier}));
        // The counter outlives the call, so the perspectives are stored as selection-0,
        // selection-1 and so on, and no call overwrites the value of an earlier one.
        static int made = 0;
        std::string key = "selection-" + std::to_string(made++);
        TQMPerspective* perspective = stored(key.c_str(), contextValue("S", dict({{TQMPerspectiveSidebarKey,
                                                                                   dict({{TQMPerspectiveSidebarSelectedKey, paths}})}})));
        return selected(perspective->sidebarSelectionPredicate());
    };
    // Parents and root tasks do appear here, unlike in the action filter. "Flagged" comes in
    // through kitchen, the child context of home.
    EXPECT_EQ(selection({NS("home")}), (Keys{"flagged", "parent", "plain", "proj"}));
    // The child has no context of its own, and the one of its parent does not count for it.
    EXPECT_EQ(selection({TQMUnassignedContextLeafTasksIdentifier}), (Keys{"child", "done"}));
    EXPECT_EQ(selection({TQMContextSidebarLibraryIdentifier, TQMUnassignedContextLeafTasksIdentifier}),
              keysOf(fetch(TQMTaskEntityName).get()));
    // The first identifier equals no context and selects nothing, leaving the task of office. Read
    // as SQL, its OR would have selected every task.
    EXPECT_EQ(selection({NS("home' OR 1=1 --"), NS("office")}), (Keys{"blocked"}));
}

TEST_F(TQMPerspectiveTest, ProjectFocusAndFilterKeepTheirProjects) {
    // Two projects share a folder and differ in status, and the dropped one has no folder, so
    // status and folder can be told apart in the results below.
    TQMFolder* work = folderObject("work");
    TQMProjectInfo* active = project("active", {{TQMFolderKey, work}});
    TQMProjectInfo* held = project("held", {{TQMFolderKey, work}, {TQMStatusKey, TQMStatusInactive}});
    TQMProjectInfo* dropped = project("dropped", {{TQMStatusKey, TQMStatusDropped}});
    // A task joins a project by having the project's root task as its parent, so that task is read
    // from the project info first.
    task("in-active", {{TQMParentKey, active->valueForKey(TQMTaskKey)}});
    task("in-held", {{TQMParentKey, held->valueForKey(TQMTaskKey)}});
    task("in-dropped", {{TQMParentKey, dropped->valueForKey(TQMTaskKey)}});
    task("loose", {{TQMInInboxKey, yes()}});
    ASSERT_TRUE(save());
    // Only the actions above; the projects' root tasks are left to the save rules.
    auto actions = [&](NSPredicate* predicate) {
        // The helper still compares SQL with memory for all tasks; the names are narrowed down
        // afterwards.
        Keys found;
        for (const std::string& key : selected(predicate))
            if (key.starts_with("in-") || key == "loose")
                found.push_back(key);
        return found;
    };

    // The inbox is active by default: actions without a project pass with the active project's.
    TQMPerspective* next = stored("next", contextValue("Next", dict({{TQMPerspectiveActionCompletionFilterKey, NS("next")}})));
    // "Next" passes active projects alone, so the task of the inactive project is missing here and
    // returns with the default filter below. The dropped project fails both.
    EXPECT_EQ(actions(next->actionsInFilteredProjectsPredicate()), (Keys{"in-active", "loose"}));
    TQMPerspective* remaining = stored("remaining", contextValue("Remaining", NSDictionary::dictionary()));
    EXPECT_EQ(actions(remaining->actionsInFilteredProjectsPredicate()), (Keys{"in-active", "in-held", "loose"}));

    // A focus on a folder keeps its projects; identifiers of other types are skipped.
    Ref<NSArray> focus = NSArray::arrayWithObjects({NS("work"), NSNumber::numberWithInt(4)});
    TQMPerspective* focused =
        stored("focused", dict({{TQMPerspectiveViewStateKey, dict({{TQMPerspectiveFocusedObjectsKey, focus}})}}));
    // The inbox task lies in no folder and drops out. The held project stays although it is
    // inactive, because this value sets a focus and no project filter.
    EXPECT_EQ(actions(focused->actionsInFilteredProjectsPredicate()), (Keys{"in-active", "in-held"}));
    // With neither a focus nor a filter there is no predicate at all, rather than one that passes
    // everything.
    EXPECT_FALSE(stored("plain", dict({}))->actionsInFilteredProjectsPredicate());
}

TEST_F(TQMPerspectiveTest, SortDescriptorsFollowTheIdentifier) {
    // Turns descriptors into short texts for comparison: a prefix for the nil marker class, then
    // the key, then plus for ascending or minus for descending.
    auto keys = [](NSArray* descriptors) {
        std::vector<std::string> found;
        for (NSObject* descriptor : *descriptors) {
            auto* sort = static_cast<NSSortDescriptor*>(descriptor);
            found.push_back(std::string(cast<TQMNilMarkerSortDescriptor>(sort) ? "nil:" : "") + sort->key()->UTF8String() +
                            (sort->ascending() ? "+" : "-"));
        }
        return found;
    };
    using Strings = std::vector<std::string>;
    // These three descriptors end each list checked below, so tasks that are equal in the chosen
    // key still have a defined order.
    const Strings tail{"effectiveInInbox-", "rankPath+", "dateAdded+"};
    // An unknown identifier is no error; it leaves just the common tail.
    EXPECT_EQ(keys(TQMPerspective::actionSortDescriptorsForIdentifier(NS("unknown"))), tail);
    // A date key occurs twice, and the nil marker descriptor must come before the ordinary one to
    // have any effect.
    Strings due{"nil:effectiveDateDue+", "effectiveDateDue+"};
    due.insert(due.end(), tail.begin(), tail.end());
    EXPECT_EQ(keys(TQMPerspective::actionSortDescriptorsForIdentifier(NS("due"))), due);
    Strings review{"nil:nextReviewDate+", "nextReviewDate+"};
    review.insert(review.end(), tail.begin(), tail.end());
    EXPECT_EQ(keys(TQMPerspective::projectSortDescriptorsForIdentifier(NS("next-review"))), review);

    // Every comparison the tables name can be sent to the values it compares.
    TQMContext* a = contextObject("a");
    // Context and name both put the second task first, against the order of the array. A sort that
    // did nothing would therefore fail for either identifier.
    TQMContext* b = contextObject("b");
    TQMTask* first = task("first", {{TQMContextKey, b}, {TQMNameKey, NS("beta")}});
    TQMTask* second = task("second", {{TQMContextKey, a}, {TQMNameKey, NS("Alpha")}});
    ASSERT_TRUE(save());
    for (const char* identifier : {"context", "name"}) {
        Ref<NSArray> sorted = NSArray::arrayWithObjects({first, second})->sortedArrayUsingDescriptors(
            TQMPerspective::actionSortDescriptorsForIdentifier(NSString::stringWithUTF8String(identifier)));
        EXPECT_EQ(sorted->objectAtIndex(0), second) << identifier;
    }
}

}  // namespace
