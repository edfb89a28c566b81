/*
 * Runs a document store against real files in a temporary folder and checks both what its
 * completion handlers answer and what is left on disk. The fixture keeps two sibling trees, one
 * the store works in and one that plays the outside world, and the helpers turn an asynchronous
 * store call into a plain result by spinning the run loop until the handler has fired. Files that
 * must be known as items are written before the store is made. Distinct file texts serve as
 * identity, so a document that was swapped, overwritten or taken from the wrong source shows up as
 * the wrong text. The low-level rename and staging steps are tested without a store.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "file-store/Zip/YJZipArchive.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"

using namespace document_store_test;

namespace {

// A file that cannot be opened reads as an empty string, so a match with a non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names directly in a folder, hidden ones included.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    // The iterator leaves out only the "." and ".." entries, so a hidden staging folder left
    // behind would show up here. It throws when the folder does not exist.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    // The set is sorted, so comparisons do not depend on the order in which the file system lists
    // entries.
    return names;
}

// What a handler answered, kept for checks after it has returned. The flag is separate because a
// handler may answer with neither item nor error, which would otherwise look the same as no answer
// yet.
struct Outcome {
    bool answered = false;
    Ref<TQSDocumentStoreFileItem> item;
    Ref<NSError> error;
};

class TQSDocumentStoreDocumentsTest : public testing::Test {
protected:
    // The documents folder must exist even for tests that make a store before any document is
    // written. The outside folder is not made here.
    void SetUp() override {
        useDocumentTypes();
        std::filesystem::create_directories(documents);
    }

    // Adds to the local scope and waits for the answer. Leaving out the folder name targets the
    // top of the documents folder, and leaving out the base name keeps the name of the source file
    // as the starting point.
    Outcome add(TQSDocumentStore* store, const std::string& source, NSInteger option, NSString* folderName = nullptr,
                NSString* baseName = nullptr) {
        Outcome outcome;
        store->addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
            store->localScope(), folderName, baseName, NSURL::fileURLWithPath(NSString::stringWithUTF8String(source).get()).get(),
            option, [&](TQSDocumentStoreFileItem* item, NSError* error) {
                // The handler fills the local by reference, which works because the function stays
                // in the wait below until the answer is there.
                outcome = {true, item, error};
            });
        // A wait that ends without an answer is recorded as a failure but does not stop the test;
        // the caller then gets an outcome with no item and no error.
        EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.answered; }));
        return outcome;
    }

    // The counterpart of add for moves. It takes no option, since a move picks a free name by
    // itself.
    Outcome move(TQSDocumentStore* store, const std::string& source, NSString* folderName) {
        Outcome outcome;
        store->moveDocumentFromURL_toScope_inFolderNamed_completionHandler(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(source).get()).get(), store->localScope(), folderName,
            [&](TQSDocumentStoreFileItem* item, NSError* error) { outcome = {true, item, error}; });
        EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.answered; }));
        return outcome;
    }

    // Declared before the two paths because members are initialised in declaration order and both
    // paths are built from it.
    vorn_test::TemporaryFolder folder{"document-store-documents"};
    std::string documents = folder.path("Documents");
    std::string outside = folder.path("Outside");
    RecordingDelegate delegate;
};

}  // namespace

TEST_F(TQSDocumentStoreDocumentsTest, UniqueNameAddContinuesFromTheCounterAndIgnoresLetterCase) {
    // In the first case "Report" is taken by "report.vdoc" and "Report 2" is taken too, so 3 is
    // next. A free name is kept with its counter, as in the second case. When "Report 3" is taken
    // the count goes on from 3 and gives "Report 4", not "Report 3 2". The last case shows that a
    // name in a subfolder, in other letter case, counts as taken as well.
    struct Case {
        std::vector<std::string> present;
        std::string source;
        std::string expected;
    } cases[] = {
        {{"report.vdoc", "Report 2.vdoc"}, "Report.vdoc", "Report 3.vdoc"},
        {{}, "Report 3.vdoc", "Report 3.vdoc"},
        {{"Report 3.vdoc"}, "Report 3.vdoc", "Report 4.vdoc"},
        {{"Inner/REPORT 3.VDOC"}, "Report 3.vdoc", "Report 4.vdoc"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder and a new store, so that names left by an earlier
        // case cannot push the counter up.
        std::filesystem::remove_all(documents);
        std::filesystem::create_directories(documents);
        for (const std::string& name : c.present)
            writeFile(documents + "/" + name, "old");
        writeFile(outside + "/" + c.source, "new");
        // Made only after the files are written, so the names already present are there for it to
        // find.
        auto store = makeStore(documents, &delegate);
        Outcome outcome = add(store.get(), outside + "/" + c.source, TQSDocumentStore::TQSDocumentStoreAddWithUniqueName);
        ASSERT_TRUE(outcome.item) << c.expected;
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(itemPath(outcome.item.get()), documents + "/" + c.expected);
        EXPECT_EQ(readFile(documents + "/" + c.expected), "new");
        EXPECT_TRUE(store->fileItems()->containsObject(outcome.item.get()));
        // An add copies, so the source must still be there with its text.
        EXPECT_EQ(readFile(outside + "/" + c.source), "new") << "the source stays";
    }
}

TEST_F(TQSDocumentStoreDocumentsTest, KeepNameFailsOverATakenNameAndReplaceSwapsTheDocument) {
    writeFile(documents + "/Plan.vdoc", "old");
    writeFile(outside + "/Plan.vdoc", "new");
    auto store = makeStore(documents, &delegate);

    // Keeping the name means failing when it is taken. The old text and the bare listing below
    // show that the failed add changed nothing.
    Outcome kept = add(store.get(), outside + "/Plan.vdoc", TQSDocumentStore::TQSDocumentStoreAddKeepingName);
    EXPECT_FALSE(kept.item);
    ASSERT_TRUE(kept.error);
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "old");
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"Plan.vdoc"})) << "no staged copy left";

    // Fetched before the replacement, so that the pointer comparison below can tell a kept item
    // from a new one for the same path.
    TQSDocumentStoreFileItem* before = itemAt(store.get(), documents + "/Plan.vdoc");
    Outcome replaced = add(store.get(), outside + "/Plan.vdoc", TQSDocumentStore::TQSDocumentStoreAddReplacingExisting);
    ASSERT_TRUE(replaced.item);
    EXPECT_FALSE(replaced.error);
    EXPECT_EQ(replaced.item.get(), before) << "the known item stays the document's item";
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "new");
    // The displaced document must not stay behind under another name either.
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"Plan.vdoc"}));

    Outcome keptFresh = add(store.get(), outside + "/Plan.vdoc", TQSDocumentStore::TQSDocumentStoreAddKeepingName, NS("Sub"));
    EXPECT_TRUE(keptFresh.error) << "a missing folder is not made";
}

TEST_F(TQSDocumentStoreDocumentsTest, AddCopiesAPackageWholeUnderTheGivenBaseName) {
    writeFile(outside + "/Album.vpkg/contents.xml", "contents");
    writeFile(outside + "/Album.vpkg/Pictures/one.png", "picture");
    // The target folder is made beforehand because an add does not create a missing one.
    std::filesystem::create_directories(documents + "/Trips");
    auto store = makeStore(documents, &delegate);
    // The base name replaces only the part before the extension: "Album.vpkg" with "Summer"
    // becomes "Summer.vpkg". The package is a folder, so a file at its top and one in a subfolder
    // are both checked to prove that the whole tree was copied.
    Outcome outcome = add(store.get(), outside + "/Album.vpkg", TQSDocumentStore::TQSDocumentStoreAddKeepingName, NS("Trips"),
                          NS("Summer"));
    ASSERT_TRUE(outcome.item);
    EXPECT_EQ(itemPath(outcome.item.get()), documents + "/Trips/Summer.vpkg");
    EXPECT_EQ(readFile(documents + "/Trips/Summer.vpkg/contents.xml"), "contents");
    EXPECT_EQ(readFile(documents + "/Trips/Summer.vpkg/Pictures/one.png"), "picture");
    EXPECT_EQ(namesIn(documents + "/Trips"), (std::set<std::string>{"Summer.vpkg"}));
}

TEST_F(TQSDocumentStoreDocumentsTest, AddRefusesWhatIsNoDocumentAndIgnoresAnUnknownOption) {
    writeFile(outside + "/not-mine.vdoc");
    writeFile(outside + "/unknown.zzz");
    writeFile(outside + "/Fine.vdoc");
    auto store = makeStore(documents, &delegate);
    // One of the names has the same extension as accepted documents, so the extension alone does
    // not decide what may be added.
    for (const char* source : {"/not-mine.vdoc", "/unknown.zzz"}) {
        Outcome refused = add(store.get(), outside + source, TQSDocumentStore::TQSDocumentStoreAddWithUniqueName);
        ASSERT_TRUE(refused.error) << source;
        EXPECT_EQ(refused.error->code(), TQSDocumentStoreCannotAddError);
        EXPECT_TRUE(refused.error->domain()->isEqualToString(TQSErrorDomain));
    }
    // An option value outside the known ones is answered with neither an item nor an error, so a
    // caller cannot count on one of the two being set.
    Outcome ignored = add(store.get(), outside + "/Fine.vdoc", 7);
    EXPECT_FALSE(ignored.item);
    EXPECT_FALSE(ignored.error);
    // Covers the two refused sources as well: none of the three adds may leave a document or a
    // staged copy.
    EXPECT_TRUE(namesIn(documents).empty());
}

TEST_F(TQSDocumentStoreDocumentsTest, StagedCopiesAreNoDocumentsAndGoWithTheNextStore) {
    writeFile(documents + "/Plan.vdoc");
    // The half-made copy has a document's extension, so the count of one below proves that it is
    // passed over for where it lies and not for its type.
    std::string staged = documents + "/Sub/" + TQSDocumentStoreStagingPrefix + "abc123/Half.vdoc";
    writeFile(staged, "half");
    // A version put in place by a process that has ended left its copy beside the file; one
    // being put in place by this process is still under way.
    pid_t ended = fork();
    // The child leaves through _exit so that it does not run the exit handlers or flush the
    // buffered output it inherited from the test process.
    if (ended == 0)
        _exit(0);
    // An ended child keeps its process id until it is waited for. Only after this call does the id
    // belong to no process.
    waitpid(ended, nullptr, 0);
    std::string endedCopy = documents + "/.Plan.vdoc.version-" + std::to_string(ended);
    // Same name pattern as above with the id of a running process, which is the only difference
    // that may save the file from removal.
    std::string ownCopy = documents + "/.Plan.vdoc.version-" + std::to_string(getpid());
    writeFile(endedCopy, "theirs");
    writeFile(ownCopy, "theirs");
    auto store = makeStore(documents, &delegate);
    EXPECT_EQ(store->fileItems()->count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(documents + "/Sub/" + TQSDocumentStoreStagingPrefix + "abc123"));
    EXPECT_FALSE(std::filesystem::exists(endedCopy));
    EXPECT_TRUE(std::filesystem::exists(ownCopy));
    EXPECT_TRUE(std::filesystem::exists(documents + "/Plan.vdoc"));
}

TEST_F(TQSDocumentStoreDocumentsTest, MoveTakesTheNextFreeNameAndTheItemFollows) {
    writeFile(documents + "/Plan.vdoc", "mine");
    // This file makes the expected counter telling: "Plan" counts as used by the moving document
    // itself and "Plan 2" is used here, so the move has to land on "Plan 3".
    writeFile(documents + "/Work/Plan 2.vdoc", "other");
    auto store = makeStore(documents, &delegate);
    TQSDocumentStoreFileItem* item = itemAt(store.get(), documents + "/Plan.vdoc");
    ASSERT_TRUE(item);
    Outcome moved = move(store.get(), documents + "/Plan.vdoc", NS("Work"));
    ASSERT_TRUE(moved.item);
    EXPECT_FALSE(moved.error);
    // The document's own name counts as used: a move never lands on a name it had.
    EXPECT_EQ(readFile(documents + "/Work/Plan 3.vdoc"), "mine");
    EXPECT_EQ(readFile(documents + "/Work/Plan 2.vdoc"), "other");
    EXPECT_FALSE(std::filesystem::exists(documents + "/Plan.vdoc"));
    // The item's path is waited for instead of checked at once, so the test does not demand that
    // the item has followed by the time the handler answers.
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return itemPath(item) == documents + "/Work/Plan 3.vdoc"; }));

    // A source that does not exist is reported as an error. The null folder name stands for the
    // top of the scope.
    Outcome missing = move(store.get(), documents + "/Gone.vdoc", nullptr);
    EXPECT_FALSE(missing.item);
    EXPECT_TRUE(missing.error);
}

TEST_F(TQSDocumentStoreDocumentsTest, DeleteRemovesTheFileAndReportsAFailedRemoval) {
    writeFile(documents + "/Plan.vdoc");
    writeFile(documents + "/Album.vpkg/contents.xml");
    auto store = makeStore(documents, &delegate);
    // A plain file and a package, which is a folder with contents, must both go in one deletion.
    for (const char* name : {"/Plan.vdoc", "/Album.vpkg"}) {
        TQSDocumentStoreFileItem* item = itemAt(store.get(), documents + name);
        ASSERT_TRUE(item) << name;
        bool answered = false;
        Ref<NSError> error;
        store->deleteItem_completionHandler(item, [&](NSError* failure) { answered = true, error = failure; });
        ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; }));
        EXPECT_FALSE(error) << name;
        EXPECT_FALSE(std::filesystem::exists(documents + name));
        // Deleting what is already gone reports it.
        answered = false;
        // The flag is set back first; otherwise the wait would end at once and the check would see
        // the null error of the first deletion.
        store->deleteItem_completionHandler(item, [&](NSError* failure) { answered = true, error = failure; });
        ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; }));
        EXPECT_TRUE(error) << name;
    }
}

// Works on bare paths with no store, so it needs none of the fixture.
TEST(TQSDocumentStoreFileStepsTest, RenamesNeverReplaceUnlessSwapping) {
    vorn_test::TemporaryFolder folder{"document-store-steps"};
    writeFile(folder.path("a"), "A");
    writeFile(folder.path("b"), "B");
    EXPECT_FALSE(TQSDocumentStoreRenameNoReplace(folder.path("a"), folder.path("b")));
    // The rename steps return only success or failure and leave the reason in errno, so it is read
    // before any further file call can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(folder.path("a")), "A");
    EXPECT_EQ(readFile(folder.path("b")), "B");
    // An exchange keeps both names and swaps what they refer to, so "a" now reads "B" and "b"
    // reads "A". At no point is one of the two names missing.
    ASSERT_TRUE(TQSDocumentStoreRenameExchange(folder.path("a"), folder.path("b")));
    EXPECT_EQ(readFile(folder.path("a")), "B");
    EXPECT_EQ(readFile(folder.path("b")), "A");
    EXPECT_FALSE(TQSDocumentStoreRenameExchange(folder.path("a"), folder.path("c"))) << "both must exist";

    // An empty path is how a failed staging is reported, with errno telling why.
    EXPECT_TRUE(TQSDocumentStoreStageCopy(folder.path("missing"), folder.root(), "x").empty());
    EXPECT_EQ(errno, ENOENT);
    // The listing also shows that the failed exchange did not create "c".
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"a", "b"})) << "a failed copy leaves nothing";
}

namespace {

// Like Outcome, but a rename answers with the document's new URL instead of an item.
struct Renamed {
    bool answered = false;
    Ref<NSURL> url;
    Ref<NSError> error;
};

// Keeps the file type fixed, so the tests vary only the base name. The handler is asked for on the
// main queue, which is served by the run loop spun here.
Renamed rename(TQSDocumentStore* store, TQSDocumentStoreFileItem* item, NSString* baseName) {
    Renamed outcome;
    store->renameFileItem_baseName_fileType_completionQueue_handler(item, baseName, NS("com.example.vdoc"), NSOperationQueue::mainQueue(),
                                                                    [&](NSURL* url, NSError* error) { outcome = {true, url, error}; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.answered; }));
    return outcome;
}

}  // namespace

TEST_F(TQSDocumentStoreDocumentsTest, RenameChangesLetterCaseThroughAFreeNameAndTheItemFollows) {
    writeFile(documents + "/notes.vdoc", "notes");
    auto store = makeStore(documents, &delegate);
    TQSDocumentStoreFileItem* item = itemAt(store.get(), documents + "/notes.vdoc");
    ASSERT_TRUE(item);
    // Makes the file read-only after the store has taken it in. The rename must still succeed, and
    // the last check wants the owner's write permission back.
    std::filesystem::permissions(documents + "/notes.vdoc", std::filesystem::perms::owner_read);
    // "Notes" equals "notes" when letter case is ignored, so the name looks taken by the very file
    // being renamed and must not be refused for that.
    Renamed renamed = rename(store.get(), item, NS("Notes"));
    EXPECT_FALSE(renamed.error);
    ASSERT_TRUE(renamed.url);
    EXPECT_EQ(std::string(renamed.url->path()->UTF8String()), documents + "/Notes.vdoc");
    // One entry only: the old spelling is gone and so is the name used in between.
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"Notes.vdoc"}));
    EXPECT_EQ(readFile(documents + "/Notes.vdoc"), "notes");
    // Checked without a wait, unlike after a move: by the time the rename handler answers, the
    // item already has its new path.
    EXPECT_EQ(itemPath(item), documents + "/Notes.vdoc");
    EXPECT_TRUE((std::filesystem::status(documents + "/Notes.vdoc").permissions() & std::filesystem::perms::owner_write) !=
                std::filesystem::perms::none);
}

TEST_F(TQSDocumentStoreDocumentsTest, RenameToANameInUseFailsWithTheBaseNameQuoted) {
    writeFile(documents + "/Plan.vdoc", "plan");
    // Lies in another folder and in capitals, and still blocks the rename: a name has to be unique
    // in the whole store, letter case ignored.
    writeFile(documents + "/Deeper/REPORT.vdoc", "report");
    auto store = makeStore(documents, &delegate);
    TQSDocumentStoreFileItem* item = itemAt(store.get(), documents + "/Plan.vdoc");
    ASSERT_TRUE(item);
    Renamed renamed = rename(store.get(), item, NS("report"));
    EXPECT_FALSE(renamed.url);
    ASSERT_TRUE(renamed.error);
    EXPECT_EQ(renamed.error->code(), TQSDocumentStoreNameTakenError);
    // The message quotes the name as it was asked for, "report", and not as the other document
    // spells it, "REPORT".
    EXPECT_TRUE(renamed.error->localizedDescription()->isEqualToString(NS("\"report\" is already taken.")));
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "plan");

    // Run after the failed rename, so it also shows that the failure left the item usable.
    Renamed itself = rename(store.get(), item, NS("Plan"));
    EXPECT_FALSE(itself.error) << "the file's own name is no other document's";
    EXPECT_EQ(itemPath(item), documents + "/Plan.vdoc");
}

namespace {

// An archive of the named entries in stored order, each file holding its name as text.
void writeZip(const std::string& path, const std::vector<std::string>& entries) {
    // The Inbox folder in the path is not made anywhere else before the first archive is written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(path).get(), nullptr);
    // An ASSERT macro returns from the function it is in, which is why this one is void. A failure
    // ends writeZip alone and the calling test goes on.
    ASSERT_TRUE(archive);
    for (const std::string& name : entries) {
        // A trailing slash marks a folder entry, which gets no contents. The file entry "Doc.vdoc"
        // gets those 8 characters as its text, which the import test later compares with the entry
        // name.
        NSString* type = name.ends_with("/") ? NSFileTypeDirectory : NSFileTypeRegular;
        Ref<NSData> contents = NSData::dataWithBytes_length(name.data(), name.ends_with("/") ? 0 : name.size());
        ASSERT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(NSString::stringWithUTF8String(name).get(), type,
                                                                           contents.get(), nullptr, nullptr))
            << name;
    }
    // A zip archive keeps its directory of entries at its end, so the file is complete only after
    // the close.
    ASSERT_TRUE(archive->close(nullptr));
}

// Takes neither a scope nor a folder; the tests expect the result at the top of the documents
// folder.
Outcome cloneInbox(TQSDocumentStore* store, const std::string& path) {
    Outcome outcome;
    store->cloneInboxItem_completionHandler(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(),
                                            [&](TQSDocumentStoreFileItem* item, NSError* error) { outcome = {true, item, error}; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.answered; }));
    return outcome;
}

}  // namespace

TEST_F(TQSDocumentStoreDocumentsTest, InboxZipsImportTheirOneDocumentAndRefuseTheRest) {
    // An archive must hold exactly one document; a __MACOSX tree does not count towards it, even
    // when it comes first. A package folder without any file in it is refused.
    // "Album.vpkg/../../x.vdoc" goes one level into the extraction folder and two levels up, so it
    // would end outside. For accepted cases the last field is added to the imported name:
    // "Album.vpkg" and "/contents.xml" give the file to read, and it is empty for a plain file.
    struct Case {
        const char* label;
        std::vector<std::string> entries;
        std::string imported;  // empty: refused with error 10
        std::string file;      // a file of the import and its text
    } cases[] = {
        {"single file", {"Doc.vdoc"}, "Doc.vdoc", ""},
        {"package after its __MACOSX tree",
         {"__MACOSX/", "__MACOSX/Album.vpkg/._contents.xml", "Album.vpkg/", "Album.vpkg/contents.xml"},
         "Album.vpkg",
         "/contents.xml"},
        {"file after its __MACOSX tree", {"__MACOSX/._Note.vdoc", "Note.vdoc"}, "Note.vdoc", ""},
        {"two tops", {"A.vdoc", "B.vdoc"}, "", ""},
        {"a lone folder", {"Album.vpkg/"}, "", ""},
        {"climbing out", {"Album.vpkg/", "Album.vpkg/../../x.vdoc"}, "", ""},
        {"absolute", {"/x.vdoc"}, "", ""},
    };
    vorn_test::ScopedEnvironment environment;
    std::string temporary = folder.path("tmp");
    std::filesystem::create_directories(temporary);
    // Points the temporary folder into the test's own tree before the store is made, so that the
    // last check can list whatever the imports left there.
    environment.set("TMPDIR", temporary.c_str());
    auto store = makeStore(documents, &delegate);
    for (const Case& c : cases) {
        // The same archive name serves all cases, so an imported name such as "Doc.vdoc" can come
        // only from the entry and not from the archive.
        std::string zip = outside + "/Inbox/Handed.zip";
        writeZip(zip, c.entries);
        Outcome outcome = cloneInbox(store.get(), zip);
        if (c.imported.empty()) {
            EXPECT_FALSE(outcome.item) << c.label;
            ASSERT_TRUE(outcome.error) << c.label;
            EXPECT_EQ(outcome.error->code(), TQSDocumentStoreInvalidZipError) << c.label;
            continue;
        }
        ASSERT_TRUE(outcome.item) << c.label << " " << (outcome.error ? outcome.error->description()->UTF8String() : "");
        EXPECT_EQ(itemPath(outcome.item.get()), documents + "/" + c.imported) << c.label;
        std::string entry = c.imported + c.file;
        EXPECT_EQ(readFile(documents + "/" + entry), entry) << c.label;
    }
    // Looked at once after all cases: the three accepted imports add up, and none of the refused
    // archives may have added a name.
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"Doc.vdoc", "Album.vpkg", "Note.vdoc"})) << "nothing else lands";
    // The extraction folders are looked for only after the store has settled, not right after the
    // last answer.
    ASSERT_TRUE(settle(store.get()));
    EXPECT_EQ(namesIn(temporary), std::set<std::string>{}) << "extraction folders are removed";
}

TEST_F(TQSDocumentStoreDocumentsTest, InboxFilesAreCopiedUnderAFreeNameAndOthersAreLeftAlone) {
    writeFile(documents + "/Plan.vdoc", "mine");
    writeFile(outside + "/Inbox/Plan.vdoc", "handed");
    writeFile(outside + "/Elsewhere/Plan.vdoc", "elsewhere");
    auto store = makeStore(documents, &delegate);
    // "Plan" is taken in the documents folder, so the handed-over file becomes "Plan 2".
    Outcome cloned = cloneInbox(store.get(), outside + "/Inbox/Plan.vdoc");
    ASSERT_TRUE(cloned.item);
    EXPECT_EQ(readFile(documents + "/Plan 2.vdoc"), "handed");
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "mine");

    // The file exists and has the right type, so its folder is what makes the store pass it over.
    // The answer then carries neither item nor error, whereas a missing file inside an Inbox is an
    // error.
    Outcome ignored = cloneInbox(store.get(), outside + "/Elsewhere/Plan.vdoc");
    EXPECT_FALSE(ignored.item);
    EXPECT_FALSE(ignored.error);
    Outcome missing = cloneInbox(store.get(), outside + "/Inbox/Gone.vdoc");
    EXPECT_TRUE(missing.error);
}

TEST_F(TQSDocumentStoreDocumentsTest, GroupsAreNotMadeAndNothingMoves) {
    writeFile(documents + "/Trip.folder/Day.vdoc");
    auto store = makeStore(documents, &delegate);
    bool answered = false;
    Ref<NSError> error;
    // The handler does get called, with no result and a cancellation error, so a caller waiting
    // for an answer is not left hanging.
    store->makeGroupWithFileItems_completionHandler(store->fileItems(), [&](NSObject* result, NSError* failure) {
        answered = true;
        EXPECT_FALSE(result);
        error = failure;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSUserCancelledError);
    EXPECT_TRUE(std::filesystem::exists(documents + "/Trip.folder/Day.vdoc"));
}

// The top document keeps its name and the others give way. In the plain folder "Sub" the next
// counter is used, giving "Plan 2". In "Trip.folder" the folder's name goes in brackets first, and
// as "Plan (Trip)" is taken there, the result is "Plan (Trip) 2".
TEST_F(TQSDocumentStoreDocumentsTest, SameNamedDocumentsGetUniqueNamesAfterAScan) {
    writeFile(documents + "/Plan.vdoc", "top");
    writeFile(documents + "/Sub/Plan.vdoc", "sub");
    writeFile(documents + "/Trip.folder/Plan.vdoc", "trip");
    writeFile(documents + "/Trip.folder/Plan (Trip).vdoc", "taken");
    auto store = makeStore(documents, &delegate);
    // The renames may come after the store has been made, so the test waits until both new names
    // exist before it checks any text.
    auto renamed = [&] {
        return std::filesystem::exists(documents + "/Sub/Plan 2.vdoc") &&
               std::filesystem::exists(documents + "/Trip.folder/Plan (Trip) 2.vdoc");
    };
    ASSERT_TRUE(vorn_test::spinRunLoopUntil(renamed));
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "top");
    EXPECT_EQ(readFile(documents + "/Sub/Plan 2.vdoc"), "sub");
    EXPECT_EQ(readFile(documents + "/Trip.folder/Plan (Trip) 2.vdoc"), "trip");
    EXPECT_EQ(readFile(documents + "/Trip.folder/Plan (Trip).vdoc"), "taken");
    EXPECT_EQ(namesIn(documents + "/Sub"), (std::set<std::string>{"Plan 2.vdoc"}));
    // The items follow, and the delegate hears of each move.
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return delegate.moves.size() == 2; }));
    EXPECT_TRUE(itemAt(store.get(), documents + "/Sub/Plan 2.vdoc"));
}

TEST_F(TQSDocumentStoreDocumentsTest, CloudMovesRefuseWhatTheyCannotMoveWholeAndTouchNothing) {
    writeFile(documents + "/Plan.vdoc", "plan");
    auto store = makeStore(documents, &delegate);
    Ref<NSURL> plan = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents + "/Plan.vdoc").get());
    Ref<NSError> error;
    // Set on the store's file queue, read here.
    std::atomic<bool> done = false;
    // The move step answers by return value and not through a handler, so it is run inside a file
    // access block and the test waits for that block.
    store->performAsynchronousFileAccessUsingBlock([&] {
        // A file whose cloud copy is not on this device cannot leave the cloud.
        EXPECT_FALSE(store->_moveURL_toCloud_error(plan.get(), false, &error));
        // Set last: the atomic store makes the error written before it visible to the test thread
        // once that thread reads true.
        done = true;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TQSDocumentStoreNotDownloadedError);
    EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Cannot move item out of iCloud.")));

    // Without a cloud container of the application, nothing moves in.
    error = nullptr;
    // Must be back to false before the next block is queued, or the wait would end before the
    // block has run.
    done = false;
    store->performAsynchronousFileAccessUsingBlock([&] {
        EXPECT_FALSE(store->_moveURL_toCloud_error(plan.get(), true, &error));
        done = true;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    EXPECT_TRUE(error);

    // A batch stops at its first failure and names the item.
    Outcome batch;
    // Here a failure comes with the item it concerns, so both handler arguments are set, unlike
    // the failed adds above, which give no item.
    store->moveFileItems_toCloud_completionHandler(store->fileItems(), false, [&](TQSDocumentStoreFileItem* item, NSError* failure) {
        batch = {true, item, failure};
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return batch.answered; }));
    EXPECT_EQ(batch.item.get(), itemAt(store.get(), documents + "/Plan.vdoc"));
    ASSERT_TRUE(batch.error);
    EXPECT_EQ(batch.error->code(), TQSDocumentStoreNotDownloadedError);
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "plan");
}

TEST_F(TQSDocumentStoreDocumentsTest, MigrationCopiesOrMovesEveryDocumentUnderAFreeName) {
    // The copying pass comes first and leaves its sources in place; the moving pass writes them
    // again and then expects them gone.
    for (bool byMoving : {false, true}) {
        // Each pass has its own target. With a shared one, "Plan 2" from the first pass would push
        // the second to "Plan 3".
        std::string target = folder.path(byMoving ? "Moved" : "Copied");
        writeFile(target + "/Plan.vdoc", "there");
        writeFile(documents + "/Plan.vdoc", "plan");
        writeFile(documents + "/Trip.folder/Day.vdoc", "day");
        writeFile(documents + "/Album.vpkg/contents.xml", "album");
        auto store = makeStore(documents, &delegate);
        auto destination = TQSDocumentStoreScope::initLocalScopeWithURL(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(target).get()).get());
        bool answered = false;
        Ref<NSDictionary> migrated;
        Ref<NSDictionary> failed;
        store->migrateDocumentsInScope_toScope_byMoving_completionHandler(store->localScope(), destination.get(), byMoving,
                                                                          [&](NSDictionary* done, NSDictionary* failures) {
                                                                              answered = true;
                                                                              migrated = done;
                                                                              failed = failures;
                                                                          });
        ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; }));
        // Three documents: the two files, one of them in a folder, and the package, which counts
        // once whatever it holds.
        EXPECT_EQ(migrated->count(), 3u) << byMoving;
        // The delegate hears of each copy, before the answer.
        EXPECT_EQ(delegate.copies.size(), byMoving ? 0u : 3u);
        // The answer maps each source URL to the URL of its copy, and must agree with what the
        // delegate was told.
        for (const RecordedMove& copy : delegate.copies)
            EXPECT_TRUE(cast<NSURL>(migrated->objectForKey(NSURL::fileURLWithPath(NSString::stringWithUTF8String(copy.from).get()).get()))
                            ->path()
                            ->isEqualToString(NSString::stringWithUTF8String(copy.to).get()))
                << copy.from;
        // The delegate is shared by both passes, so the three copies of the first must not be
        // counted in the second.
        delegate.copies.clear();
        EXPECT_EQ(failed->count(), 0u) << byMoving;
        EXPECT_EQ(readFile(target + "/Plan.vdoc"), "there");
        EXPECT_EQ(readFile(target + "/Plan 2.vdoc"), "plan");
        EXPECT_EQ(readFile(target + "/Trip.folder/Day.vdoc"), "day");
        EXPECT_EQ(readFile(target + "/Album.vpkg/contents.xml"), "album");
        EXPECT_EQ(namesIn(target), (std::set<std::string>{"Plan.vdoc", "Plan 2.vdoc", "Trip.folder", "Album.vpkg"}));
        EXPECT_EQ(std::filesystem::exists(documents + "/Plan.vdoc"), !byMoving);
        EXPECT_EQ(std::filesystem::exists(documents + "/Album.vpkg/contents.xml"), !byMoving);
        // Lets the work of this pass end before the store goes away and the next pass writes to
        // the same folder.
        settle(store.get());
    }
}

TEST_F(TQSDocumentStoreDocumentsTest, ResolvingKeepsEachChosenVersionWholeAndMarksConflictsResolved) {
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    writeFile(documents + "/Plan.vdoc", "mine");
    // Takes the first free counter, so the versions kept beside the file have to start at "Plan
    // 3".
    writeFile(documents + "/Plan 2.vdoc", "taken");
    writeFile(outside + "/theirs", "theirs");
    writeFile(outside + "/other", "other");
    Ref<NSURL> plan = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents + "/Plan.vdoc").get());
    auto store = makeStore(documents, &delegate);
    Ref<NSFileVersion> theirs = FileVersionStore::addVersion(
        plan.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(outside + "/theirs").get()).get(), NS("Tablet"),
        NSDate::date().get(), true, nullptr);
    Ref<NSFileVersion> other = FileVersionStore::addVersion(
        plan.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(outside + "/other").get()).get(), NS("Phone"),
        NSDate::date().get(), true, nullptr);
    ASSERT_TRUE(theirs && other);
    Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(plan.get());
    // Theirs at the file's name, the current one and the other beside it: the current one must be
    // written out before theirs takes its place.
    bool answered = false;
    Ref<NSError> error;
    // The order of the array decides the names: the first version takes the file's own name, then
    // the current one becomes "Plan 3" and the last "Plan 4".
    store->resolveConflictForFileURL_keepingFileVersions_completionHandler(
        plan.get(), NSArray::arrayWithObjects({theirs.get(), current.get(), other.get()}).get(), [&](NSError* failure) {
            answered = true;
            error = failure;
        });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(readFile(documents + "/Plan.vdoc"), "theirs");
    EXPECT_EQ(readFile(documents + "/Plan 2.vdoc"), "taken");
    EXPECT_EQ(readFile(documents + "/Plan 3.vdoc"), "mine");
    EXPECT_EQ(readFile(documents + "/Plan 4.vdoc"), "other");
    // The two added versions must both be off the list of open conflicts.
    EXPECT_EQ(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(plan.get())->count(), 0u);
    settle(store.get());
}
