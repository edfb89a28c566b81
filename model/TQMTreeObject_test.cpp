/*
 * Exercises tree objects in a test store: rank paths, hierarchical names, refused moves, recounts,
 * deletion while a document is read, parent cycles and effective activity, and besides them links,
 * dates and the loading of faults. makeTree lets the tests of refused moves and of cycles run over
 * tasks, contexts and folders alike. Many checks depend on when derived values are renewed: some
 * hold straight after setParent, others only after save or updateSummaries. The fixture's helpers
 * turn index paths and Foundation values into standard types, so that a failed comparison prints
 * its values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "model/TQMActiveObject.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMErrors.h"
#include "model/TQMIndexPath.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "model/VYVEditingContext+TQMExtensions.h"
#include "model/VYVObject+TQMExtensions.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/CFURLPercentEscapes.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSURL.h"

using namespace tqm_test;

namespace {

class TQMTreeObjectTest : public TQMStoreTest {
protected:
    // Compares the names as pointers, so callers pass the entity name constants themselves; what
    // matches neither of the first two becomes a folder.
    TQMTreeObject* makeTree(NSString* entityName, const char* key) {
        if (entityName == TQMTaskEntityName)
            return task(key);
        if (entityName == TQMContextEntityName)
            return contextObject(key);
        return folderObject(key);
    }
    static std::vector<uint32_t> indexesOf(NSObject* path) {
        auto* indexPath = cast<TQMIndexPath>(path);
        std::vector<uint32_t> indexes;
        for (uint32_t i = 0; indexPath && i < indexPath->length(); ++i)
            indexes.push_back(indexPath->indexAtPosition(i));
        return indexes;
    }
    // Null becomes "(null)", which keeps it apart from an empty string in the comparisons below.
    static std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }
};

// A rank maps to an index by adding 2147483648, so that unsigned comparison of paths keeps the
// signed order of ranks: the smallest rank gives 0, -1 gives 2147483647 and 0 gives 2147483648.
// The parent's rank 7 becomes 2147483655 and leads each child's path.
TEST_F(TQMTreeObjectTest, RankPathsOrderSignedRanksAsUnsignedIndexes) {
    const std::pair<int32_t, uint32_t> cases[] = {
        {INT32_MIN, 0u}, {-1, 2147483647u}, {0, 2147483648u}, {INT32_MAX, 4294967295u}};
    TQMContext* parent = contextObject("parent", {{TQMRankKey, NSNumber::numberWithInt(7)}});
    int next = 0;
    for (const auto& [rank, index] : cases) {
        std::string key = "c" + std::to_string(next++);
        TQMContext* child = contextObject(key.c_str(), {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        child->setParent(parent);
        EXPECT_EQ(indexesOf(child->rankPath()), (std::vector<uint32_t>{2147483655u, index})) << rank;
    }
}

TEST_F(TQMTreeObjectTest, HierarchicalNamesJoinTheContainersNamesWithTheSeparatorSetting) {
    TQMContext* a = contextObject("A");
    TQMContext* b = contextObject("B");
    b->setParent(a);
    EXPECT_EQ(text(b->hierarchicalName()), "A : B");

    // The new separator shows at once in b's name, with no renewal in between. It is used as it
    // stands, while the default one puts spaces around its colon.
    caches->settingWrapper()->setObject_forKey(NS("/"), TQMNamedObjectHierarchicalNameSeparatorSetting);
    EXPECT_EQ(text(b->hierarchicalName()), "A/B");
    // An empty name is replaced by a placeholder for its entity, so the joined name keeps a part
    // for each container.
    a->setName(NS(""));
    EXPECT_EQ(text(b->hierarchicalName()), "untitled context/B");

    // Only a project's root task has a hierarchical name; its folder's name leads it.
    TQMFolder* folder = folderObject("F");
    TQMProjectInfo* info = project("P", {{TQMFolderKey, folder}});
    auto* root = cast<TQMTask>(info->valueForKey(TQMTaskKey).get());
    // The root task's attributes are renewed by hand, as the test does not save before it reads
    // the name.
    root->updateLocalTransientHierarchyAttributes();
    EXPECT_EQ(text(root->hierarchicalName()), "F/P");
    TQMTask* action = task("action");
    action->setParent(root);
    // The result is an empty string, not null, which text() would show as "(null)".
    EXPECT_EQ(text(action->hierarchicalName()), "");
}

TEST_F(TQMTreeObjectTest, RefusesMovesIntoTheObjectsOwnSubtree) {
    for (NSString* entityName : {TQMTaskEntityName, TQMContextEntityName, TQMFolderEntityName}) {
        std::string prefix = entityName->UTF8String();
        TQMTreeObject* top = makeTree(entityName, (prefix + "-top").c_str());
        TQMTreeObject* middle = makeTree(entityName, (prefix + "-middle").c_str());
        TQMTreeObject* bottom = makeTree(entityName, (prefix + "-bottom").c_str());
        middle->setParent(top);
        bottom->setParent(middle);

        // Both kinds of refusal: the object itself, and a descendant two levels down that only a
        // walk up through middle can find.
        for (TQMTreeObject* proposed : {top, bottom}) {
            Ref<NSError> error;
            EXPECT_FALSE(top->setParent_error(proposed, &error)) << prefix;
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), TQMModelErrorInvalidParent);
            EXPECT_EQ(text(error->localizedDescription()), "Parent not valid.");
            EXPECT_EQ(top->parent(), nullptr);
            EXPECT_FALSE(top->canBeContainedBy(proposed));
        }
        // The three ways in treat the same refusal differently: setParent_error reports it,
        // setParent raises, and setContainerFromDescription leaves the object in place without a
        // word.
        EXPECT_THROW(top->setParent(bottom), NSException);
        top->setContainerFromDescription(TQMContainerDescription::containerDescriptionWithContainer_entityName(
            bottom, entityName));
        EXPECT_EQ(top->parent(), nullptr);

        EXPECT_TRUE(bottom->canBeContainedBy(top));
        EXPECT_TRUE(bottom->canBeContainedBy(nullptr));
        EXPECT_TRUE(bottom->isDescendantOfObject(top));
        EXPECT_FALSE(top->isDescendantOfObject(top));
    }
    EXPECT_FALSE(contextObject("c")->canBeContainedBy(task("t")));
}

// However a sub-folder comes under its parent, by its setter or by key (as editors and
// repetition copies set it), it renews the tree the same way: its rank path deepens, so that the
// summary pass adds it up before its parent, and the parent recounts its children.
TEST_F(TQMTreeObjectTest, AParentSetByKeyRenewsTheHierarchyAsTheSetterDoes) {
    using Move = void (*)(TQMTreeObject*, TQMTreeObject*);
    const std::pair<const char*, Move> moves[] = {
        {"setter", [](TQMTreeObject* child, TQMTreeObject* parent) { child->setParent(parent); }},
        {"key", [](TQMTreeObject* child, TQMTreeObject* parent) { child->setValue_forKey(parent, TQMParentKey); }}};
    auto dueSoon = [](NSObject* folder) {
        return cast<NSNumber>(folder->valueForKey(TQMNumberOfDueSoonTasksKey).get())->unsignedIntValue();
    };
    for (const auto& [way, move] : moves) {
        SCOPED_TRACE(way);
        std::string prefix = way;
        TQMFolder* top = folderObject((prefix + "-top").c_str());
        TQMFolder* sub = folderObject((prefix + "-sub").c_str());
        // Each folder gets one project with one task due in an hour, so each has one due-soon task
        // of its own.
        for (TQMFolder* folder : {top, sub}) {
            std::string name = keyOf(folder);
            TQMProjectInfo* held = project((name + "-project").c_str(), {{TQMFolderKey, folder}});
            TQMTask* soon = task((name + "-soon").c_str(), {{TQMDateDueKey, NSDate::dateWithTimeIntervalSinceNow(3600)}});
            soon->setParent(held->task());
        }
        ASSERT_TRUE(save());
        // Here sub still stands at the top level, so top counts its own task alone.
        ASSERT_EQ(dueSoon(top), 1u);

        move(sub, top);
        EXPECT_EQ(indexesOf(sub->rankPath()).size(), 2u);
        EXPECT_EQ(top->childrenCount(), 1u);
        ASSERT_TRUE(save());
        // Top's own task and the one that came with sub make 2.
        EXPECT_EQ(dueSoon(top), 2u);

        TQMContext* place = contextObject((prefix + "-place").c_str());
        TQMContext* corner = contextObject((prefix + "-corner").c_str());
        move(corner, place);
        EXPECT_EQ(indexesOf(corner->rankPath()).size(), 2u);
        EXPECT_EQ(place->childrenCount(), 1u);
    }
}

// A transaction that deletes objects: the delete rule sets each deleted object's own parent to
// none by key, which notes its renewal for the end of the reading, and then turns it into a
// fault. The renewal at the end leaves the deleted objects alone, as faults (filling one raises
// when the store never had its row, and loads a deleted object's values again when it had), and
// renews the survivors: a sub-context whose parent was deleted climbs to the top level.
TEST_F(TQMTreeObjectTest, ObjectsDeletedWhileADocumentIsReadAreLeftOutOfTheRenewalAtItsEnd) {
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "unsaved");
        std::string prefix = saved ? "saved-" : "unsaved-";
        auto named = [&](const char* name) { return prefix + name; };
        TQMTask* top = task(named("top").c_str());
        TQMTask* middle = task(named("middle").c_str());
        TQMTask* bottom = task(named("bottom").c_str());
        middle->setParent(top);
        bottom->setParent(middle);
        TQMTask* sibling = task(named("sibling").c_str());
        sibling->setParent(top);
        TQMContext* home = contextObject(named("home").c_str());
        TQMContext* desk = contextObject(named("desk").c_str());
        desk->setParent(home);
        if (saved)
            ASSERT_TRUE(save());
        ASSERT_EQ(indexesOf(desk->rankPath()).size(), 2u);

        context->setReadingDocument(true);
        ASSERT_TRUE(context->deleteObject_error(home, nullptr));
        ASSERT_TRUE(context->deleteObject_error(middle, nullptr));
        // Setting the flag back to false is what runs the noted renewals, hence the check here
        // that nothing raises.
        EXPECT_NO_THROW(context->setReadingDocument(false));

        // The task bottom is not deleted directly; it goes with its parent middle, whereas desk
        // outlives its parent home.
        for (TQMNamedObject* deleted : std::initializer_list<TQMNamedObject*>{middle, bottom, home})
            EXPECT_TRUE(deleted->hasBeenDeletedOrInvalidated() && (deleted->isFault() || deleted->isInvalid()))
                << keyOf(deleted);
        EXPECT_EQ(desk->parent(), nullptr);
        EXPECT_EQ(indexesOf(desk->rankPath()).size(), 1u);
        EXPECT_EQ(indexesOf(sibling->rankPath()).size(), 2u);
        // Of top's two children, middle is gone and sibling is left.
        EXPECT_EQ(top->childrenCount(), 1u);
        EXPECT_TRUE(save());
    }
}

// Two devices move A under B and B under A: once both moves meet, the parents form a cycle.
TEST_F(TQMTreeObjectTest, ParentCyclesEndEveryWalkAndTheSummaryPassBreaksThem) {
    for (NSString* entityName : {TQMTaskEntityName, TQMContextEntityName, TQMFolderEntityName}) {
        for (int length : {2, 3}) {
            std::string prefix = std::string(entityName->UTF8String()) + std::to_string(length);
            // Each member is put under the next, the last under the first. For length 3: 0 under
            // 1, 1 under 2, 2 under 0. So cycle[1] is the first one's parent and cycle[length - 1]
            // its child.
            std::vector<TQMTreeObject*> cycle;
            for (int i = 0; i < length; ++i)
                cycle.push_back(makeTree(entityName, (prefix + "-" + std::to_string(i)).c_str()));
            // As a transaction from another device sets them: straight into the stored values.
            for (int i = 0; i < length; ++i)
                cycle[i]->setValue_forKey(cycle[(i + 1) % length], TQMParentKey);

            TQMTreeObject* first = cycle[0];
            EXPECT_TRUE(first->isOnParentCycle()) << prefix;
            EXPECT_TRUE(first->isDescendantOfObject(cycle[1]));
            // Each member stands in the path once; the walk ends when it would meet the first one
            // again.
            EXPECT_EQ(pathWithParentKey(first, TQMParentKey)->count(), NSUInteger(length));
            // A path extends its container's once; round a cycle it ends instead of growing.
            EXPECT_TRUE(first->updateLocalTransientHierarchyAttributes());
            EXPECT_GE(indexesOf(first->rankPath()).size(), 1u);
            EXPECT_LE(indexesOf(first->rankPath()).size(), size_t(length));
            // Its one child is cycle[length - 1]. The recount has to end although the members of
            // the ring lead back to each other.
            EXPECT_EQ(first->childrenCount(), 1u);
            first->recursiveNeedsSummaryUpdate(NS("test"));
            // The inactive parent cycle[1] has to switch off first, and the calculation has to end
            // on the ring.
            if (auto* active = cast<TQMActiveObject>(first)) {
                cycle[1]->setValue_forKey(no(), TQMActiveKey);
                EXPECT_FALSE(TQMActiveObject::calculateEffectiveActive(active));
            }
            // A flag set on first has to reach its child cycle[length - 1], and the update has to
            // end on the ring as well.
            if (auto* flaggedTask = cast<TQMTask>(first)) {
                flaggedTask->setValue_forKey(yes(), TQMFlaggedKey);
                flaggedTask->_updateEffectiveFlaggedIfNeeded(false);
                EXPECT_TRUE(cast<NSNumber>(cycle[length - 1]->valueForKey(TQMEffectiveFlaggedKey).get())->boolValue());
            }
            Ref<NSMutableSet> reached = NSMutableSet::set();
            addObjectsAcrossToOneRelationshipNamed_toSet(first, TQMParentKey, reached);
            EXPECT_EQ(reached->count(), NSUInteger(length));

            // Which member loses its parent is left open; what counts is that no ring remains.
            context->updateSummaries();
            for (TQMTreeObject* member : cycle)
                EXPECT_FALSE(member->isOnParentCycle()) << prefix;
        }
    }
}

TEST_F(TQMTreeObjectTest, DroppingAnAncestorSwitchesOffTheSubtreeAndRestoresIt) {
    TQMFolder* top = folderObject("top");
    TQMFolder* middle = folderObject("middle");
    TQMFolder* bottom = folderObject("bottom");
    middle->setParent(top);
    bottom->setParent(middle);
    // The folder bottom is switched off on its own account, so that the end of the test can tell
    // its own setting from what it inherits.
    bottom->setValue_forKey(no(), TQMActiveKey);
    auto effective = [](TQMActiveObject* object) { return cast<NSNumber>(object->effectiveActive().get())->boolValue(); };

    top->setValue_forKey(no(), TQMActiveKey);
    EXPECT_FALSE(effective(middle));
    EXPECT_FALSE(effective(bottom));
    // The stored value stays as it was: only the effective one follows the ancestor, which makes
    // the restoring possible.
    EXPECT_TRUE(cast<NSNumber>(middle->valueForKey(TQMActiveKey).get())->boolValue());

    top->setValue_forKey(yes(), TQMActiveKey);
    // The folder middle comes back, being active itself; bottom stays off by its own setting.
    EXPECT_TRUE(effective(middle));
    EXPECT_FALSE(effective(bottom));
    EXPECT_TRUE(middle->hidden()->boolValue() == false && bottom->effectiveHidden()->boolValue());
}

TEST_F(TQMTreeObjectTest, LinksNameTheObjectsOfTheFirstObjectsClassWithEscapedParts) {
    TQMTask* first = task("t1");
    TQMTask* second = task("t2");
    TQMContext* other = contextObject("c1");
    auto link = [](NSURL* url) { return std::string(url->absoluteString()->UTF8String()); };

    // The first object decides the kind of link; the context is left out without an error, though
    // it was in the list.
    EXPECT_EQ(link(TQMDatedObject::urlForObjects_inFile(NSArray::arrayWithObjects({first, other}), nullptr)),
              "vornix:///task/t1");
    EXPECT_EQ(link(TQMDatedObject::urlForObjects_inFile(NSArray::arrayWithObjects({first, second}), nullptr)),
              "vornix:///task/t2,t1");
    EXPECT_EQ(link(TQMDatedObject::urlForObjects_inFile(NSArray::array(), NS("/tmp/x"))), "vornix:///tmp/x");
    EXPECT_EQ(link(other->urlInFile(nullptr)), "vornix:///context/c1");

    // Characters with a meaning in links are escaped: space as %20, # as %23, ? as %3F, & as %26
    // and % as %25. Unescaped, the # would start a fragment and the ? in the file name a query.
    // The slashes between the parts of the path stay.
    Ref<NSURL> escaped = TQMDatedObject::urlForPersistentIdentifiers_type_inFile_search(
        NSArray::arrayWithObjects({NS("a b")}), NS("task"), NS("/tmp/my file#1?&%.db"), NS("fish & chips? 100% #1"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(link(escaped), "vornix:///tmp/my%20file%231%3F%26%25.db/task/a%20b?search=fish%20%26%20chips%3F%20100%25%20%231");
    // The query still carries its escapes; undoing them must give back the search text as it was
    // passed in.
    Ref<NSString> query = escaped->query();
    EXPECT_EQ(text(CFURLCreateStringByReplacingPercentEscapes(query, NS(""))), "search=fish & chips? 100% #1");
}

TEST_F(TQMTreeObjectTest, DatesAndOrdinalsComeFromTheSave) {
    TQMTask* first = task("first");
    TQMTask* second = task("second");
    EXPECT_LT(cast<NSNumber>(first->creationOrdinal().get())->intValue(),
              cast<NSNumber>(second->creationOrdinal().get())->intValue());
    ASSERT_TRUE(save());
    // Both dates are the date of the save, not of the creation: 1000 seconds after the reference
    // date, as the fixture's save() sets it.
    EXPECT_EQ(text(first->dateAdded()), text(NSDate::dateWithTimeIntervalSinceReferenceDate(1000)));
    EXPECT_EQ(text(first->dateModified()), text(first->dateAdded()));

    // A material change dates the object; a new rank alone does not.
    first->setValue_forKey(NS("renamed"), TQMNameKey);
    second->setValue_forKey(NSNumber::numberWithInt(5), TQMRankKey);
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(2000), nullptr));
    EXPECT_EQ(text(first->dateModified()), text(NSDate::dateWithTimeIntervalSinceReferenceDate(2000)));
    EXPECT_EQ(text(second->dateModified()), text(NSDate::dateWithTimeIntervalSinceReferenceDate(1000)));

    // The deletion copies outlive the deletion.
    Ref<TQMTask> deleted = second;
    ASSERT_TRUE(context->deleteObject_error(second, nullptr));
    ASSERT_TRUE(save());
    EXPECT_TRUE(deleted->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(text(deleted->dateAdded()), text(NSDate::dateWithTimeIntervalSinceReferenceDate(1000)));
}

TEST_F(TQMTreeObjectTest, FetchFaultsLoadsInPartsBelowTheVariableLimit) {
    std::vector<Ref<VYVObjectID>> ids;
    for (int i = 0; i < 45; ++i) {
        std::string key = "t" + std::to_string(i);
        ids.push_back(task(key.c_str())->objectID());
    }
    ASSERT_TRUE(save());
    context->reset();

    Ref<NSMutableArray> faults = NSMutableArray::array();
    for (const auto& objectID : ids)
        faults->addObject(VYVEditingContextObjectOrFaultForID(context, objectID));
    // Lowers SQLite's limit on bound variables for this connection, which brings the batch size
    // down to the 20 asserted next.
    sqlite3_limit(store->database()->_sqlite(), SQLITE_LIMIT_VARIABLE_NUMBER, 36);
    ASSERT_EQ(TQMFaultFetchBatchSize(context), 20u);

    int faultCount = 0;
    for (NSObject* object : *faults)
        faultCount += cast<VYVObject>(object)->isFault();
    ASSERT_EQ(faultCount, 45);
    QueryCounter counter(store->database());
    Ref<NSError> error;
    ASSERT_TRUE(fetchFaults_error(context, faults, &error));
    // Loading 45 faults in batches of 20 takes three queries: 20, 20 and 5.
    EXPECT_EQ(counter.selects, 3);
    for (NSObject* object : *faults)
        EXPECT_FALSE(cast<VYVObject>(object)->isFault());
}

}  // namespace
