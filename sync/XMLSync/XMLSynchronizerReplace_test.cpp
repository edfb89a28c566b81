/*
 * Exercises the step that replaces one database folder with a copy of another, using real files in
 * a temporary folder. The fixture lays out a source with three chained transactions and a side/db
 * holding one old file. Tests call the replacement in its short form, which is given no file list,
 * or in the form that takes one. They judge the result by folder listings, client files, the
 * synchronizer's last client state and the percentages kept in the shared status object. The two
 * compaction tests rewrite the source at a chosen moment, so the order of steps within a pass
 * matters there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "file-store/TQSFileManager.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

namespace fs = std::filesystem;

// A history of three transactions: the root, then two saves. The graph reads names only.
const std::vector<std::string> transactionNames = {"00000000000000=rootID+aaa.zip", "20260102000000=aaa+bbb.zip",
                                                   "20260103000000=bbb+ccc.zip"};

// Sorted because directory_iterator promises no order and the tests compare whole vectors. A
// missing folder throws instead of giving an empty result, so a target that was never made can't
// pass for an empty one.
std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string, without an error.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class XMLSynchronizerReplaceTest : public ::testing::Test {
protected:
    // One test calls this again after deleting both folders, so it has to build the whole layout
    // from nothing. Over an existing layout it rewrites these files but removes no others.
    void SetUp() override {
        TQMUseSourceTreeResources();
        fs::create_directories(folder.path("source"));
        fs::create_directories(folder.path("side/db"));
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before a test reads it.
        for (const std::string& name : transactionNames)
            std::ofstream(folder.path("source/" + name)) << "contents of " << name;
        std::ofstream(folder.path("side/db/old.zip")) << "old";
    }

    // The source's files, oldest first, as the graph would order them.
    Ref<NSArray> sourceFiles() {
        Ref<NSError> error;
        Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folder.url("source/"), &error);
        Ref<NSArray> files = manager->directoryContentsAtURL_havingExtension_error(folder.url("source/"), NS("zip"), &error);
        // Comparing names orders by date because each begins with fourteen digits, and the root's
        // zeros come before 20260102000000. The first compaction test depends on this when it
        // takes the first two entries as an earlier listing.
        return files->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
            return cast<TQSFileInfo>(a)->name()->compare(cast<TQSFileInfo>(b)->name());
        });
    }

    // Progress is reported through the main thread, so its run loop has to turn before the values
    // are read. The date in the distant past makes it handle what is ready and return without
    // waiting.
    std::vector<float> percents() {
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
        return status->percents;
    }

    // A null synchronizer with op -1 copies without registering a client. With a synchronizer, op
    // decides which of the two folders receives the client file.
    bool replace(const std::string& target, XMLSynchronizer* synchronizer, int32_t op, Ref<NSError>* error) {
        return XMLSynchronizer::replaceURL_withSourceURL_writingClientState_forOp_status_error(
            folder.url(target + "/"), folder.url("source/"), synchronizer, op, status, error);
    }

    // The list is taken as given and need not match the source folder, which lets a test pass an
    // entry with no file behind it, or no entries. The false argument allows a target that already
    // exists.
    bool replaceFiles(const std::string& target, NSArray* files, Ref<NSError>* error) {
        return XMLSynchronizer::replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
            folder.url(target + "/"), folder.url("source/"), files, nullptr, -1, status, false, error);
    }

    // A device joining with the source as its server and side/db as its new local copy.
    Ref<XMLSynchronizer> joiningSynchronizer() {
        return XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
            XMLSynchronizerTypeReplaceLocalWithRemote, folder.url("side/db/"), folder.url("source/"), nullptr, nullptr,
            status);
    }

    vorn_test::TemporaryFolder folder{"vornix-replace"};
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
};

// Both cases copy source over side/db with the same two URLs, source as the local side and side/db
// as the remote one. Only the op differs, and with it the folder where the client file must
// appear: the target for the first, the source for the second. The second case replaces the copy
// that the first one made.
TEST_F(XMLSynchronizerReplaceTest, SwapsTheCopyInAndLeavesNothingBeside) {
    struct Case {
        const char* name;
        XMLSynchronizerType op;
        const char* clientFolder;
    };
    for (const Case& c : {Case{"remote with local", XMLSynchronizerTypeReplaceRemoteWithLocal, "side/db"},
                          Case{"local with remote", XMLSynchronizerTypeReplaceLocalWithRemote, "source"}}) {
        Ref<XMLSynchronizer> synchronizer =
            XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
                c.op, folder.url("source/"), folder.url("side/db/"), nullptr, nullptr, status);
        Ref<NSError> error;
        ASSERT_TRUE(replace("side/db", synchronizer, c.op, &error))
            << c.name << ": " << error->description()->UTF8String();
        // A staged copy, or the old folder moved aside, would show up here as a second entry.
        EXPECT_EQ(namesIn(folder.path("side")), std::vector<std::string>{"db"}) << c.name;
        // The filter is needed because the first case also leaves a client file in side/db.
        // Equality with the full list shows as well that old.zip is gone.
        std::vector<std::string> copied;
        for (const std::string& name : namesIn(folder.path("side/db")))
            if (name.ends_with(".zip"))
                copied.push_back(name);
        EXPECT_EQ(copied, transactionNames) << c.name;
        EXPECT_EQ(contentsOf(folder.path("side/db/" + transactionNames[1])), "contents of " + transactionNames[1]);
        bool clientWritten = false;
        for (const std::string& name : namesIn(folder.path(c.clientFolder)))
            clientWritten |= name.ends_with(".client");
        EXPECT_TRUE(clientWritten) << c.name;
        // The chain runs rootID, aaa, bbb, ccc, and no transaction names ccc as its source, so ccc
        // is the single tail.
        EXPECT_TRUE(synchronizer->lastClientState()->objectForKey(NS("tailIdentifiers"))->isEqual(
            NSArray::arrayWithObject(NS("ccc"))));
        // Cleared so that a client file found in source during the second case can only come from
        // that case.
        for (const std::string& name : namesIn(folder.path("source")))
            if (name.ends_with(".client"))
                fs::remove(folder.path("source/" + name));
    }
    std::vector<float> seen = percents();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(seen.back(), 1.0f);
}

// Neither fresh nor fresh/db exists beforehand. No client is registered, so the count is exactly
// the three transactions; a client file would make it four.
TEST_F(XMLSynchronizerReplaceTest, MakesAMissingTargetAndItsParent) {
    Ref<NSError> error;
    ASSERT_TRUE(replace("fresh/db", nullptr, -1, &error)) << error->description()->UTF8String();
    EXPECT_EQ(namesIn(folder.path("fresh")), std::vector<std::string>{"db"});
    EXPECT_EQ(namesIn(folder.path("fresh/db")).size(), 3u);
}

TEST_F(XMLSynchronizerReplaceTest, AFailedCopyLeavesTheTargetAndRemovesTheStagedCopy) {
    Ref<NSMutableArray> files = make<NSMutableArray>(sourceFiles()->objects());
    // The entry claims to exist with a size of 10, but source holds no such file, so the failure
    // comes from the copying itself and not from an empty or missing source.
    files->insertObject_atIndex(TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
                                    folder.url("source/19990101000000=zzz+aaa.zip"), nullptr, true, false, 10, nullptr),
                                0);
    Ref<NSError> error;
    EXPECT_FALSE(replaceFiles("side/db", files, &error));
    EXPECT_TRUE(error);
    // The two listings check different things: the first that no staged folder remains beside the
    // target, the second that the target's own content was left alone.
    EXPECT_EQ(namesIn(folder.path("side")), std::vector<std::string>{"db"});
    EXPECT_EQ(namesIn(folder.path("side/db")), std::vector<std::string>{"old.zip"});
}

// A device joins by copying the server's history while another device's compaction replaces it:
// a new root beside the old files, or the old files already deleted. Before it registers, the
// joining copy lists the server again and copies what the server now holds, so that it never
// registers history the server has compacted away.
TEST_F(XMLSynchronizerReplaceTest, AJoiningCopyCopiesAgainWhatACompactionReplacedMeanwhile) {
    // This root leads straight from rootID to ccc, as the three transactions do together. Old and
    // new history therefore share the tail ccc, and it is the listing of side/db, not the tail,
    // that tells them apart.
    const std::string compactedRoot = "00000000000000=rootID+ccc.zip";
    for (bool oldFilesDeleted : {false, true}) {
        SCOPED_TRACE(oldFilesDeleted ? "the old files deleted" : "the new root beside the old files");
        // Undoes the previous pass. On the first pass the compacted root isn't there yet, and
        // removing a missing file is no error.
        fs::remove_all(folder.path("side"));
        fs::remove(folder.path("source/" + compactedRoot));
        for (const std::string& name : transactionNames)
            std::ofstream(folder.path("source/" + name)) << "contents of " << name;
        // Listed before the last save arrived and the compaction ran.
        Ref<NSArray> listed = sourceFiles()->subarrayWithRange(NSMakeRange(0, 2));
        // The earlier listing holds only rootID to aaa and aaa to bbb, so a copy made from it
        // alone would end at bbb. In the second pass even those two files are gone by the time the
        // copy starts, and the call must still succeed.
        std::ofstream(folder.path("source/" + compactedRoot)) << "the compacted history";
        if (oldFilesDeleted)
            for (const std::string& name : transactionNames)
                fs::remove(folder.path("source/" + name));

        Ref<XMLSynchronizer> synchronizer = joiningSynchronizer();
        Ref<NSError> error;
        ASSERT_TRUE(XMLSynchronizer::replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
            folder.url("side/db/"), folder.url("source/"), listed, synchronizer, XMLSynchronizerTypeReplaceLocalWithRemote,
            status, false, &error))
            << error->description()->UTF8String();
        // Holds in both passes: old files still lying beside the new root must not end up in the
        // copy.
        EXPECT_EQ(namesIn(folder.path("side/db")), std::vector<std::string>{compactedRoot});
        EXPECT_TRUE(synchronizer->lastClientState()->objectForKey(NS("tailIdentifiers"))->isEqual(
            NSArray::arrayWithObject(NS("ccc"))));
        for (const std::string& name : namesIn(folder.path("source")))
            if (name.ends_with(".client"))
                fs::remove(folder.path("source/" + name));
    }
}

// A compaction on another device runs its last check of the client files after the joining copy
// listed the server again but before it registered: the compaction sees no client file of it and
// replaces the history, saves the copy had not seen included. The copy registers first and lists
// the server after, so it copies again what the server now holds, and no client file of it names
// the history that went away.
TEST_F(XMLSynchronizerReplaceTest, AJoiningCopyThatRegistersAsACompactionEndsCopiesAgain) {
    // The save extends ccc to ddd and the compacted root covers it. A tail of ddd can thus come
    // only from listing the source after the compaction, while ccc marks the history as it was
    // first copied.
    const std::string newSave = "20260104000000=ccc+ddd.zip";
    const std::string compactedRoot = "00000000000000=rootID+ddd.zip";
    for (bool oldFilesDeleted : {false, true}) {
        SCOPED_TRACE(oldFilesDeleted ? "the old files deleted" : "the new root beside the old files");
        fs::remove_all(folder.path("side"));
        fs::remove_all(folder.path("source"));
        SetUp();
        bool compacted = false;
        // Plays the other device. The exchange returns the old value, so the first call goes on
        // and later calls return at once, which keeps the compaction to one per pass. The hook
        // refers to locals of this pass, so the next pass must install its own before it starts a
        // run.
        status->incorporate = [&] {
            if (std::exchange(compacted, true))
                return;
            std::ofstream(folder.path("source/" + newSave)) << "contents of " << newSave;
            std::ofstream(folder.path("source/" + compactedRoot)) << "the compacted history";
            if (oldFilesDeleted) {
                for (const std::string& name : transactionNames)
                    fs::remove(folder.path("source/" + name));
                fs::remove(folder.path("source/" + newSave));
            }
        };

        Ref<XMLSynchronizer> synchronizer = joiningSynchronizer();
        Ref<NSError> error;
        ASSERT_TRUE(replace("side/db", synchronizer, XMLSynchronizerTypeReplaceLocalWithRemote, &error))
            << error->description()->UTF8String();
        // Tells a hook that was never called apart from a copy that failed to look again.
        EXPECT_TRUE(compacted);
        EXPECT_EQ(namesIn(folder.path("side/db")), std::vector<std::string>{compactedRoot});
        EXPECT_TRUE(synchronizer->lastClientState()->objectForKey(NS("tailIdentifiers"))->isEqual(
            NSArray::arrayWithObject(NS("ddd"))));
        // Exactly one client file, naming ddd and not ccc, shows that the registration made before
        // the compaction was brought up to date and not left beside a second one.
        std::vector<std::string> clientFiles;
        for (const std::string& name : namesIn(folder.path("source")))
            if (name.ends_with(".client"))
                clientFiles.push_back(contentsOf(folder.path("source/" + name)));
        ASSERT_EQ(clientFiles.size(), 1u);
        EXPECT_NE(clientFiles[0].find("<string>ddd</string>"), std::string::npos) << clientFiles[0];
        EXPECT_EQ(clientFiles[0].find("<string>ccc</string>"), std::string::npos) << clientFiles[0];
    }
}

// With nothing to copy the target is still replaced, so old.zip disappears, and progress goes
// straight from 0 to 1 with no value between.
TEST_F(XMLSynchronizerReplaceTest, AnEmptySourceReportsCompletion) {
    Ref<NSError> error;
    ASSERT_TRUE(replaceFiles("side/db", NSArray::array(), &error));
    EXPECT_TRUE(namesIn(folder.path("side/db")).empty());
    EXPECT_EQ(percents(), (std::vector<float>{0.0f, 1.0f}));
}

}  // namespace
