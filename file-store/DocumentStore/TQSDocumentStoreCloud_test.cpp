// The store's cloud side over the simulated cloud: the access question, the metadata query that
// opens the cloud scope to scans, automatic downloads and moves into a cloud folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/CloudDownloadState.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/SystemConfiguration/SCNetworkReachability.h"

using namespace document_store_test;

namespace {

// Answers every reachability question with the flags a test has set, whatever the target, so that
// the kind of link doesn't depend on the machine running the tests.
class FixedFlags : public SCNetworkReachabilityFlagSource {
public:
    // Reachable without the cellular bit, which is what the wi-fi case uses.
    SCNetworkReachabilityFlags flags = kSCNetworkReachabilityFlagsReachable;
    bool flagsForTarget(SCNetworkReachability*, SCNetworkReachabilityFlags* out) override {
        *out = flags;
        return true;
    }
    // A change of flags is not announced to anyone, so a test has to set them before it makes the
    // store that reads them.
    void startWatching(std::function<void()>) override {}
    void stopWatching() override {}
};

// Picks the waiting item with the first name and records each choice.
class DownloadingDelegate : public RecordingDelegate {
public:
    // The set has no order to rely on, so the smallest path is chosen to make the sequence of
    // downloads repeatable. An empty set gives null and records nothing.
    TQSDocumentStoreFileItem* documentStore_preferredFileItemForNextAutomaticDownload(TQSDocumentStore*, NSSet* waiting) override {
        TQSDocumentStoreFileItem* first = nullptr;
        for (const id& object : *waiting) {
            auto* item = cast<TQSDocumentStoreFileItem>(object.get());
            if (!first || itemPath(item) < itemPath(first))
                first = item;
        }
        if (first)
            events.push_back("request " + name(first));
        return first;
    }
    // The file name alone, so that expected values don't contain the temporary folder's path.
    static std::string name(TQSDocumentStoreFileItem* item) { return std::filesystem::path(itemPath(item)).filename().string(); }

    // One log for two writers: the choices made here and the finished notifications that the test
    // adds, so that their order can be compared as a whole.
    std::vector<std::string> events;
};

// A sorted set of names, so comparisons don't depend on the order in which a scan found the items.
std::set<std::string> names(NSSet* items) {
    std::set<std::string> found;
    for (const id& object : *items)
        found.insert(DownloadingDelegate::name(cast<TQSDocumentStoreFileItem>(object.get())));
    return found;
}

TQPreference* preference(const char* key) { return TQPreference::preferenceForKey(NSString::stringWithUTF8String(key).get()); }

// Each test starts with an empty local folder and an empty cloud folder, and ends with its stores
// retired and the shared preferences back at their defaults. The container folder is shared by the
// suite, so whatever a test leaves outside those two folders is still there for the next.
class TQSDocumentStoreCloudTest : public testing::Test {
protected:
    // One container folder for the suite: the user defaults stay with the first one they met.
    static void SetUpTestSuite() {
        home = new vorn_test::TemporaryFolder("document-store-cloud");
        // The environment has to be in place before the first test asks for the container, because
        // SetUp already derives the cloud path from it.
        setenv("VORNIX_HOME", home->root().c_str(), 1);
        unsetenv("VORNIX_CLOUD");
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }

    // The cloud path is asked from the store rather than put together here, so the tests write
    // where the store looks. Both folders are emptied first, since a file left by an earlier test
    // would upset the item counts.
    void SetUp() override {
        useDocumentTypes(true);
        cloud = TQSDocumentStore::_ubiquityContainerURL()->path()->UTF8String() + std::string("/Documents");
        std::filesystem::remove_all(cloud);
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(cloud);
        std::filesystem::create_directories(documents);
    }
    void TearDown() override {
        // The loop ends because retire takes the store out of the list. Stores go before the
        // preferences are restored, so that no query is still running when the answer is
        // withdrawn.
        while (!stores.empty())
            retire(stores.back().get());
        for (const char* key : {"TQSDocumentStoreUserWantsUbiquity", "TQSDocumentStoreDisableUbiquity",
                                "TQSDocumentStoreMaximumAutomaticDownloadSize"})
            preference(key)->restoreDefaultValue();
        // The flag source is global, so one test's fixed link must not reach the next.
        SCNetworkReachabilitySetFlagSource(nullptr);
    }

    // Returns only once the first scan has finished, so a test can look at the items at once. That
    // scan sees the cloud only if the query has gathered by then; a test that needs cloud items
    // must give the yes beforehand or wait for them.
    Ref<TQSDocumentStore> makeCloudStore(TQSDocumentStoreDelegate* storeDelegate) {
        bool scanned = false;
        Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents).get()).get(),
            TQSDocumentStore::defaultUbiquitousScopes().get(), storeDelegate, [&] { scanned = true; });
        EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return scanned; })) << "no first scan";
        // The fixture holds the store too, so it stays alive until it is retired, even if the test
        // lets go of its own reference.
        stores.push_back(store);
        return store;
    }
    // A store's delegate lives no longer than its test (or its case): no scan the query started
    // may reach the delegate after it, even while the scan still holds the store.
    void retire(TQSDocumentStore* store) {
        // The order matters: the query is stopped so that it starts no new scan, then the work
        // under way is waited for, and only then is the fixture's reference dropped.
        store->_stopMetadataQuery();
        EXPECT_TRUE(settle(store));
        std::erase_if(stores, [&](const Ref<TQSDocumentStore>& made) { return made.get() == store; });
    }

    static vorn_test::TemporaryFolder* home;
    // Built from the suite's folder for each test object, which works because the test framework
    // runs SetUpTestSuite before it constructs the first fixture.
    std::string documents = home->path("Local");
    std::string cloud;
    RecordingDelegate delegate;
    // Declared after the delegate, so it is destroyed first and no store held here outlives the
    // delegate it was given.
    std::vector<Ref<TQSDocumentStore>> stores;
};

vorn_test::TemporaryFolder* TQSDocumentStoreCloudTest::home = nullptr;

}  // namespace

// Walks one preference through no answer, no, yes and signed out, then turns the feature off as a
// whole. The steps build on each other: the yes must be stored before the sign-out can show that
// it is forgotten.
TEST_F(TQSDocumentStoreCloudTest, TheAccessQuestionIsAskedWhileThereIsAContainerAndNoAnswer) {
    vorn_test::ScopedEnvironment environment;
    TQPreference* wants = preference("TQSDocumentStoreUserWantsUbiquity");
    EXPECT_TRUE(TQSDocumentStore::canPromptForUbiquityAccess());
    EXPECT_TRUE(TQSDocumentStore::shouldPromptForUbiquityAccess());
    EXPECT_FALSE(TQSDocumentStore::isUbiquityAccessEnabled());
    // The scope is there before any answer is given; it depends on the container and not on the
    // user's consent.
    ASSERT_EQ(TQSDocumentStore::defaultUbiquitousScopes()->count(), 1u);

    // A no is an answer too: the question is not asked again.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(false);
    EXPECT_FALSE(TQSDocumentStore::shouldPromptForUbiquityAccess());
    EXPECT_FALSE(TQSDocumentStore::isUbiquityAccessEnabled());
    // A later yes replaces the earlier no.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    EXPECT_TRUE(TQSDocumentStore::isUbiquityAccessEnabled());

    // Signed out of the cloud: the answer is forgotten, and asked for once the container is back.
    environment.set("VORNIX_CLOUD", "off");
    EXPECT_FALSE(TQSDocumentStore::canPromptForUbiquityAccess());
    EXPECT_FALSE(TQSDocumentStore::isUbiquityAccessEnabled());
    EXPECT_FALSE(TQSDocumentStore::shouldPromptForUbiquityAccess());
    // The stored answer itself is gone, not merely overruled while the container is away. That is
    // why the question comes up again below.
    EXPECT_FALSE(wants->hasNonDefaultValue());
    environment.set("VORNIX_CLOUD", nullptr);
    EXPECT_TRUE(TQSDocumentStore::shouldPromptForUbiquityAccess());

    // This preference wins even though the container is there, and it takes the scopes away too.
    preference("TQSDocumentStoreDisableUbiquity")->setBoolValue(true);
    EXPECT_FALSE(TQSDocumentStore::canPromptForUbiquityAccess());
    EXPECT_EQ(TQSDocumentStore::defaultUbiquitousScopes()->count(), 0u);
}

// Follows one store through yes, a change in the cloud, background, foreground and no. Each phase
// adds to the files of the one before, so the expected counts run 1, 2, 3 and finally 1 again.
TEST_F(TQSDocumentStoreCloudTest, TheQueryOpensTheCloudToScansAndFollowsTheAnswerAndTheApplicationsLife) {
    writeFile(documents + "/Local.vdoc");
    writeFile(cloud + "/Shared.vdoc");
    int announced = 0;
    auto observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer.get(), [&](NSNotification*) { ++announced; }, TQSDocumentStoreUbiquityEnabledChangedNotification, nullptr);

    auto store = makeCloudStore(&delegate);
    // The cloud file already exists, but without an answer the scan leaves it out.
    EXPECT_EQ(names(store->fileItems()), (std::set<std::string>{"Local.vdoc"}));
    EXPECT_EQ(store->metadataUpdateVersionNumber(), 0u);

    // Yes: the query starts, the change is announced once, and its first gathering brings a scan
    // of the cloud scope.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    // Checked without running the loop, so the notification has to be delivered before the call
    // above returns. The cloud items, in contrast, need the loop.
    EXPECT_EQ(announced, 1);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return store->fileItems()->count() == 2; }));
    EXPECT_EQ(names(store->fileItems()), (std::set<std::string>{"Local.vdoc", "Shared.vdoc"}));
    EXPECT_TRUE(itemAt(store.get(), cloud + "/Shared.vdoc")->isUbiquitous());
    // The gathering may count more than one update, so the number is remembered and later compared
    // only for growth.
    NSUInteger afterGathering = store->metadataUpdateVersionNumber();
    EXPECT_GE(afterGathering, 1u);

    // A change in the cloud is an update: counted, its waiting actions run, and a scan follows.
    bool updated = false;
    // Registered before the file is written, so that the update can't pass before the action is
    // waiting for it.
    store->addAfterMetadataUpdateAction([&] { updated = true; });
    writeFile(cloud + "/Arrived.vdoc");
    // Waits for both, because the action can run before the scan has brought in the third item.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return updated && store->fileItems()->count() == 3; }));
    EXPECT_GT(store->metadataUpdateVersionNumber(), afterGathering);

    // The background stops the query; the foreground starts it again and its action waits for
    // the new first gathering, which sees what changed meanwhile.
    store->applicationDidEnterBackground();
    writeFile(cloud + "/WhileAway.vdoc");
    bool foreground = false;
    store->applicationWillEnterForegroundWithCompletionHandler([&] { foreground = true; });
    // The loop has not run since the query was restarted, so its gathering can't have been
    // reported yet.
    EXPECT_FALSE(store->hasFinishedInitialMetdataQuery());
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return foreground; }));
    // Needs no further waiting: by the time the foreground action runs, the scan that follows the
    // gathering has already found the new file.
    EXPECT_TRUE(itemAt(store.get(), cloud + "/WhileAway.vdoc"));
    EXPECT_EQ(announced, 1) << "nothing changed while away";

    // No: the query stops, the change is announced, and a scan without the cloud follows.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(false);
    EXPECT_EQ(announced, 2);
    // Four items shrink to the local one; the three cloud files are still on disk but out of the
    // scans' reach.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return store->fileItems()->count() == 1; }));
    // With no query running there is nothing left to wait for, so this counts as finished.
    EXPECT_TRUE(store->hasFinishedInitialMetdataQuery());
    // The observer's block writes to a local counter, so it must be removed before the test
    // returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

// What waits for the next metadata update while scans are deferred (a migration into the cloud
// does so) runs at the query's first gathering too: the scan that gathering asks for is deferred,
// so waiting for a later change could keep the scans deferred for good.
TEST_F(TQSDocumentStoreCloudTest, AFirstGatheringWhileScansAreDeferredRunsWhatWaitsForAnUpdate) {
    writeFile(cloud + "/Shared.vdoc");
    auto store = makeCloudStore(&delegate);
    // Deferring starts before the yes, so the first gathering falls inside the deferred period.
    store->startDeferringScanRequests();
    bool ran = false;
    store->addAfterMetadataUpdateAction([&] { ran = true; });
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    // No file changes after the yes, so only the first gathering can have run the action. If it
    // needed a later update, this would time out.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ran; }));
    bool scanned = false;
    // Ending the deferral lets the held-back scan run, and the one cloud document appears.
    store->stopDeferringScanRequests([&] { scanned = true; });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return scanned && store->fileItems()->count() == 1; }));
    // The only document is in the cloud, so the no must empty the store.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(false);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return store->fileItems()->count() == 0; }));
}

// The same four files are set up for each kind of link. With a limit of 100, A and B are small
// enough, Big is one byte over at 101, and Here needs no download. On wi-fi A and B arrive; over
// cellular or without a link only Here is present.
TEST_F(TQSDocumentStoreCloudTest, NewCloudDocumentsDownloadOneAtATimeOnlyWhenSmallAndNotOverTheCellularLink) {
    // The expected set includes Here.vdoc in each case, so a size above 1 means that downloads are
    // expected. The checks below branch on that.
    const struct {
        const char* label;
        SCNetworkReachabilityFlags flags;
        std::set<std::string> downloaded;
    } cases[] = {
        {"wi-fi", kSCNetworkReachabilityFlagsReachable, {"A.vdoc", "B.vdoc", "Here.vdoc"}},
        {"cellular", kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, {"Here.vdoc"}},
        {"unreachable", SCNetworkReachabilityFlags(0), {"Here.vdoc"}},
    };
    auto source = std::make_shared<FixedFlags>();
    SCNetworkReachabilitySetFlagSource(source);
    preference("TQSDocumentStoreMaximumAutomaticDownloadSize")->setObjectValue(NSNumber::numberWithInt(100).get());
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    for (const auto& c : cases) {
        // Set before the store is made, since the source doesn't announce changes.
        source->flags = c.flags;
        std::filesystem::remove_all(cloud);
        writeFile(cloud + "/A.vdoc", "small");
        writeFile(cloud + "/B.vdoc", "small");
        writeFile(cloud + "/Big.vdoc", std::string(101, 'x'));
        writeFile(cloud + "/Here.vdoc", "already here");
        // Here.vdoc is left out on purpose, as the document whose content is already present.
        for (const char* name : {"A.vdoc", "B.vdoc", "Big.vdoc"})
            ASSERT_TRUE(CloudDownloadState::markNotDownloaded(cloud + "/" + name)) << "extended attributes are needed";

        // Lives for one case only, which is why the store is retired at the end of the loop's body
        // and not left to TearDown.
        DownloadingDelegate downloads;
        auto observer = make<NSObject>();
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(),
            [&](NSNotification* note) {
                // When A finishes, B is checked to be still missing, which shows that downloads
                // don't overlap. When B finishes, the check turns to Big, which is never fetched.
                auto* item = cast<TQSDocumentStoreFileItem>(note->userInfo()->objectForKey(TQSDocumentStoreFileItemInfoKey));
                downloads.events.push_back("finished " + DownloadingDelegate::name(item));
                // The other waiting document is still not here.
                EXPECT_FALSE(CloudDownloadState::isDownloaded(cloud + (DownloadingDelegate::name(item) == "A.vdoc" ? "/B.vdoc" : "/Big.vdoc")));
            },
            TQSDocumentStoreFileItemFinishedDownloadingNotification, nullptr);
        auto store = makeCloudStore(&downloads);
        // Documents that are not downloaded are listed all the same, so the count is four on any
        // link.
        ASSERT_EQ(store->fileItems()->count(), 4u) << c.label;
        // Two requests and two finishes make four events. The other cases have no event to wait
        // for and rely on the settling below.
        if (c.downloaded.size() > 1)
            ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return downloads.events.size() == 4; })) << c.label;
        ASSERT_TRUE(settle(store.get()));
        std::set<std::string> downloaded;
        // The mark on disk and the store's item must agree before a file counts as downloaded.
        for (const char* name : {"A.vdoc", "B.vdoc", "Big.vdoc", "Here.vdoc"})
            if (CloudDownloadState::isDownloaded(cloud + "/" + name) && itemAt(store.get(), cloud + "/" + name)->isDownloaded())
                downloaded.insert(name);
        EXPECT_EQ(downloaded, c.downloaded) << c.label;
        // The strict alternation is the point: B is requested only after A has finished.
        if (c.downloaded.size() > 1)
            EXPECT_EQ(downloads.events, (std::vector<std::string>{"request A.vdoc", "finished A.vdoc", "request B.vdoc", "finished B.vdoc"}));
        else
            EXPECT_EQ(downloads.events, std::vector<std::string>{}) << c.label;
        // The observer goes first and the store next, because both still refer to the delegate
        // that ends with this case.
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        retire(store.get());
    }
}

// Covers an empty list, refused names, a partly failed move, a move without a folder name and a
// refused move back. The files carry over from step to step, so the order of the steps matters.
TEST_F(TQSDocumentStoreCloudTest, DocumentsMoveIntoACloudFolderUnderTheirOwnNamesNeverOverAnother) {
    writeFile(documents + "/Plan.vdoc", "plan");
    // Names that are no document's, so that no uniqueness pass renames them.
    writeFile(documents + "/not-Taken.vdoc", "local");
    // Takes the name inside Trip in advance. The differing contents show later which file
    // survived.
    writeFile(cloud + "/Trip/not-Taken.vdoc", "cloud");
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    auto store = makeCloudStore(&delegate);
    TQSDocumentStoreScope* scope = store->defaultUbiquitousScope();
    auto url = [](const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); };
    struct Answer {
        bool answered = false;
        Ref<NSDictionary> moved;
        Ref<NSDictionary> failed;
    };
    // Turns the asynchronous call into a plain one by running the loop until the handler answers.
    // An answer given before the call returns works as well, since the flag is then already set.
    auto moveInto = [&](std::vector<std::string> paths, NSString* name) {
        auto urls = NSMutableArray::array();
        for (const std::string& path : paths)
            urls->addObject(url(path).get());
        Answer answer;
        store->moveItemsAtURLs_toCloudFolderInScope_withName_completionHandler(urls.get(), scope, name,
                                                                              [&](NSDictionary* moved, NSDictionary* failed) {
                                                                                  answer = {true, moved, failed};
                                                                              });
        EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return answer.answered; }));
        return answer;
    };

    // No source is given, so both dictionaries must come back empty.
    Answer nothing = moveInto({}, NS("Trip"));
    EXPECT_EQ(nothing.moved->count() + nothing.failed->count(), 0u);

    // A name that leads out of the documents folder moves nothing.
    for (NSString* name : {NS("../Outside"), NS(".."), NS("a/b")}) {
        Answer refused = moveInto({documents + "/Plan.vdoc"}, name);
        EXPECT_EQ(refused.moved->count(), 0u) << name->UTF8String();
        EXPECT_EQ(refused.failed->count(), 1u) << name->UTF8String();
    }
    EXPECT_FALSE(std::filesystem::exists(cloud + "/../Outside"));

    // One source succeeds and the other fails in the same call, so a failure must not hold up the
    // rest.
    Answer answer = moveInto({documents + "/Plan.vdoc", documents + "/not-Taken.vdoc"}, NS("Trip"));
    ASSERT_EQ(answer.moved->count(), 1u);
    // The key is a new URL made from the same path, so the lookup works by equal value and not by
    // identity.
    EXPECT_TRUE(cast<NSURL>(answer.moved->objectForKey(url(documents + "/Plan.vdoc").get()))
                    ->path()
                    ->isEqualToString(NSString::stringWithUTF8String(cloud + "/Trip/Plan.vdoc").get()));
    ASSERT_EQ(answer.failed->count(), 1u);
    EXPECT_TRUE(answer.failed->objectForKey(url(documents + "/not-Taken.vdoc").get()));
    // Both files keep their own content: nothing was replaced in the cloud and nothing was lost
    // locally.
    EXPECT_EQ(fileContents(cloud + "/Trip/not-Taken.vdoc"), "cloud");
    EXPECT_EQ(fileContents(documents + "/not-Taken.vdoc"), "local");
    // Read without waiting, because the handler is called only after the store has scanned again.
    // The not-Taken files are no documents and so are not listed.
    EXPECT_EQ(names(store->fileItems()), (std::set<std::string>{"Plan.vdoc"}));
    EXPECT_TRUE(itemAt(store.get(), cloud + "/Trip/Plan.vdoc"));

    // Straight into the documents folder without a name; one still downloading cannot come back.
    Answer direct = moveInto({documents + "/not-Taken.vdoc"}, nullptr);
    EXPECT_EQ(direct.failed->count(), 0u);
    ASSERT_TRUE(CloudDownloadState::markNotDownloaded(cloud + "/not-Taken.vdoc"));
    Ref<NSError> error;
    // The block may run on another thread, so the flag is atomic. The error is read only after the
    // flag is seen set.
    std::atomic<bool> done = false;
    store->performAsynchronousFileAccessUsingBlock([&] {
        EXPECT_FALSE(store->_moveURL_toCloud_error(url(cloud + "/not-Taken.vdoc").get(), false, &error));
        done = true;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    EXPECT_EQ(error->code(), TQSDocumentStoreNotDownloadedError);
    // The refusal comes before any move, so the file and its content stay in the cloud.
    EXPECT_EQ(fileContents(cloud + "/not-Taken.vdoc"), "local");
    settle(store.get());
}

// A conflict version that another device saved reaches the cloud item through the query, and
// resolving it clears the item's mark.
TEST_F(TQSDocumentStoreCloudTest, ConflictsOfACloudDocumentComeAndGoWithTheQuery) {
    writeFile(cloud + "/Plan.vdoc", "mine");
    // Lies outside both the local and the cloud folder, so no scan takes it for a document.
    writeFile(home->path("theirs"), "theirs");
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    auto store = makeCloudStore(&delegate);
    Ref<NSURL> plan = NSURL::fileURLWithPath(NSString::stringWithUTF8String(cloud + "/Plan.vdoc").get());
    // The same item is watched to the end, so the query has to update it in place; a replacement
    // would leave this pointer showing the old state.
    TQSDocumentStoreFileItem* item = itemAt(store.get(), cloud + "/Plan.vdoc");
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->hasUnresolvedConflicts());

    ASSERT_TRUE(FileVersionStore::addVersion(plan.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(home->path("theirs")).get()).get(),
                                             NS("Tablet"), NSDate::date().get(), true, nullptr));
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return item->hasUnresolvedConflicts(); }));

    bool resolved = false;
    // Only the current version is kept, so the document must still read "mine" afterwards and the
    // other device's content is given up.
    store->resolveConflictForFileURL_keepingFileVersions_completionHandler(
        plan.get(), NSArray::arrayWithObject(NSFileVersion::currentVersionOfItemAtURL(plan.get()).get()).get(),
        [&](NSError* error) {
            EXPECT_FALSE(error);
            resolved = true;
        });
    // The handler's answer and the cleared mark are separate events, so both are waited for.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return resolved && !item->hasUnresolvedConflicts(); }));
    EXPECT_EQ(fileContents(cloud + "/Plan.vdoc"), "mine");
}
