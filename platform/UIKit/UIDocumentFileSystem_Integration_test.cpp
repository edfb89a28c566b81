// What documents, coordinated moves and conflict versions leave on disk, read by outside tools:
// Python walks the folders and hashes every file, and inotifywait watches a save happen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/TestSupport/PlainTextContents.h"
#include "platform/UIKit/UIDocument.h"

namespace {

namespace fs = std::filesystem;

// The path starts at the source tree, so finding the script doesn't depend on the folder the test
// is started in.
const std::string TreeOracle = std::string(VORNIX_SOURCE_DIR) + "/platform/UIKit/TestSupport/document_tree_oracle.py";

// The whole model is one string. Saving and loading reach it on the main thread, where the tests
// also run, so they can set and read it without a lock.
class PlainDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override {
        return vorn_test::plainTextContents(text);
    }
    // Loading always reports success, so a failed open or revert in these tests comes from the
    // file access, not from the contents.
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        vorn_test::readPlainTextContents(contents, text);
        return true;
    }
    std::string text;
};

// The handler is called on the main thread, the very one waiting here, so the run loop has to turn
// instead of blocking. The empty optional means "not called yet", which a plain false could not
// tell from a failed operation. If the handler never comes, the expectation fails and the result
// is false.
bool completes(const std::function<void(UIDocument::CompletionHandler)>& operation) {
    std::optional<bool> outcome;
    operation([&](bool success) { outcome = success; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(false);
}

// Runs a coordinated access on a worker while the main loop turns: an open document answers
// coordination on the main thread, which must not be the one waiting for it.
bool offTheMainThread(const std::function<bool()>& access) {
    // -1 while the access runs, then 0 for failure or 1 for success. It is atomic because the
    // worker writes it while the main thread polls it.
    std::atomic<int> outcome = -1;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] { outcome = access() ? 1 : 0; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome >= 0; }));
    return outcome == 1;
}

// The SHA-256 of a text, from Python as well, so that no hash of ours is the yardstick.
std::string sha256Of(const std::string& text) {
    std::string quoted;
    // Inside single quotes the shell has no escape, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes it'\''s.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // printf %s adds no newline, so the hash covers exactly the bytes of the text.
    std::string output = vorn_test::commandOutput("printf %s '" + quoted + "' | python3 -c 'import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())'");
    return output.substr(0, output.find('\n'));
}

// One "path hash" line per file. The map yields its paths sorted, so the script's output must be
// in that order too for the strings to match.
std::string expectedTree(const std::map<std::string, std::string>& files) {
    std::string lines;
    for (const auto& [path, text] : files)
        lines += path + " " + sha256Of(text) + "\n";
    return lines;
}

}  // namespace

TEST(UIDocumentFileSystem_Integration, ScriptedSavesMovesConflictsAndDeletionsLeaveTheExpectedFiles) {
    vorn_test::TemporaryFolder folder("document-tree");
    vorn_test::ScopedEnvironment environment;
    // The home moves into the temporary folder before the container's URL is asked for, which puts
    // the cloud documents at home/Cloud/Default/Documents inside the tree checked at the end.
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    environment.set("VORNIX_CLOUD", nullptr);
    NSFileManager* manager = NSFileManager::defaultManager();
    std::string documents = std::string(manager->URLForUbiquityContainerIdentifier(nullptr)->path()->UTF8String()) + "/Documents";
    fs::create_directories(folder.path("home/Documents"));

    // Two documents are created and edited; one moves into the cloud.
    auto plan = make<PlainDocument>(folder.url("home/Documents/Plan.txt").get());
    plan->text = "first draft";
    ASSERT_TRUE(completes([&](auto done) { plan->saveToURL_forSaveOperation_completionHandler(plan->fileURL().get(), UIDocumentSaveForCreating, done); }));
    // Opening makes the document a presenter of its file, which is how it later hears of the move,
    // the conflict and the replacement. The list below is never opened.
    ASSERT_TRUE(completes([&](auto done) { plan->openWithCompletionHandler(done); }));
    plan->text = "second draft";
    // Autosave writes only when there are unsaved changes. Without this count it would succeed at
    // once and leave "first draft" on disk.
    plan->updateChangeCount(UIDocumentChangeDone);
    ASSERT_TRUE(completes([&](auto done) { plan->autosaveWithCompletionHandler(done); }));
    auto list = make<PlainDocument>(folder.url("home/Documents/List.txt").get());
    list->text = "eggs";
    ASSERT_TRUE(completes([&](auto done) { list->saveToURL_forSaveOperation_completionHandler(list->fileURL().get(), UIDocumentSaveForCreating, done); }));
    Ref<NSURL> cloudPlan = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents + "/Plan.txt").get());
    // Taken before the move, because the document's own URL changes to the cloud one during it.
    Ref<NSURL> localPlan = plan->fileURL();
    ASSERT_TRUE(offTheMainThread([&] { return manager->setUbiquitous_itemAtURL_destinationURL_error(true, localPlan.get(), cloudPlan.get(), nullptr); }));
    // The document learns of the move through its presenter callbacks, which can lag behind the
    // move's return, so the test waits for the new URL before going on.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return plan->fileURL()->isEqual(cloudPlan.get()); }));

    // Another device's version comes in as a conflict and is kept: it takes the file's place.
    std::ofstream(folder.path("theirs.txt")) << "their draft";
    Ref<NSFileVersion> theirs = FileVersionStore::addVersion(cloudPlan.get(), folder.url("theirs.txt").get(), NS("Laptop"), nullptr, true, nullptr);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return (plan->documentState() & UIDocumentStateInConflict) != 0; }));
    ASSERT_TRUE(offTheMainThread([&] { return theirs->replaceItemAtURL_options_error(cloudPlan.get(), 0, nullptr) != nullptr; }));
    theirs->setResolved(true);
    // The new text and the cleared conflict arrive separately, so both are awaited. Normal is 0,
    // so this also requires that editing, disabled around a revert, is enabled again.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return plan->text == "their draft" && plan->documentState() == UIDocumentStateNormal; }));
    ASSERT_TRUE(NSFileVersion::removeOtherVersionsOfItemAtURL_error(cloudPlan.get(), nullptr));
    ASSERT_TRUE(completes([&](auto done) { plan->closeWithCompletionHandler(done); }));

    // The list is deleted through coordination.
    Ref<NSURL> listURL = list->fileURL();
    ASSERT_TRUE(offTheMainThread([&] {
        // Only the coordination's error decides the result here; that the file is really gone
        // shows in the final tree. The accessor uses the URL it is handed, since the coordinator
        // may pass a different one from the URL requested.
        Ref<NSError> error;
        make<NSFileCoordinator>(nullptr)->coordinateWritingItemAtURL_options_error_byAccessor(
            listURL.get(), NSFileCoordinatorWritingForDeleting, &error, [&](NSURL* url) { fs::remove(url->path()->UTF8String()); });
        return !error;
    }));
    // This file lies inside the folder about to be walked and would add a line of its own.
    fs::remove(folder.path("theirs.txt"));

    // The whole folder is compared, so a leftover temporary file, a local copy of the plan or the
    // undeleted list would each fail the test.
    EXPECT_EQ(vorn_test::commandOutput("python3 " + TreeOracle + " " + folder.root()),
              expectedTree({{"home/Cloud/Default/Documents/Plan.txt", "their draft"}}));
}

TEST(UIDocumentFileSystem_Integration, EachSaveIsOneRenameOntoTheDocument) {
    vorn_test::TemporaryFolder folder("document-events");
    auto document = make<PlainDocument>(folder.url("Note.txt").get());
    document->text = "one";
    ASSERT_TRUE(completes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(document->fileURL().get(), UIDocumentSaveForCreating, done); }));

    // The logs go beside the watched folder, not in it, or writing them would raise events of
    // their own: for a root /tmp/x the path comes to /tmp/x.events.
    std::string events = folder.path("../" + fs::path(folder.root()).filename().string() + ".events");
    std::string ready = events + ".ready";
    pid_t watcher = fork();
    if (watcher == 0) {
        freopen(events.c_str(), "w", stdout);
        freopen(ready.c_str(), "w", stderr);
        execlp("inotifywait", "inotifywait", "-m", "-e", "create,close_write,moved_to,moved_from,delete", "--format", "%e %f",
               folder.root().c_str(), static_cast<char*>(nullptr));
        // Reached only if inotifywait could not be started. _exit ends the child without running
        // the test program's exit handlers a second time.
        _exit(127);
    }
    // inotifywait reports on stderr when its watch is in place; a save made earlier would go
    // unseen. A log not yet created reads as empty text, so polling early just yields false.
    auto established = [&] {
        std::ifstream in(ready);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.find("Watches established") != std::string::npos;
    };
    ASSERT_TRUE(vorn_test::spinRunLoopUntil(established)) << "inotifywait did not start";
    for (const char* text : {"two", "three"}) {
        document->text = text;
        ASSERT_TRUE(completes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(document->fileURL().get(), UIDocumentSaveForOverwriting, done); }));
    }
    // Gives inotifywait time to write out the last events before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(watcher, SIGTERM);
    // Once the child has ended, the log can no longer grow while it is read.
    waitpid(watcher, nullptr, 0);

    std::ifstream in(events);
    std::string line;
    int renamesOnto = 0;
    while (std::getline(in, line)) {
        // "MOVED_TO Note.txt" splits at the first space into the event and the name, so a name
        // containing spaces stays whole.
        std::string event = line.substr(0, line.find(' '));
        std::string name = line.substr(line.find(' ') + 1);
        // Events of other names, such as the temporary sibling a save writes first, are not
        // judged.
        if (name != "Note.txt")
            continue;
        // The document itself is never opened for writing, created in place or deleted.
        EXPECT_EQ(event, "MOVED_TO") << line;
        renamesOnto += event == "MOVED_TO";
    }
    // An empty log would pass the loop without a complaint, so the count proves that both saves
    // were seen. The creating save came before the watch and is not among them.
    EXPECT_EQ(renamesOnto, 2);
    // The logs lie outside the temporary folder, so they are removed separately.
    fs::remove(events);
    fs::remove(ready);
    std::ifstream saved(folder.path("Note.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "three");
}
