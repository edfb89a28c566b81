/*
 * Checks how contexts and folders map status words to their state, how both sum counts up their
 * trees, and which members of a list of sections remain as the top ones. The tests build small
 * trees in the fixture's store, set flags or counts by key and compare the sums. Context getters
 * recount by themselves once the counts are marked invalid, while the folder tests call
 * updateSummaries, on the inner folder before the outer one where the sums are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMFolder.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSArray.h"

using namespace tqm_test;

namespace {

class TQMContextFolderTest : public TQMStoreTest {
protected:
    // An open action of the context that counts as remaining, with the given flags.
    TQMTask* action(const char* key, TQMContext* where, std::initializer_list<std::pair<NSString*, id>> flags = {}) {
        // The flags go in after these defaults, so a flag with the same key replaces the default.
        TQMTask* made = task(key, {{TQMContextKey, where}, {TQMEffectiveContainingProjectInfoRemainingKey, yes()},
                                   {TQMInInboxKey, no()}});
        for (const auto& [name, value] : flags)
            made->setValue_forKey(value, name);
        return made;
    }
    // A missing value reads as 0, so an expected 0 does not prove that the count was ever stored.
    static unsigned count(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        return cast<NSNumber>(value.get()) ? cast<NSNumber>(value.get())->unsignedIntValue() : 0;
    }
};

TEST_F(TQMContextFolderTest, StatusWordsMapToTheTwoSwitches) {
    struct Case {
        const char* word;
        bool active;
        bool allows;
        const char* readBack;
    } cases[] = {{"active", true, true, "active"},
                 {"inactive", true, false, "inactive"},
                 {"dropped", false, true, "dropped"},
                 {"done", true, true, "active"},
                 {"anything", true, true, "active"}};
    // One context serves all cases in turn, so the order of the table also tests what a word
    // leaves behind: dropped follows inactive and must set allowsNextAction back to true.
    TQMContext* context = contextObject("c");
    TQMFolder* folder = folderObject("f");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        context->setValue_forKey(NSString::stringWithUTF8String(c.word), TQMStatusKey);
        EXPECT_EQ(cast<NSNumber>(context->active())->boolValue(), c.active);
        EXPECT_EQ(cast<NSNumber>(context->allowsNextAction())->boolValue(), c.allows);
        EXPECT_EQ(context->prohibitsNextAction(), !c.allows);
        EXPECT_EQ(context->status()->UTF8String(), std::string(c.readBack));

        // In these cases a folder reads back each word but active as dropped, inactive included,
        // whereas a context takes unknown words as active. A null status, set after the loop,
        // makes the folder active.
        folder->setStatus(NSString::stringWithUTF8String(c.word));
        EXPECT_EQ(folder->status()->UTF8String(), std::string(std::string(c.word) == "active" ? "active" : "dropped"));
    }
    folder->setStatus(nullptr);
    EXPECT_TRUE(folder->status()->isEqualToString(TQMStatusActive));
}

TEST_F(TQMContextFolderTest, ContextCountsAddActiveChildrenOnlyWhileEffectivelyActive) {
    TQMContext* top = contextObject("top");
    TQMContext* child = contextObject("child");
    TQMContext* dropped = contextObject("dropped", {{TQMActiveKey, no()}});
    child->setParent(top);
    dropped->setParent(top);
    // top has two remaining tasks of its own, of which t1 is blocked; child adds c1 and c2, both
    // available, which gives 4 remaining and 3 available. t2 counts as overdue and not as due
    // soon, and c2 is held back by its future start date, so c1 is the one due-soon task. d1 does
    // not reach top because its context is dropped, and the completed task counts nowhere.
    action("t1", top, {{TQMBlockedKey, yes()}});
    action("t2", top, {{TQMIsOverdueKey, yes()}, {TQMIsDueSoonKey, yes()}});
    action("c1", child, {{TQMIsDueSoonKey, yes()}});
    action("c2", child, {{TQMIsDueSoonKey, yes()}, {TQMBlockedByFutureStartDateKey, yes()}});
    action("d1", dropped, {{TQMIsOverdueKey, yes()}});
    action("done", top, {{TQMDateCompletedKey, NSDate::date()}});
    ASSERT_TRUE(save());

    EXPECT_EQ(count(child, TQMLocalNumberOfDueSoonTasksKey), 1u);
    EXPECT_EQ(top->totalTaskCount(), 4u);
    EXPECT_EQ(count(top, TQMAvailableTaskCountKey), 3u);
    EXPECT_EQ(count(top, TQMLocalNumberOfOverdueTasksKey), 1u);
    EXPECT_EQ(top->overdueTaskCount(), 1u);
    EXPECT_EQ(top->dueSoonTaskCount(), 1u);

    // Dropping the top context leaves its own tasks counted but no longer adds its children's.
    top->setStatus(TQMStatusDropped);
    EXPECT_FALSE(cast<NSNumber>(child->effectiveActive())->boolValue());
    top->invalidateChildCounts();
    // The 2 are t1 and t2; due soon falls to 0 because c1 belongs to the child.
    EXPECT_EQ(top->totalTaskCount(), 2u);
    EXPECT_EQ(top->dueSoonTaskCount(), 0u);

    // A change of a child marks the ancestors for recounting.
    top->setStatus(TQMStatusActive);
    action("c3", child);
    context->processPendingChanges();
    child->invalidateChildCounts();
    EXPECT_EQ(top->totalTaskCount(), 5u);
}

TEST_F(TQMContextFolderTest, CountsAndInvalidationEndOnCyclesOfParents) {
    TQMContext* a = contextObject("a");
    TQMContext* b = contextObject("b");
    b->setParent(a);
    action("t", a);
    action("u", b);
    // Two devices each moved one context under the other.
    VYVObjectSetPrimitiveValueIfChanged(a, TQMParentKey, b, nullptr);
    // a and b are now each other's parent, so a walk up from either has to stop by itself.
    a->invalidateChildCounts();
    b->invalidateChildCounts();
    // A lower bound, since in a cycle the total may or may not include b's task; a's own task is
    // the part that is certain.
    EXPECT_GE(a->totalTaskCount(), 1u);
    a->setStatus(TQMStatusDropped);
    a->setStatus(TQMStatusActive);

    TQMFolder* f = folderObject("f");
    TQMFolder* g = folderObject("g");
    g->setParent(f);
    project("p", {{TQMFolderKey, g}, {TQMNumberOfOverdueTasksKey, NSNumber::numberWithUnsignedInt(2)}});
    VYVObjectSetPrimitiveValueIfChanged(f, TQMParentKey, g, nullptr);
    f->updateSummaries();
    g->updateSummaries();
    ASSERT_TRUE(save());
    // The save is expected to break the loop of folders by clearing at least one parent.
    EXPECT_TRUE(f->parent() == nullptr || g->parent() == nullptr);
}

TEST_F(TQMContextFolderTest, FolderCountsSumActiveProjectsAndSubfolders) {
    TQMFolder* top = folderObject("top");
    TQMFolder* inner = folderObject("inner");
    inner->setParent(top);
    auto number = [](unsigned value) { return NSNumber::numberWithUnsignedInt(value); };
    TQMProjectInfo* p = project("p", {{TQMFolderKey, top}});
    project("single", {{TQMFolderKey, top}, {TQMContainsSingletonActionsKey, yes()}});
    TQMProjectInfo* held = project("held", {{TQMFolderKey, top}, {TQMStatusKey, TQMStatusInactive}});
    TQMProjectInfo* q = project("q", {{TQMFolderKey, inner}});
    ASSERT_TRUE(save());
    // The projects' own counts, as their actions would make them (the save recounts them from
    // their actions, of which these have none).
    p->setValue_forKey(number(1), TQMNumberOfDueSoonTasksKey);
    p->setValue_forKey(number(2), TQMNumberOfOverdueTasksKey);
    p->setValue_forKey(number(3), TQMNumberOfAvailableTasksKey);
    held->setValue_forKey(number(9), TQMNumberOfAvailableTasksKey);
    q->setValue_forKey(number(4), TQMNumberOfOverdueTasksKey);

    // The open, unblocked project p counts as one more available item; the single-actions
    // project does not, and the project on hold adds nothing.
    inner->updateSummaries();
    top->updateSummaries();
    EXPECT_EQ(count(inner, TQMNumberOfOverdueTasksKey), 4u);
    EXPECT_EQ(count(top, TQMNumberOfDueSoonTasksKey), 1u);
    // Overdue is 2 from p and 4 from q through inner. The 5 available are 3 tasks of p, 1 for p
    // itself and 1 that comes up from inner, where q is an open project too.
    EXPECT_EQ(count(top, TQMNumberOfOverdueTasksKey), 6u);
    EXPECT_EQ(count(top, TQMNumberOfAvailableTasksKey), 5u);

    top->setStatus(TQMStatusDropped);
    top->updateSummaries();
    // A dropped folder shows none of these counts, while a dropped context keeps those of its own
    // tasks.
    for (NSString* key : {TQMNumberOfDueSoonTasksKey, TQMNumberOfOverdueTasksKey, TQMNumberOfAvailableTasksKey})
        EXPECT_EQ(count(top, key), 0u);
}

TEST_F(TQMContextFolderTest, TopSectionsLeaveOutWhatAnotherMemberContains) {
    TQMFolder* top = folderObject("top");
    TQMFolder* inner = folderObject("inner");
    inner->setParent(top);
    TQMProjectInfo* nested = project("nested", {{TQMFolderKey, inner}});
    TQMProjectInfo* loose = project("loose");
    TQMContext* other = contextObject("c");

    // nested and inner both lie below top, which is in the list, so top stands for them; the
    // context is left out of the result.
    Ref<NSSet> found =
        TQMFolder::topSectionsForSections(NSArray::arrayWithObjects({nested, inner, top, loose, other}));
    EXPECT_EQ(keysOf(found.get()), (Keys{"loose", "top"}));
    // Only folders in the given list take in others: top is inner's parent but is not listed, so
    // inner stays.
    EXPECT_EQ(keysOf(TQMFolder::topSectionsForSections(NSArray::arrayWithObjects({nested, inner})).get()),
              (Keys{"inner"}));
    EXPECT_FALSE(TQMObjectOrAncestorIsInSet(nullptr, NSSet::setWithObject(top)));
}

}  // namespace
