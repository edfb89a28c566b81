/*
 * Runs whole stores against temporary folders and checks what scans, look-ups and teardown leave
 * behind. Most tests write files, make a store through the fixture, and compare its items as paths
 * relative to the documents folder. The recording delegate counts merges, which serves as a clock:
 * a handler that notes the count shows which scan it followed. Scans and handlers are
 * asynchronous, so a test has to settle the store or spin the run loop before it looks at a
 * result. The fixture keeps the stores so that their file work ends while the delegate still
 * exists.
 */
#include "file-store/DocumentStore/TQSDocumentStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSThread.h"

using namespace document_store_test;

namespace {

// Counts the change notices of the keys it observes.
class NoticeCounter : public NSObject {
public:
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
        ++counts[keyPath->UTF8String()];
    }
    // A key appears only once a notice for it has come, so an empty map means no notices at all.
    std::map<std::string, int> counts;
};

// Files become paths without the root and its slash, and groups become "group " plus their name,
// so one set of strings can describe a mixed list. root must have no trailing slash, since one
// character more than its length is cut.
std::set<std::string> relativePaths(NSSet* items, const std::string& root) {
    std::set<std::string> paths;
    for (const id& object : *items)
        if (auto* item = cast<TQSDocumentStoreFileItem>(object.get()))
            paths.insert(itemPath(item).substr(root.size() + 1));
        else
            paths.insert("group " + std::string(cast<TQSDocumentStoreGroupItem>(object.get())->name()->UTF8String()));
    return paths;
}

class TQSDocumentStoreTest : public testing::Test {
protected:
    // Document types have to be in place before a store scans, as the walk drops files whose type
    // is unknown.
    void SetUp() override { useDocumentTypes(); }
    // A scan still queued when a test ends holds its store, and what it merges reaches the
    // store's delegate: each store ends its file work while the delegate is there.
    void TearDown() override {
        for (const Ref<TQSDocumentStore>& store : stores)
            EXPECT_TRUE(settle(store.get()));
        stores.clear();
    }
    Ref<TQSDocumentStore> makeStore(const std::string& folder, TQSDocumentStoreDelegate* storeDelegate) {
        Ref<TQSDocumentStore> store = document_store_test::makeStore(folder, storeDelegate);
        // Registered here so that TearDown can settle it; a store made by other means is the
        // test's own concern.
        stores.push_back(store);
        return store;
    }

    vorn_test::TemporaryFolder folder{"document-store"};
    // Initialised from folder, so it has to stay declared after it.
    std::string documents = folder.path("Documents");
    RecordingDelegate delegate;
    std::vector<Ref<TQSDocumentStore>> stores;
};

}  // namespace

TEST_F(TQSDocumentStoreTest, ScanFindsDocumentsPackagesAndGroupsAndSkipsInboxAndLinksOutOfTheScope) {
    writeFile(documents + "/A.vdoc");
    writeFile(documents + "/Sub/B.vdoc");
    writeFile(documents + "/P.vpkg/contents.vdoc");
    writeFile(documents + "/Trip.folder/C.vdoc");
    writeFile(documents + "/Trip.folder/D.vdoc");
    writeFile(documents + "/Inbox/E.vdoc");
    // In lower case and below a plain folder, to show that neither case nor depth matters for the
    // inbox rule.
    writeFile(documents + "/Sub/inbox/F.vdoc");
    // It has the same extension as A.vdoc, so it must be left out for its name and not for its
    // type.
    writeFile(documents + "/not-a-document.vdoc");
    writeFile(documents + "/unknown.zzz");
    writeFile(folder.path("Outside/O.vdoc"));
    std::filesystem::create_symlink(folder.path("Outside/O.vdoc"), documents + "/link-out.vdoc");
    std::filesystem::create_symlink(folder.path("Outside"), documents + "/LinkOut");
    // This link stays inside the scope but resolves to A.vdoc, so the expected items hold that
    // file only once.
    std::filesystem::create_symlink(documents + "/A.vdoc", documents + "/link-in.vdoc");
    // A link back to the root: following it would make the walk endless.
    std::filesystem::create_symlink(documents, documents + "/Sub/loop");

    auto store = makeStore(documents, &delegate);
    // The package counts as one item, and its contents.vdoc does not appear.
    EXPECT_EQ(relativePaths(store->fileItems(), documents),
              (std::set<std::string>{"A.vdoc", "Sub/B.vdoc", "P.vpkg", "Trip.folder/C.vdoc", "Trip.folder/D.vdoc"}));
    // Sub is a plain folder, so B.vdoc stays at the top level by itself, while the two files of
    // Trip.folder are replaced by their group.
    EXPECT_EQ(relativePaths(store->topLevelItems(), documents),
              (std::set<std::string>{"A.vdoc", "Sub/B.vdoc", "P.vpkg", "group Trip.folder"}));
    TQSDocumentStoreGroupItem* group = nullptr;
    for (const id& item : *store->topLevelItems())
        if (auto* found = cast<TQSDocumentStoreGroupItem>(item.get()))
            group = found;
    ASSERT_TRUE(group);
    EXPECT_EQ(relativePaths(group->fileItems(), documents), (std::set<std::string>{"Trip.folder/C.vdoc", "Trip.folder/D.vdoc"}));
    // Making the store has cost exactly one merge; later tests count on from this 1.
    EXPECT_EQ(delegate.merges, 1);
}

TEST_F(TQSDocumentStoreTest, UnreadableFolderIsSkippedAndTheScanGoesOn) {
    // The superuser can read the folder whatever its permissions, so the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    writeFile(documents + "/A.vdoc");
    writeFile(documents + "/Locked/L.vdoc");
    std::filesystem::permissions(documents + "/Locked", std::filesystem::perms::none);
    auto store = makeStore(documents, &delegate);
    // Given back straight after the scan, because a locked folder can be neither read nor emptied
    // when the test cleans up.
    std::filesystem::permissions(documents + "/Locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(relativePaths(store->fileItems(), documents), (std::set<std::string>{"A.vdoc"}));
}

// On Linux "/mobile/" is an ordinary folder name: files under two such folders stay apart.
TEST_F(TQSDocumentStoreTest, FilesUnderTwoMobileFoldersAreTwoItems) {
    writeFile(documents + "/x/mobile/a.vdoc");
    writeFile(documents + "/y/mobile/a.vdoc");
    auto store = makeStore(documents, &delegate);
    EXPECT_EQ(relativePaths(store->fileItems(), documents), (std::set<std::string>{"x/mobile/a.vdoc", "y/mobile/a.vdoc"}));
    // A further scan has to keep the two apart as well, not just the first.
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(store->fileItems()->count(), 2u);
}

TEST_F(TQSDocumentStoreTest, RescanKeepsItemsAndSendsNoNoticesUntilSomethingChanges) {
    writeFile(documents + "/A.vdoc");
    writeFile(documents + "/Trip.folder/C.vdoc");
    auto store = makeStore(documents, &delegate);
    // Held by reference, since the item is still examined after its file has been removed.
    Ref<TQSDocumentStoreFileItem> a = itemAt(store.get(), documents + "/A.vdoc");
    ASSERT_TRUE(a);
    // Kept to compare by pointer later: an unchanged result must be the very same set.
    Ref<NSSet> topLevel = store->topLevelItems();

    auto counter = make<NoticeCounter>();
    for (NSString* key : {NS("fileItems"), NS("topLevelItems")})
        store->addObserver_forKeyPath_options_context(counter.get(), key, NSKeyValueObservingOptionNew, nullptr);
    // These observers sit on the item and the two above on the store, so the counts tell a change
    // of one document from a change of the list.
    for (NSString* key : {NS("date"), NS("isDownloaded"), NS("isUbiquitous"), NS("percentDownloaded"), NS("displayedFileURL")})
        a->addObserver_forKeyPath_options_context(counter.get(), key, NSKeyValueObservingOptionNew, nullptr);

    // Nothing on disk has changed, so neither the store nor the item may send a notice.
    ASSERT_TRUE(settle(store.get()));
    EXPECT_TRUE(counter->counts.empty());
    EXPECT_EQ(itemAt(store.get(), documents + "/A.vdoc"), a.get());
    EXPECT_EQ(store->topLevelItems(), topLevel.get());

    writeFile(documents + "/B.vdoc");
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(counter->counts["fileItems"], 1);
    EXPECT_EQ(counter->counts["topLevelItems"], 1);
    // The list has grown, yet the item for A.vdoc must be the same object, or its observers would
    // be lost.
    EXPECT_EQ(itemAt(store.get(), documents + "/A.vdoc"), a.get());

    // Far from the time at which the file was written, so the date surely differs.
    setModificationTime(documents + "/A.vdoc", 1000000000);
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(counter->counts["date"], 1);
    // Still 1 from adding B.vdoc: a new date is the item's affair and leaves the list alone.
    EXPECT_EQ(counter->counts["fileItems"], 1);

    std::filesystem::remove(documents + "/A.vdoc");
    ASSERT_TRUE(settle(store.get()));
    // One notice for B.vdoc arriving and one for A.vdoc leaving.
    EXPECT_EQ(counter->counts["fileItems"], 2);
    // The test's reference keeps the object alive, but it no longer stands for a file and must
    // have stopped presenting one.
    EXPECT_TRUE(a->_hasBeenInvalidated());
    EXPECT_FALSE(a->hasRegisteredAsFilePresenter());

    // Observers come off before the counter goes away at the end of the test.
    for (NSString* key : {NS("fileItems"), NS("topLevelItems")})
        store->removeObserver_forKeyPath(counter.get(), key);
    for (NSString* key : {NS("date"), NS("isDownloaded"), NS("isUbiquitous"), NS("percentDownloaded"), NS("displayedFileURL")})
        a->removeObserver_forKeyPath(counter.get(), key);
}

TEST_F(TQSDocumentStoreTest, RequestsDuringAScanEachGetAScanOfTheirOwn) {
    writeFile(documents + "/A.vdoc");
    auto store = makeStore(documents, &delegate);
    std::vector<std::pair<std::string, int>> ran;
    // The three requests are made back to back, before the run loop turns, so they are all waiting
    // together.
    for (std::string name : {"first", "second", "third"})
        store->scanItemsWithCompletionHandler([&, name] { ran.emplace_back(name, delegate.merges); });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ran.size() == 3; }));
    // The store's first scan was merge 1. Had the requests shared a scan, two names would carry
    // the same number.
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, int>>{{"first", 2}, {"second", 3}, {"third", 4}}));
}

TEST_F(TQSDocumentStoreTest, DeferralDropsBareRequestsAndScansOnceWhenTheOutermostDeferralEnds) {
    writeFile(documents + "/A.vdoc");
    auto store = makeStore(documents, &delegate);
    std::vector<std::pair<std::string, int>> ran;
    auto note = [&](std::string name) { return [&, name] { ran.emplace_back(name, delegate.merges); }; };

    // Without a deferral the handler runs at once and no scan is made, which is why the count is
    // still 1.
    store->stopDeferringScanRequests(note("not deferring"));
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, int>>{{"not deferring", 1}}));

    // Two starts need two stops; the first stop below must not set off a scan.
    store->startDeferringScanRequests();
    store->startDeferringScanRequests();
    // Without a handler nobody waits for this request, so it may be dropped. The next one has a
    // handler and must be kept.
    store->scanItemsWithCompletionHandler(nullptr);
    store->scanItemsWithCompletionHandler(note("waiting"));
    store->stopDeferringScanRequests(note("inner"));
    // The condition never holds, so this simply gives a wrongly started scan 0.05 seconds to show
    // itself.
    vorn_test::spinRunLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(delegate.merges, 1);
    store->stopDeferringScanRequests(note("outer"));
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ran.size() == 3; }));
    // The outer stop brings merge 2 and the kept request merge 3. The handler of the inner stop is
    // not in the list.
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, int>>{{"not deferring", 1}, {"outer", 2}, {"waiting", 3}}));
}

TEST_F(TQSDocumentStoreTest, ActionsRunOnTheMainThreadAfterTheFileWorkQueuedBeforeThem) {
    writeFile(documents + "/A.vdoc");
    auto store = makeStore(documents, &delegate);
    // Atomic because the asynchronous block sets it while the actions read it elsewhere.
    std::atomic<bool> workDone{false};
    std::vector<std::string> ran;
    store->performAsynchronousFileAccessUsingBlock([&] {
        // The delay makes a wrong order visible: an action that did not wait would find workDone
        // still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        workDone = true;
    });
    // The first scan is already over, so this checks that a late action still waits for the file
    // work queued ahead of it.
    store->addAfterInitialDocumentScanAction([&] { ran.push_back(workDone && NSThread::isMainThread() ? "initial after work" : "initial too early"); });
    store->afterAsynchronousFileAccessFinishes([&] { ran.push_back(NSThread::isMainThread() ? "on the caller's queue" : "elsewhere"); });
    // A null action is accepted and adds nothing, so the list ends with two entries.
    store->addAfterInitialDocumentScanAction(nullptr);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"initial after work", "on the caller's queue"}));
}

TEST_F(TQSDocumentStoreTest, LookupsFindItemsByEitherSpellingOfAPathAndByName) {
    writeFile(documents + "/A.vdoc");
    writeFile(documents + "/Trip.folder/A.vdoc");
    writeFile(documents + "/Trip.folder/C.vdoc");
    std::filesystem::create_symlink(documents, folder.path("Alias"));
    auto store = makeStore(documents, &delegate);

    TQSDocumentStoreFileItem* a = itemAt(store.get(), documents + "/A.vdoc");
    ASSERT_TRUE(a);
    EXPECT_EQ(itemAt(store.get(), folder.path("Alias/A.vdoc")), a);
    // No Sub folder exists in this test, so the ".." step can only be taken out as text and not by
    // asking the file system.
    EXPECT_EQ(itemAt(store.get(), documents + "/./Sub/../A.vdoc"), a);
    // Look-up by path respects case, unlike the look-up by file name and folder further down.
    EXPECT_EQ(itemAt(store.get(), documents + "/a.vdoc"), nullptr);
    // The URL ends in the name of a real document but is not a file URL, so it must find nothing.
    EXPECT_EQ(store->fileItemWithURL(NSURL::URLWithString(NS("http://example.com/A.vdoc")).get()), nullptr);
    // Names are given without an extension, and the file may lie inside a group folder.
    EXPECT_EQ(store->fileItemNamed(NS("C")), itemAt(store.get(), documents + "/Trip.folder/C.vdoc"));
    EXPECT_EQ(store->fileItemNamed(NS("Missing")), nullptr);

    // A file in a group folder is found only when that folder is named, in upper or lower case; a
    // null folder does not stand for any folder.
    struct Case {
        const char* file;
        NSString* folder;
        bool found;
    } cases[] = {
        {"C.vdoc", NS("Trip.folder"), true}, {"c.VDOC", NS("trip.FOLDER"), true}, {"C.vdoc", nullptr, false},
        {"C.vdoc", NS("Other.folder"), false}, {"Missing.vdoc", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->scopeForFileName_inFolder(NSString::stringWithUTF8String(c.file).get(), c.folder) == store->localScope(),
                  c.found)
            << c.file;
    // A document outside group folders fits any folder name.
    writeFile(documents + "/Solo.vdoc");
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(store->scopeForFileName_inFolder(NS("Solo.vdoc"), NS("Any.folder")), store->localScope());
    EXPECT_EQ(store->scopeForFileName_inFolder(NS("Solo.vdoc"), nullptr), store->localScope());

    // Only the folder directly above the file is considered, and its name comes back in its own
    // spelling. A null result is written as an empty string in the table.
    for (auto [path, name] : {std::pair{"/d/Trip.folder/x.vdoc", "Trip.folder"}, {"/d/Trip.FOLDER/x.vdoc", "Trip.FOLDER"},
                              {"/d/Trip/x.vdoc", ""}, {"/d/x.vdoc", ""}}) {
        Ref<NSString> found = TQSDocumentStore::folderNameForFileURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get());
        EXPECT_EQ(found ? found->UTF8String() : "", name) << path;
    }
}

TEST_F(TQSDocumentStoreTest, TeardownInvalidatesEveryItem) {
    writeFile(documents + "/A.vdoc");
    writeFile(documents + "/Trip.folder/C.vdoc");
    // Made without the fixture's list, which would hold a second reference and keep the store
    // alive past the reset below.
    auto store = document_store_test::makeStore(documents, &delegate);
    // A queued scan holds its store, so all file work has to end before the last reference can
    // really be the last.
    ASSERT_TRUE(settle(store.get()));
    // The references let the items outlive the store. A.vdoc is in both lists and is simply
    // checked twice.
    std::vector<Ref<TQSDocumentStoreItem>> items;
    for (const id& item : *store->fileItems())
        items.emplace_back(static_cast<TQSDocumentStoreItem*>(item.get()));
    for (const id& item : *store->topLevelItems())
        items.emplace_back(static_cast<TQSDocumentStoreItem*>(item.get()));
    // Drops the last reference, so the store's teardown runs here and not at the end of the test.
    store = nullptr;
    for (const auto& item : items)
        EXPECT_TRUE(item->_hasBeenInvalidated());
}

TEST_F(TQSDocumentStoreTest, InboxAndTypeForNewFilesFollowTheirRules) {
    // The inbox itself and what lies directly in it count, in any case. A file one folder deeper
    // does not, nor does a folder whose name merely begins the same way.
    for (auto [path, inInbox] : {std::pair{"/d/Inbox", true}, {"/d/INBOX/x.vdoc", true}, {"/d/inbox/x/y.vdoc", false},
                                 {"/d/Inboxes/x.vdoc", false}, {"/d/x.vdoc", false}})
        EXPECT_EQ(TQSDocumentStore::isURLInInbox(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get()), inInbox)
            << path;

    // Adds the two answers about types that this test needs; chosen starts out null, meaning no
    // choice.
    struct EditingDelegate : RecordingDelegate {
        Ref<NSArray> documentStoreEditableDocumentTypes(TQSDocumentStore*) override {
            return NSArray::arrayWithObjects({NS("com.example.old"), NS("com.example.vdoc")});
        }
        Ref<NSString> documentStoreDocumentTypeForNewFiles(TQSDocumentStore*) override { return chosen; }
        Ref<NSString> chosen;
    };
    // Outlives the test, as the stores that report to it may (until the fixture settles them).
    static EditingDelegate editing;
    auto store = makeStore(documents, &editing);
    // With no choice made, the second editable type is expected, so the store does not just take
    // the first in the list.
    EXPECT_EQ(store->documentTypeForNewFiles()->UTF8String(), "com.example.vdoc");
    editing.chosen = NS("com.example.chosen");
    // The delegate is asked again on each call, so the new choice counts at once and goes before
    // the editable types.
    EXPECT_EQ(store->documentTypeForNewFiles()->UTF8String(), "com.example.chosen");
    auto plain = makeStore(documents, &delegate);
    EXPECT_FALSE(plain->documentTypeForNewFiles());
}

TEST_F(TQSDocumentStoreTest, FilesBelongToTheScopeThatHoldsThemAndOthersToTheDefaultScope) {
    auto first = TQSDocumentStoreScope::initUbiquitousScopeWithContainerID(NS("com.example.first"));
    auto second = TQSDocumentStoreScope::initUbiquitousScopeWithContainerID(NS("com.example.second"));
    // Asking for the URL also makes the folder, so the cloud scope is ready before the store looks
    // at it.
    Ref<NSURL> cloudDocuments = second->documentsURL(nullptr);
    ASSERT_TRUE(cloudDocuments) << "the simulated cloud is on in tests";
    std::filesystem::create_directories(documents);
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents).get()).get(), NSArray::arrayWithObjects({first, second}).get(),
        &delegate, [&] { scanned = true; });
    // This store is made directly, without the fixture's helper, so the test itself has to wait
    // for the first scan.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return scanned; }));
    // Of the two cloud scopes handed in, the last is the default.
    EXPECT_EQ(store->defaultUbiquitousScope(), second.get());

    auto url = [](const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); };
    EXPECT_EQ(store->scopeForFileURL(url(documents + "/A.vdoc").get()), store->localScope());
    EXPECT_EQ(store->scopeForFileURL(url(std::string(cloudDocuments->path()->UTF8String()) + "/B.vdoc").get()), second.get());
    // Cloud access is off until the user answers, so the default scope is the local one.
    EXPECT_EQ(store->scopeForFileURL(url(folder.path("Elsewhere/C.vdoc")).get()), store->localScope());
    // Null gets no scope at all, in contrast to a real file outside all scopes, which falls back
    // to the default.
    EXPECT_EQ(store->scopeForFileURL(nullptr), nullptr);
    EXPECT_FALSE(TQSDocumentStore::isUbiquityAccessEnabled());
}
