/*
 * Tests the simulated cloud end to end on real files: moving items in and out of a container,
 * reading their resource values, and following them with a live metadata query. CloudFixture
 * points the environment at a fresh temporary home before the container is asked for, so each test
 * works in a container of its own. Presenters and queries hear of changes some time after the file
 * operation, so the tests drain the presenter or spin the run loop before they check what was
 * heard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Foundation/CloudDownloadState.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/TestSupport/FollowingPresenter.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSMetadataQuery.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// A private container for one test.
struct CloudFixture {
    // Members are destroyed in reverse order, so the environment goes before the folder its
    // variables point into.
    vorn_test::TemporaryFolder folder{"cloud"};
    vorn_test::ScopedEnvironment environment;
    std::string documents;
    // The home has to be set before the container is asked for, because the container's path is
    // derived from it: a null identifier gives Cloud/Default below that home. VORNIX_CLOUD is
    // passed as null here because the value "off" would leave no container to find.
    CloudFixture() {
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        environment.set("VORNIX_CLOUD", nullptr);
        Ref<NSURL> container = NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(nullptr);
        documents = std::string(container->path()->UTF8String()) + "/Documents";
    }
    // Missing parent folders are created first, so a name such as "Folder/c.txt" works alone. An
    // existing file is truncated, and the temporary stream closes at the end of its statement, so
    // the text is on disk when this returns.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(documents + "/" + name).parent_path());
        std::ofstream(documents + "/" + name) << text;
    }
};

// Gives full paths, not bare names, in the order the query holds them. Each call asks the query
// afresh, so calling it again after the run loop has turned shows the newer results.
std::vector<std::string> resultNames(NSMetadataQuery* query) {
    std::vector<std::string> names;
    for (NSUInteger i = 0; i < query->resultCount(); ++i)
        names.push_back(cast<NSString>(cast<NSMetadataItem>(query->resultAtIndex(i))->valueForAttribute(NSMetadataItemPathKey))->UTF8String());
    return names;
}

}  // namespace

// Follows one file into the container and back out, with a presenter registered on it throughout.
// The refused moves sit in between, while the file is in the cloud, so that they can also show
// that a refusal leaves it untouched.
TEST(Ubiquity, ItemsMoveIntoAndOutOfTheContainerWithTheirPresentersAndNeverOverAnother) {
    CloudFixture cloud;
    NSFileManager* manager = NSFileManager::defaultManager();
    Ref<NSURL> container = manager->URLForUbiquityContainerIdentifier(nullptr);
    EXPECT_EQ(container->path()->UTF8String(), cloud.folder.path("home") + "/Cloud/Default");
    std::ofstream(cloud.folder.path("local.txt")) << "local";
    std::ofstream(cloud.folder.path("second.txt")) << "second";
    // Registered before the move, since the presenter has to be known to the coordinator to be
    // told of its item's new place.
    vorn_test::FollowingPresenter presenter(cloud.folder.url("local.txt").get());
    NSFileCoordinator::addFilePresenter(&presenter);

    Ref<NSURL> inCloud = NSURL::fileURLWithPath(NSString::stringWithUTF8String(cloud.documents + "/local.txt").get());
    Ref<NSError> error;
    ASSERT_TRUE(manager->setUbiquitous_itemAtURL_destinationURL_error(true, cloud.folder.url("local.txt").get(), inCloud.get(), &error));
    // Word of the move must have reached the presenter before its URL is compared.
    presenter.drain();
    EXPECT_TRUE(presenter.presentedItemURL()->isEqual(inCloud.get()));
    EXPECT_TRUE(manager->isUbiquitousItemAtURL(inCloud.get()));
    EXPECT_FALSE(manager->isUbiquitousItemAtURL(cloud.folder.url("second.txt").get()));
    // The item is here already, and asking for its download still succeeds.
    EXPECT_TRUE(manager->startDownloadingUbiquitousItemAtURL_error(inCloud.get(), &error));
    Ref<NSObject> downloaded;
    ASSERT_TRUE(inCloud->getResourceValue_forKey_error(&downloaded, NSURLUbiquitousItemIsDownloadedKey, &error));
    EXPECT_TRUE(cast<NSNumber>(downloaded.get())->boolValue());

    // One refused move: the name is printed when a check fails, the flag and the two URLs are the
    // arguments of the call, and the code is the error it must give.
    struct Case {
        const char* name;
        bool flag;
        Ref<NSURL> from;
        Ref<NSURL> to;
        NSInteger code;
    };
    // The last row asks for a move into the cloud with a destination in the local folder, so the
    // flag and the destination contradict each other and the call fails instead of following
    // either.
    const Case failures[] = {
        {"over an item of the same name", true, cloud.folder.url("second.txt"), inCloud, NSFileWriteFileExistsError},
        {"an item that is not there", true, cloud.folder.url("missing.txt"),
         NSURL::fileURLWithPath(NSString::stringWithUTF8String(cloud.documents + "/missing.txt").get()), NSFileNoSuchFileError},
        {"into the cloud at a place outside it", true, inCloud, cloud.folder.url("elsewhere.txt"), NSFileWriteUnknownError},
    };
    for (const Case& c : failures) {
        // Cleared in each round, so an error left by the round before cannot satisfy the null
        // check below.
        error = nullptr;
        EXPECT_FALSE(manager->setUbiquitous_itemAtURL_destinationURL_error(c.flag, c.from.get(), c.to.get(), &error)) << c.name;
        ASSERT_NE(error.get(), nullptr) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
    }
    // The first row tried to put second.txt, which holds "second", over this file. Reading "local"
    // shows that the earlier item was kept.
    std::ifstream kept(cloud.documents + "/local.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "local");
    EXPECT_FALSE(manager->startDownloadingUbiquitousItemAtURL_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(cloud.documents + "/missing.txt").get()).get(), &error));
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);

    // A false flag takes the item out: the source is now the cloud URL and the destination a local
    // one.
    ASSERT_TRUE(manager->setUbiquitous_itemAtURL_destinationURL_error(false, inCloud.get(), cloud.folder.url("back.txt").get(), &error));
    presenter.drain();
    EXPECT_TRUE(presenter.presentedItemURL()->isEqual(cloud.folder.url("back.txt").get()));
    // The coordinator was given the address of a local variable, so the presenter is removed
    // before it goes out of scope.
    NSFileCoordinator::removeFilePresenter(&presenter);

    // With the cloud switched off there is no container, and the caller gets null instead of a
    // URL.
    cloud.environment.set("VORNIX_CLOUD", "off");
    EXPECT_EQ(manager->URLForUbiquityContainerIdentifier(nullptr).get(), nullptr);
}

// Sets up an item in each state first (in conflict, not downloaded, inside a folder, outside the
// cloud), then reads them all through one table. The download comes last because it changes the
// state of Waiting.txt, which the table expects to be missing still.
TEST(Ubiquity, ResourceValuesDescribeTheItemAndItsPlaceInTheCloud) {
    CloudFixture cloud;
    cloud.write("Plan.txt", "plan");
    cloud.write("Folder/inside.txt", "x");
    cloud.write("Waiting.txt", "not here yet");
    ASSERT_TRUE(CloudDownloadState::markNotDownloaded(cloud.documents + "/Waiting.txt"));
    std::ofstream(cloud.folder.path("local.txt")) << "local text";
    std::ofstream(cloud.folder.path("theirs.txt")) << "theirs";
    auto inDocuments = [&](const std::string& name) {
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(cloud.documents + "/" + name).get());
    };
    // This added version is what makes Plan.txt report an unresolved conflict in the table, while
    // Folder/inside.txt, which gets none, reports "0".
    ASSERT_NE(FileVersionStore::addVersion(inDocuments("Plan.txt").get(), cloud.folder.url("theirs.txt").get(), NS("Laptop"), nullptr,
                                           true, nullptr)
                  .get(),
              nullptr);

    // What each key reads for an item of the cloud, one outside it and a folder; "-" is no value.
    struct Case {
        Ref<NSURL> url;
        NSString* key;
        std::string expected;
    };
    // The sizes follow from the texts written above: "plan" is 4 bytes and "local text" is 10. A
    // folder has no size, and an item outside the cloud answers "0" to being ubiquitous but has no
    // value at all for its download state.
    const Case cases[] = {
        {inDocuments("Plan.txt"), NSURLNameKey, "Plan.txt"},
        {inDocuments("Plan.txt"), NSURLFileSizeKey, "4"},
        {inDocuments("Plan.txt"), NSURLIsDirectoryKey, "0"},
        {inDocuments("Plan.txt"), NSURLIsUbiquitousItemKey, "1"},
        {inDocuments("Plan.txt"), NSURLUbiquitousItemIsDownloadedKey, "1"},
        {inDocuments("Plan.txt"), NSURLUbiquitousItemIsDownloadingKey, "0"},
        {inDocuments("Plan.txt"), NSURLUbiquitousItemHasUnresolvedConflictsKey, "1"},
        {inDocuments("Waiting.txt"), NSURLUbiquitousItemIsDownloadedKey, "0"},
        {inDocuments("Folder"), NSURLIsDirectoryKey, "1"},
        {inDocuments("Folder"), NSURLFileSizeKey, "-"},
        {inDocuments("Folder/inside.txt"), NSURLUbiquitousItemHasUnresolvedConflictsKey, "0"},
        {cloud.folder.url("local.txt"), NSURLFileSizeKey, "10"},
        {cloud.folder.url("local.txt"), NSURLIsUbiquitousItemKey, "0"},
        {cloud.folder.url("local.txt"), NSURLUbiquitousItemIsDownloadedKey, "-"},
        {cloud.folder.url("local.txt"), NS("NoSuchKey"), "-"},
    };
    for (const Case& c : cases) {
        Ref<NSObject> value;
        Ref<NSError> error;
        // A key without a value, even an unknown one, is still a successful read that leaves the
        // value null; that is how "-" differs from an error.
        ASSERT_TRUE(c.url->getResourceValue_forKey_error(&value, c.key, &error)) << c.key->UTF8String();
        // Numbers and strings are compared as text, so a true flag reads "1" and a false one "0".
        std::string text = !value ? "-" : cast<NSNumber>(value.get()) ? cast<NSNumber>(value.get())->stringValue()->UTF8String()
                                                                      : cast<NSString>(value.get())->UTF8String();
        EXPECT_EQ(text, c.expected) << c.url->path()->UTF8String() << " " << c.key->UTF8String();
    }
    Ref<NSObject> value;
    Ref<NSError> error;
    // Asking for the download brings the item at once.
    Ref<NSMetadataItem> waiting = NSMetadataItem::itemAtPath(cloud.documents + "/Waiting.txt");
    EXPECT_FALSE(cast<NSNumber>(waiting->valueForAttribute(NSMetadataUbiquitousItemIsDownloadedKey))->boolValue());
    EXPECT_EQ(cast<NSNumber>(waiting->valueForAttribute(NSMetadataUbiquitousItemPercentDownloadedKey))->doubleValue(), 0);
    ASSERT_TRUE(NSFileManager::defaultManager()->startDownloadingUbiquitousItemAtURL_error(inDocuments("Waiting.txt").get(), &error));
    ASSERT_TRUE(inDocuments("Waiting.txt")->getResourceValue_forKey_error(&value, NSURLUbiquitousItemIsDownloadedKey, &error));
    EXPECT_TRUE(cast<NSNumber>(value.get())->boolValue());
    // The whole text "not here yet" is 12 bytes, so the file has its full content after the
    // download.
    EXPECT_EQ(fs::file_size(cloud.documents + "/Waiting.txt"), 12u);
    // A file that does not exist fails the read, unlike a key that merely has no value.
    EXPECT_FALSE(inDocuments("missing.txt")->getResourceValue_forKey_error(&value, NSURLNameKey, &error));
    ASSERT_NE(error.get(), nullptr);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
}

// Takes one query through its whole life: gathering, a batch of changes held back while updates
// are disabled, their arrival once enabled, and silence after the stop.
TEST(NSMetadataQuery, GathersTheMatchingItemsAndFollowsEachChange) {
    CloudFixture cloud;
    cloud.write("a.txt", "a");
    cloud.write("b.txt", "b");
    cloud.write("notes.rtf", "not matched");
    cloud.write("Folder/c.txt", "c");
    // Matches the "*.txt" pattern but must not be listed, because hidden files are left out.
    cloud.write(".hidden.txt", "nobody's");
    // Creates a folder named Plan.txt. The results must hold the folder itself as one item and not
    // the file inside it, though both names match.
    cloud.write("Plan.txt/inside.txt", "a package is one item");

    auto query = make<NSMetadataQuery>();
    query->setSearchScopes(NSArray::arrayWithObject(NSMetadataQueryUbiquitousDocumentsScope).get());
    // The like operator takes wildcards, so this keeps items whose file name ends in ".txt" and
    // drops notes.rtf.
    query->setPredicate(NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
                            NSExpression::expressionForKeyPath(NSMetadataItemFSNameKey).get(),
                            NSExpression::expressionForConstantValue(NS("*.txt")).get(), NSDirectPredicateModifier,
                            NSLikePredicateOperatorType, 0)
                            .get());
    std::vector<std::string> notifications;
    auto observer = make<NSObject>();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The blocks write to a local vector by reference, so the observer has to be removed before
    // the test returns. Passing the query as the object limits them to its own notifications.
    for (NSString* name : {NSMetadataQueryDidStartGatheringNotification, NSMetadataQueryDidFinishGatheringNotification,
                           NSMetadataQueryDidUpdateNotification})
        center->addObserver_selector_name_object(
            observer.get(), [&](NSNotification* note) { notifications.push_back(note->name()->UTF8String()); }, name, query.get());

    ASSERT_TRUE(query->startQuery());
    EXPECT_FALSE(query->startQuery());
    // Still gathering, because the results are delivered through this thread's run loop, which has
    // not turned since the start.
    EXPECT_TRUE(query->isGathering());
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return !query->isGathering(); }));
    const std::string& d = cloud.documents;
    // Paths sort by byte value, so the capitals of Folder and Plan.txt come before a.txt and
    // b.txt. That puts a.txt at index 2, where it is read below.
    EXPECT_EQ(resultNames(query.get()), (std::vector<std::string>{d + "/Folder/c.txt", d + "/Plan.txt", d + "/a.txt", d + "/b.txt"}));
    EXPECT_EQ(notifications, (std::vector<std::string>{"NSMetadataQueryDidStartGatheringNotification",
                                                       "NSMetadataQueryDidFinishGatheringNotification"}));
    auto* a = cast<NSMetadataItem>(query->resultAtIndex(2));
    EXPECT_EQ(cast<NSNumber>(a->valueForAttribute(NSMetadataItemFSSizeKey))->longLongValue(), 1);
    EXPECT_TRUE(cast<NSNumber>(a->valueForAttribute(NSMetadataUbiquitousItemIsDownloadedKey))->boolValue());
    EXPECT_EQ(cast<NSNumber>(a->valueForAttribute(NSMetadataUbiquitousItemPercentDownloadedKey))->doubleValue(), 100);
    EXPECT_FALSE(cast<NSNumber>(a->valueForAttribute(NSMetadataUbiquitousItemHasUnresolvedConflictsKey))->boolValue());

    // Changes while updates are disabled wait for them to be enabled again.
    query->disableUpdates();
    cloud.write("a.txt", "longer");
    cloud.write("d.txt", "d");
    fs::remove(d + "/b.txt");
    fs::rename(d + "/Folder", d + "/Moved");
    // The condition is never true, so the loop runs for the full time and gives the changes every
    // chance to arrive too early.
    vorn_test::spinRunLoopUntil([] { return false; }, 0.1);
    EXPECT_EQ(resultNames(query.get()).size(), 4u);
    query->enableUpdates();
    // The count is 4 both before and after, as d.txt comes and b.txt goes, so the wait also looks
    // for the renamed folder at the front of the list.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return resultNames(query.get()).size() == 4 && resultNames(query.get())[0] == d + "/Moved/c.txt"; }));
    EXPECT_EQ(resultNames(query.get()), (std::vector<std::string>{d + "/Moved/c.txt", d + "/Plan.txt", d + "/a.txt", d + "/d.txt"}));
    // The item at index 2 is a.txt again, now with the 6 bytes of "longer" instead of 1, so a
    // rewritten file has its attributes read anew.
    EXPECT_EQ(cast<NSNumber>(cast<NSMetadataItem>(query->resultAtIndex(2))->valueForAttribute(NSMetadataItemFSSizeKey))->longLongValue(), 6);
    EXPECT_EQ(notifications.back(), "NSMetadataQueryDidUpdateNotification");

    // After the query stops, nothing more changes.
    query->stopQuery();
    // Counted after the stop, so that a notification caused by writing e.txt would show as a
    // difference.
    size_t heard = notifications.size();
    cloud.write("e.txt", "e");
    vorn_test::spinRunLoopUntil([] { return false; }, 0.1);
    EXPECT_EQ(notifications.size(), heard);
    EXPECT_TRUE(query->isStopped());
    center->removeObserver(observer.get());
}
