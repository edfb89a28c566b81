/*
 * Checks the order and extent of the summary pass, the creation ordinals, fetching by key, the
 * delayed filtering channel, the dump and the number of queries a save makes. The first fixture
 * loads a copy of the model in which four classes are swapped for ones that log their updates
 * instead of computing anything. The log, the hook run on each update and the switch that makes a
 * save raise are shared globals, so SetUp puts them back before each test. The second fixture
 * works with a store and the model's own classes, for results that need real summaries and caches.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "model/TQMIndexPath.h"
#include "model/TQMIsTrue.h"
#include "model/TQMModel.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNull.h"

using namespace tqm_test;

namespace {

// What the recording classes did, in order, and what they do when updated or saved.
std::vector<std::string> updates;
// Runs inside the summary pass, right after the update is logged, so a test can mark or change
// objects in mid-pass.
std::function<void(TQMObject*)> onUpdate;
bool raiseOnWillSave = false;

// An entry is the kind and the object's key, such as "task:child"; the comparisons below depend on
// that form.
void recordUpdate(const char* kind, TQMObject* object) {
    updates.push_back(std::string(kind) + ":" + keyOf(object));
    if (onUpdate)
        onUpdate(object);
}

class RecordingTask : public TQMTask {
    VORN_DECLARE_CLASS(RecordingTask)
public:
    // The base class is not called, so nothing is summed up and what a test sees comes from the
    // order of calls alone.
    void updateSummaries() override { recordUpdate("task", this); }
    void willSave() override {
        // An exception of the platform's fails the save; any other goes on to the caller.
        if (raiseOnWillSave)
            throw std::runtime_error("refused");
        TQMTask::willSave();
    }
};
class RecordingProjectInfo : public TQMProjectInfo {
    VORN_DECLARE_CLASS(RecordingProjectInfo)
public:
    void updateSummaries() override { recordUpdate("project", this); }
};
class RecordingContext : public TQMContext {
    VORN_DECLARE_CLASS(RecordingContext)
public:
    void updateSummaries() override { recordUpdate("context", this); }
};
class RecordingFolder : public TQMFolder {
    VORN_DECLARE_CLASS(RecordingFolder)
public:
    void updateSummaries() override { recordUpdate("folder", this); }
};

VORN_DEFINE_CLASS(RecordingTask, TQMTask)
VORN_DEFINE_CLASS(RecordingProjectInfo, TQMProjectInfo)
VORN_DEFINE_CLASS(RecordingContext, TQMContext)
VORN_DEFINE_CLASS(RecordingFolder, TQMFolder)

// The task model with the recording classes in place of the model's own.
Ref<VYVModel> recordingModel(const vorn_test::TemporaryFolder& folder) {
    std::ifstream source(VORNIX_SOURCE_DIR "/resources/Vornix.xvyv");
    std::stringstream text;
    text << source.rdbuf();
    // Turns class="TQMTask" into class="RecordingTask", and the other three likewise. The closing
    // quote in the pattern leaves longer class names that merely begin the same way untouched.
    std::string model = std::regex_replace(text.str(), std::regex("class=\"TQM(Task|ProjectInfo|Context|Folder)\""),
                                           "class=\"Recording$1\"");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // model is loaded from the same path.
    std::ofstream(folder.path("Recording.xvyv")) << model;
    Ref<NSError> error;
    Ref<VYVModel> loaded = make<VYVModel>()->initWithContentsOfFile_error(
        NSString::stringWithUTF8String(folder.path("Recording.xvyv")), &error);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is noted
    // here and SetUp stops on the null model.
    EXPECT_TRUE(loaded) << (error ? error->description()->UTF8String() : "");
    return loaded;
}

Ref<TQMIndexPath> rankPath(std::initializer_list<uint32_t> indexes) {
    Ref<TQMIndexPath> path = TQMIndexPath::emptyIndexPath();
    for (uint32_t index : indexes)
        path = path->indexPathByAddingIndex(index);
    return path;
}

}  // namespace

// An editing context on a database of the recording model, without a store.
class TQMRecordingContextTest : public TQMStoreTest {
protected:
    void SetUp() override {
        TQMUseSourceTreeResources();
        TQMModel();
        updates.clear();
        onUpdate = nullptr;
        raiseOnWillSave = false;
        model = recordingModel(folder);
        ASSERT_TRUE(model);
        database = make<VYVDatabase>(model);
        ASSERT_TRUE(database->connectToURL_error(folder.url("recording.db"), nullptr));
        context = cast<TQMEditingContext>(make<TQMEditingContext>()->initWithDatabase(database));
    }
    void TearDown() override {
        // Hooks may hold references to locals of the test body, which are gone by now, so the hook
        // goes before the context is reset.
        onUpdate = nullptr;
        context->reset();
        context = nullptr;
    }

    Ref<VYVModel> model;
    Ref<VYVDatabase> database;
};

TEST_F(TQMRecordingContextTest, CreationOrdinalsStartAgainAfterEverySave) {
    EXPECT_EQ(context->nextCreationOrdinal(), 0u);
    EXPECT_EQ(context->nextCreationOrdinal(), 1u);
    EXPECT_EQ(context->nextCreationOrdinal(), 2u);
    ASSERT_TRUE(save());
    EXPECT_EQ(context->nextCreationOrdinal(), 0u);

    // A save that fails: a task without its sequential flag.
    insert(TQMTaskEntityName, "unflagged",
           {{TQMNameKey, NS("unflagged")}, {TQMSequentialKey, nullptr}, {TQMCompleteWhenChildrenCompleteKey, no()}});
    // Counts on once without a check, so that the 0 expected after the failed save can only come
    // from the reset.
    context->nextCreationOrdinal();
    EXPECT_FALSE(save());
    EXPECT_EQ(context->nextCreationOrdinal(), 0u);

    // A save that raises.
    context->nextCreationOrdinal();
    // The unflagged task is still waiting after the failed save; it is the object whose willSave
    // raises here. The exception passes through the save, so the ordinal is reset by a destructor
    // and not by a line after the call.
    raiseOnWillSave = true;
    EXPECT_THROW(save(), std::runtime_error);
    raiseOnWillSave = false;
    EXPECT_EQ(context->nextCreationOrdinal(), 0u);
}

TEST_F(TQMRecordingContextTest, SummaryPassUpdatesTheDeepestFirstAndEachObjectOnce) {
    TQMProjectInfo* info = project("p");
    Ref<TQMTask> root = cast<TQMTask>(info->valueForKey(TQMTaskKey));
    // The pass sorts by the length of the rank path, and the recording classes compute nothing, so
    // the depths 1, 2 and 3 are set by hand.
    root->setValue_forKey(rankPath({0}), TQMRankPathKey);
    TQMTask* child = task("child", {{TQMParentKey, root}, {TQMRankPathKey, rankPath({0, 0})}});
    task("grandchild", {{TQMParentKey, child}, {TQMRankPathKey, rankPath({0, 0, 0})}});
    contextObject("place");
    folderObject("shelf");
    // Every task marks its parent, which in this first cycle was updated already.
    onUpdate = [](TQMObject* object) {
        if (!cast<TQMTask>(object))
            return;
        if (Ref<TQMObject> parent = cast<TQMObject>(object->valueForKey(TQMParentKey)))
            parent->needsSummaryUpdate(NS("test"));
    };
    ASSERT_TRUE(save());
    // The project's root task has the project's key, hence "task:p". The tasks come at depths 3,
    // 2, 1, and the marks on child and p add no second entry because the whole batch counted as
    // updated when the cycle began.
    EXPECT_EQ(updates, (std::vector<std::string>{"project:p", "task:grandchild", "task:child", "task:p",
                                                 "context:place", "folder:shelf"}));
}

TEST_F(TQMRecordingContextTest, AnUpdateThatMarksItsParentUpdatesItInTheNextCycle) {
    TQMTask* root = task("root", {{TQMRankPathKey, rankPath({0})}});
    TQMTask* child = task("child", {{TQMParentKey, root}, {TQMRankPathKey, rankPath({0, 0})}});
    TQMTask* grandchild = task("grandchild", {{TQMParentKey, child}, {TQMRankPathKey, rankPath({0, 0, 0})}});
    ASSERT_TRUE(save());
    // The first save logged all three tasks as inserted; from here the log holds the second save
    // alone.
    updates.clear();
    onUpdate = [](TQMObject* object) {
        if (Ref<TQMObject> parent = cast<TQMObject>(object->valueForKey(TQMParentKey)))
            parent->needsSummaryUpdate(NS("test"));
    };
    grandchild->setValue_forKey(yes(), TQMFlaggedKey);
    // Marked before the pass, and marked again during it: updated once all the same.
    child->needsSummaryUpdate(NS("test"));
    ASSERT_TRUE(save());
    EXPECT_EQ(updates, (std::vector<std::string>{"task:grandchild", "task:child", "task:root"}));
}

TEST_F(TQMRecordingContextTest, ContextsAndFoldersFollowTheProcessedChangesOfTasks) {
    TQMContext* place = contextObject("place");
    task("a", {{TQMContextKey, place}});
    // Starts as true so that the test also fails if the context is never updated.
    bool unprocessedWhenContextUpdated = true;
    onUpdate = [&](TQMObject* object) {
        // Leaves a fresh change behind in the middle of the pass, which has to be processed before
        // the context's turn.
        if (cast<TQMTask>(object))
            object->setValue_forKey(yes(), TQMBlockedKey);
        else
            unprocessedWhenContextUpdated = context->hasUnprocessedChanges();
    };
    ASSERT_TRUE(save());
    EXPECT_FALSE(unprocessedWhenContextUpdated);
}

TEST_F(TQMRecordingContextTest, FetchingByPrimaryKeyNeverAnswersAGoneObject) {
    task("kept");
    TQMTask* deletedBeforeSave = task("deletedBeforeSave");
    TQMTask* deletedAndSaved = task("deletedAndSaved");
    ASSERT_TRUE(save());
    ASSERT_TRUE(context->deleteObject_error(deletedAndSaved, nullptr));
    ASSERT_TRUE(save());
    // This deletion is left unsaved on purpose: the database still has the row, and the context
    // must recognise the object as deleted. The other deletion was saved, so there the row itself
    // is gone.
    ASSERT_TRUE(context->deleteObject_error(deletedBeforeSave, nullptr));

    struct Case {
        const char* key;
        bool found;
    };
    for (const Case& c : {Case{"kept", true}, Case{"deletedBeforeSave", false}, Case{"deletedAndSaved", false},
                          Case{"never", false}}) {
        Ref<NSError> error;
        id result = context->fetchObjectWithPrimaryKey_entityName_error(NSString::stringWithUTF8String(c.key),
                                                                        TQMTaskEntityName, &error);
        if (c.found)
            EXPECT_TRUE(cast<TQMTask>(result)) << c.key;
        else
            EXPECT_EQ(result.get(), NSNull::null()) << c.key;
    }
    Ref<NSError> untouched;
    // An unknown entity gives a plain null and leaves the error unset, unlike an unknown key,
    // which gives NSNull.
    EXPECT_FALSE(context->fetchObjectWithPrimaryKey_entityName_error(NS("kept"), NS("Nothing"), &untouched));
    EXPECT_FALSE(untouched);
}

TEST_F(TQMRecordingContextTest, DelayedFilteringRequestsReachTheRegisteredObservers) {
    int heard = 0;
    Ref<NSObject> observer = make<NSObject>();
    // No observer has registered yet, so there is no notification centre to post to; the request
    // must simply pass. Of the three requests only the middle one may be heard.
    context->postDelayedFilteringRequest();
    context->addObserverForDelayedFilteringRequest_selector(observer, [&](NSNotification* notification) {
        EXPECT_EQ(notification->object(), context.get());
        ++heard;
    });
    context->postDelayedFilteringRequest();
    context->removeObserverForDelayedFilteringRequest(observer);
    context->postDelayedFilteringRequest();
    EXPECT_EQ(heard, 1);
}

class TQMEditingContextTest : public TQMStoreTest {};

TEST_F(TQMEditingContextTest, DumpsTheDatabaseByEntityAndKey) {
    TQMTask* parent = task("parent", {{TQMFlaggedKey, yes()}});
    // 2147483648 is one more than the largest signed 32-bit number, so the dump shows whether
    // indexes are printed as unsigned.
    task("child", {{TQMParentKey, parent}, {TQMRankPathKey, rankPath({2147483648u, 7})}});
    store->setObject_forMetadataKey(NS("v"), NS("k"));
    ASSERT_TRUE(save());
    Ref<NSError> error;
    Ref<NSDictionary> dump = context->dumpAsDictionary(&error);
    ASSERT_TRUE(dump);
    EXPECT_TRUE(cast<NSDictionary>(dump->objectForKey(NS("__metadata__")))->objectForKey(NS("k"))->isEqual(NS("v")));
    auto* tasks = cast<NSDictionary>(dump->objectForKey(TQMTaskEntityName));
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->count(), 2u);
    auto* child = cast<NSDictionary>(tasks->objectForKey(NS("child")));
    EXPECT_TRUE(child->objectForKey(TQMParentKey)->isEqual(NS("parent")));
    EXPECT_TRUE(child->objectForKey(TQMRankPathKey)->isEqual(NS("2147483648, 7")));
    EXPECT_TRUE(child->objectForKey(TQMNameKey)->isEqual(NS("child")));
    // Three kinds of property have no entry: the primary key, a value that is missing, such as the
    // due date, and a to-many relationship, such as the parent's children.
    EXPECT_FALSE(child->objectForKey(TQMPersistentIdentifierKey));
    EXPECT_FALSE(child->objectForKey(TQMDateDueKey));
    auto* parentValues = cast<NSDictionary>(tasks->objectForKey(NS("parent")));
    EXPECT_FALSE(parentValues->objectForKey(TQMChildrenKey));
    EXPECT_TRUE(parentValues->objectForKey(TQMFlaggedKey)->isEqual(yes()));
    // An entity without objects is there all the same, as an empty dictionary.
    EXPECT_EQ(cast<NSDictionary>(dump->objectForKey(TQMPerspectiveEntityName))->count(), 0u);
    // One entry for the metadata and seven for the entities.
    EXPECT_EQ(dump->count(), 8u);
}

TEST_F(TQMEditingContextTest, TheFirstSaveFillsTheCachesWithoutAFetchPerSource) {
    TQMFolder* shelf = folderObject("shelf");
    TQMFolder* inner = folderObject("inner", {{TQMParentKey, shelf}});
    project("active", {{TQMFolderKey, shelf}});
    project("held", {{TQMFolderKey, shelf}, {TQMStatusKey, TQMStatusInactive}});
    TQMContext* place = contextObject("place");
    // Inactive and below place, so it must be missing from the active contexts of both: the top
    // holds empty and place, and place holds none.
    TQMContext* onHold = contextObject("onHold", {{TQMParentKey, place}, {TQMActiveKey, no()}});
    TQMContext* empty = contextObject("empty");
    task("open", {{TQMContextKey, place}, {TQMEffectiveContainingProjectInfoRemainingKey, yes()}});
    task("done", {{TQMContextKey, place}, {TQMEffectiveContainingProjectInfoRemainingKey, yes()},
                  {TQMDateCompletedKey, NSDate::dateWithTimeIntervalSinceReferenceDate(1)}});
    // The save fills caches from all registered objects only for a fresh database, so the test
    // would prove nothing without this.
    ASSERT_TRUE(store->database()->isFreshlyCreated());

    // Counts from before the save until after the last cache is asked, so neither filling the
    // caches nor reading them may run a select.
    QueryCounter queries(store->database());
    ASSERT_TRUE(save());
    auto objectsOf = [](TQMQualifiedRelationshipCacheManager* manager, NSObject* source) {
        Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject_deferFetching(source, true);
        // A source without matches, such as inner, must also have a filled cache: an empty result
        // counts as known and not as still to be fetched.
        EXPECT_TRUE(cache->hasCachedObjects() && !cache->isBatchPopulating()) << cache->shortDescription()->UTF8String();
        return keysOf(cache->objects());
    };
    EXPECT_EQ(objectsOf(caches->allFolderCacheManager(), nullptr), Keys{"shelf"});
    EXPECT_EQ(objectsOf(caches->allFolderCacheManager(), shelf), Keys{"inner"});
    EXPECT_EQ(objectsOf(caches->allFolderCacheManager(), inner), Keys{});
    EXPECT_EQ(objectsOf(caches->folderToActiveProjectInfoCacheManager(), shelf), Keys{"active"});
    EXPECT_EQ(objectsOf(caches->folderToActiveProjectInfoCacheManager(), inner), Keys{});
    EXPECT_EQ(objectsOf(caches->activeContextCacheManager(), nullptr), (Keys{"empty", "place"}));
    EXPECT_EQ(objectsOf(caches->activeContextCacheManager(), place), Keys{});
    EXPECT_EQ(objectsOf(caches->activeContextCacheManager(), onHold), Keys{});
    EXPECT_EQ(objectsOf(caches->contextToRemainingTasksInRemainingProjectsCacheManager(), place), Keys{"open"});
    EXPECT_EQ(objectsOf(caches->contextToRemainingTasksInRemainingProjectsCacheManager(), empty), Keys{});
    EXPECT_EQ(queries.selects, 0);
    // A later save takes the other branch and fills only the caches of newly inserted objects.
    EXPECT_FALSE(store->database()->isFreshlyCreated());
}

namespace {

// Every changed inbox item reads the due-soon interval and whether the inbox is active, and a
// setting that was never stored is looked for in the database each time it is asked for: a save
// looks each setting up once, so its queries do not grow with the items it changed. What it reads
// is the setting as the save finds it, unsaved changes included.
TEST_F(TQMEditingContextTest, ASaveLooksEachSettingUpOnceHoweverManyItemsChanged) {
    Ref<NSDate> inThreeDays = NSDate::dateWithTimeIntervalSinceNow(3 * 86400);
    std::vector<int> selects;
    std::vector<TQMTask*> items;
    // The count is part of each key, as in i4_0 and i64_0, so the second batch does not collide
    // with the first.
    for (int count : {4, 64}) {
        items.clear();
        for (int index = 0; index < count; ++index)
            items.push_back(task(("i" + std::to_string(count) + "_" + std::to_string(index)).c_str(),
                                 {{TQMInInboxKey, yes()}}));
        // Inserting the items is saved outside the counter; what is measured is a save of changed
        // items alone.
        ASSERT_TRUE(save());
        for (TQMTask* item : items)
            item->setDateDue(inThreeDays);
        QueryCounter queries(store->database());
        ASSERT_TRUE(save());
        selects.push_back(queries.selects);
        EXPECT_FALSE(TQMIsTrue(items.front()->valueForKey(TQMIsDueSoonKey))) << "due in three days, soon is two";
    }
    // The two counts are compared with each other and not with a fixed number. One lookup per item
    // would make the second larger by at least 60.
    EXPECT_EQ(selects[0], selects[1]);

    // The interval grows to four days and is not saved beforehand. The new due date, three days
    // and a minute away, makes the item a changed one, so the save works out its due-soon flag
    // again and must now find it true.
    caches->settingWrapper()->setObject_forKey(NSNumber::numberWithDouble(4 * 86400), TQMDueSoonIntervalSetting);
    items.front()->setDateDue(NSDate::dateWithTimeIntervalSinceNow(3 * 86400 + 60));
    ASSERT_TRUE(save());
    EXPECT_TRUE(TQMIsTrue(items.front()->valueForKey(TQMIsDueSoonKey)));
}

}  // namespace
