/*
 * Tests kept versions from end to end against real files in a temporary folder. Each test points
 * VORNIX_HOME into that folder before asking for versions, so the versions folder lands there too.
 * A version gets in either through the store's addVersion or by laying its files down by hand, and
 * is then looked up through the class's own queries. The first test also registers a listener
 * whose queue carries the presenter news, so the order of the news can be compared as well as the
 * state on disk.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Notes the version news it hears.
class VersionListener : public NSFilePresenter {
public:
    // With one operation at a time the news is noted in the order it was queued, which the
    // comparison with "changed" followed by "resolved" relies on.
    explicit VersionListener(NSURL* url) : _url(url) { _queue->setMaxConcurrentOperationCount(1); }
    Ref<NSURL> presentedItemURL() override { return _url; }
    NSOperationQueue* presentedItemOperationQueue() override { return _queue.get(); }
    void presentedItemDidGainVersion(NSFileVersion* version) override { note("gained " + version->localizedNameOfSavingComputer()->UTF8String()); }
    void presentedItemDidResolveConflictVersion(NSFileVersion*) override { note("resolved"); }
    void presentedItemDidLoseVersion(NSFileVersion*) override { note("lost"); }
    void presentedItemDidChange() override { note("changed"); }
    // Drains the queue before looking, since news arrives on it asynchronously. The list is
    // emptied as it is returned, so each expectation covers just the news since the previous call.
    std::vector<std::string> heard() {
        _queue->waitUntilAllOperationsAreFinished();
        std::lock_guard guard(_lock);
        return std::exchange(_heard, {});
    }

private:
    // Runs on the presenter's queue while heard() runs on the test's thread, hence the lock around
    // the shared list.
    void note(const std::string& news) {
        std::lock_guard guard(_lock);
        _heard.push_back(news);
    }
    Ref<NSURL> _url;
    Ref<NSOperationQueue> _queue = make<NSOperationQueue>();
    std::mutex _lock;
    std::vector<std::string> _heard;
};

std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Follows one conflict through its life: added, found as unresolved, copied over the item, marked
// resolved, then removed. The steps build on each other, so their order matters.
TEST(NSFileVersion, ConflictVersionsAreKeptResolvedPutInPlaceAndRemoved) {
    vorn_test::TemporaryFolder folder("versions");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(folder.path("doc.txt")) << "mine";
    std::ofstream(folder.path("theirs.txt")) << "theirs";
    Ref<NSURL> url = folder.url("doc.txt");
    VersionListener listener(url.get());
    NSFileCoordinator::addFilePresenter(&listener);

    Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(url.get());
    ASSERT_NE(current.get(), nullptr);
    // Compares pointers: the current version hands back the very URL object it was asked about,
    // not an equal one.
    EXPECT_EQ(current->URL(), url.get());
    EXPECT_FALSE(current->isConflict());
    EXPECT_EQ(current->localizedNameOfSavingComputer()->UTF8String(), FileVersionStore::localComputerName()->UTF8String());
    EXPECT_EQ(NSFileVersion::currentVersionOfItemAtURL(folder.url("missing.txt").get()).get(), nullptr);

    // A whole number of seconds, in early September 2013, so the date can be compared exactly
    // after passing through the version's property list.
    auto date = NSDate::dateWithTimeIntervalSinceReferenceDate(400000000);
    Ref<NSFileVersion> conflict = FileVersionStore::addVersion(url.get(), folder.url("theirs.txt").get(), NS("Office iPad"), date.get(), true, nullptr);
    ASSERT_NE(conflict.get(), nullptr);
    EXPECT_EQ(listener.heard(), std::vector<std::string>{"gained Office iPad"});
    Ref<NSArray> unresolved = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get());
    ASSERT_EQ(unresolved->count(), 1u);
    // The pointer is borrowed from the array, so "unresolved" has to stay alive for as long as
    // "found" is used.
    auto* found = cast<NSFileVersion>(unresolved->objectAtIndex(0));
    EXPECT_EQ(found->localizedNameOfSavingComputer()->UTF8String(), "Office iPad");
    EXPECT_EQ(found->modificationDate()->timeIntervalSinceReferenceDate(), 400000000);
    EXPECT_EQ(found->localizedName()->UTF8String(), "doc.txt");
    EXPECT_EQ(contentsOf(found->URL()->path()->UTF8String()), "theirs");
    EXPECT_TRUE(found->isConflict() && !found->isResolved());

    // Keeping theirs: their copy takes the file's place, then the conflict is resolved.
    Ref<NSError> error;
    // Options of 0 copy the version's contents instead of moving them, which is why the version
    // can still be counted among the others below.
    EXPECT_EQ(found->replaceItemAtURL_options_error(url.get(), 0, &error).get(), url.get());
    EXPECT_EQ(contentsOf(folder.path("doc.txt")), "theirs");
    found->setResolved(true);
    // The extra parentheses stop the macro from taking the comma inside the braces as a separator
    // between its arguments.
    EXPECT_EQ(listener.heard(), (std::vector<std::string>{"changed", "resolved"}));
    // Resolving takes the version out of the unresolved list but not out of the kept ones: 0 here,
    // 1 on the next line.
    EXPECT_EQ(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get())->count(), 0u);
    EXPECT_EQ(NSFileVersion::otherVersionsOfItemAtURL(url.get())->count(), 1u);

    EXPECT_FALSE(current->removeAndReturnError(&error));
    EXPECT_TRUE(NSFileVersion::removeOtherVersionsOfItemAtURL_error(url.get(), &error));
    EXPECT_EQ(NSFileVersion::otherVersionsOfItemAtURL(url.get())->count(), 0u);
    EXPECT_EQ(listener.heard(), std::vector<std::string>{"lost"});
    // Removing the kept versions leaves the item with the contents that were put in its place
    // earlier.
    EXPECT_EQ(contentsOf(folder.path("doc.txt")), "theirs");
    NSFileCoordinator::removeFilePresenter(&listener);
}

// Pins down the on-disk layout that others may write directly, without going through addVersion.
// The "%" in the name checks that escaping applies to the folder's name but not to the copy inside
// it.
TEST(NSFileVersion, AVersionLaidInTheVersionsFolderByHandIsFound) {
    vorn_test::TemporaryFolder folder("versions-by-hand");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    std::ofstream(folder.path("a%b.txt")) << "mine";
    Ref<NSURL> url = folder.url("a%b.txt");
    std::string kept = FileVersionStore::folderOfItem(url.get());
    // A find result of 0 means the folder starts with this text. The item's path is absolute, so
    // its leading "/" becomes "%2F", and "a%b.txt" becomes "a%25b.txt".
    EXPECT_EQ(kept.find(folder.path("home") + "/Library/Versions/%2F"), 0u);
    EXPECT_NE(kept.find("a%25b.txt"), std::string::npos);
    // Creates the missing parents as well, so the property list can be written beside "v1"
    // afterwards.
    std::filesystem::create_directories(kept + "/v1");
    std::ofstream(kept + "/v1/a%b.txt") << "laptop";
    std::ofstream(kept + "/v1.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>SavingComputerName</key><string>Laptop</string>
<key>ModificationDate</key><date>2014-01-01T00:00:00Z</date>
<key>Conflict</key><true/>
<key>Resolved</key><false/>
</dict></plist>)";
    Ref<NSArray> unresolved = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get());
    ASSERT_EQ(unresolved->count(), 1u);
    auto* version = cast<NSFileVersion>(unresolved->objectAtIndex(0));
    EXPECT_EQ(version->localizedNameOfSavingComputer()->UTF8String(), "Laptop");
    // The identifier comes from the name of the folder and its property list, as the list itself
    // holds none.
    EXPECT_EQ(version->persistentIdentifier()->UTF8String(), "v1");
    EXPECT_EQ(contentsOf(version->URL()->path()->UTF8String()), "laptop");
}

// The versions folder is named after the item's path, so a renamed item would lose sight of its
// versions unless they were moved too.
TEST(NSFileVersion, ACoordinatedMoveTakesTheVersionsAlongUnderTheNewName) {
    vorn_test::TemporaryFolder folder("versions-moved");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    // rename does not create folders, so the destination's parent has to exist first.
    std::filesystem::create_directories(folder.path("elsewhere"));
    std::ofstream(folder.path("doc.txt")) << "mine";
    std::ofstream(folder.path("theirs.txt")) << "theirs";
    Ref<NSURL> from = folder.url("doc.txt"), to = folder.url("elsewhere/renamed.txt");
    ASSERT_TRUE(FileVersionStore::addVersion(from.get(), folder.url("theirs.txt").get(), NS("Laptop"), NSDate::date().get(),
                                             true, nullptr));
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    coordinator->coordinateWritingItemAtURL_options_error_byAccessor(from.get(), NSFileCoordinatorWritingForMoving, nullptr,
                                                                     [&](NSURL* url) {
                                                                         // The accessor moves the file itself and then
                                                                         // reports the move to the coordinator; the report is
                                                                         // what takes the versions along.
                                                                         std::filesystem::rename(url->path()->UTF8String(),
                                                                                                 to->path()->UTF8String());
                                                                         coordinator->itemAtURL_didMoveToURL(url, to.get());
                                                                     });
    EXPECT_EQ(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(from.get())->count(), 0u);
    Ref<NSArray> moved = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(to.get());
    ASSERT_EQ(moved->count(), 1u);
    EXPECT_EQ(contentsOf(cast<NSFileVersion>(moved->objectAtIndex(0))->URL()->path()->UTF8String()), "theirs");
}
