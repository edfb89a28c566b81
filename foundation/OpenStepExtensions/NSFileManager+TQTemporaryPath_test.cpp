/*
 * Runs the naming, reserving, replacing and exchanging functions against real folders and compares
 * both the paths they answer and the files left on disk. The fixture gives each test a folder of
 * its own and points VORNIX_HOME at a container inside it, so numbering starts from a clean state.
 * Tests that need a second file system take folders under /dev/shm. The last test stops a writer
 * at one file step after another and inspects what remains, which covers the states between the
 * steps that the other tests cannot see.
 */
#include "foundation/OpenStepExtensions/NSFileManager+TQTemporaryPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/TestSupport/KilledAtFileStep.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test that is also the application's container, so the private temporary
// folder lies inside it.
class TemporaryPaths : public ::testing::Test {
protected:
    // The variable has to be in place before a test asks for a temporary path, since the private
    // folder is expected under this container.
    void SetUp() override { environment.set("VORNIX_HOME", folder.path("container").c_str()); }

    std::string at(const std::string& relative) const { return folder.path(relative); }
    Ref<NSString> path(const std::string& relative) const { return NSString::stringWithUTF8String(at(relative)); }
    std::string privateTemporary(const std::string& name = "") const { return at("container/tmp/" + name); }
    void write(const std::string& file, const std::string& contents) const { std::ofstream(file) << contents; }
    // A file that cannot be opened reads as "", so a missing file fails a comparison with its
    // expected contents instead of throwing.
    static std::string read(const std::string& file) {
        std::ifstream stream(file);
        std::stringstream contents;
        contents << stream.rdbuf();
        return contents.str();
    }
    // Lists one level, folders included. Comparing the whole set shows leftovers under names that
    // a test would not think to look for.
    static std::set<std::string> namesIn(const std::string& directory) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }

    NSFileManager* manager = NSFileManager::defaultManager();
    vorn_test::TemporaryFolder folder{"vornix-temporary-paths"};
    // Declared after the folder and therefore destroyed before it, so the setting does not outlast
    // the folder it names.
    vorn_test::ScopedEnvironment environment;
};

// A null answer becomes text, so a call that failed shows up as a mismatch in the report rather
// than as a crash.
std::string utf8(NSString* string) { return string ? string->UTF8String() : "(null)"; }

}  // namespace

TEST_F(TemporaryPaths, NumbersTemplatesFromOneUpToTheFirstFreeName) {
    EXPECT_EQ(utf8(tempFilenameFromHashesTemplate(manager, path("a-######.txt"))), at("a-1.txt"));
    write(at("a-1.txt"), "");
    // A folder takes a name just as a file does: number 1 is a file, number 2 a folder, so the
    // next answer is 3.
    fs::create_directory(at("a-2.txt"));
    EXPECT_EQ(utf8(tempFilenameFromHashesTemplate(manager, path("a-######.txt"))), at("a-3.txt"));

    Ref<NSString> byPosition = NSString::stringWithUTF8String(at("a-XXXXXX.txt"));
    // The position counts from the start of the whole path, not of the last component. The byte
    // count serves as a character index only while the folder's path is plain ASCII.
    NSInteger position = static_cast<NSInteger>(at("a-").size());
    EXPECT_EQ(utf8(tempFilenameFromTemplate_andPosition(manager, byPosition, position)), at("a-3.txt"));
    // The placeholder and the number may differ in length: two characters are replaced by the
    // single digit 1.
    EXPECT_EQ(utf8(tempFilenameFromTemplate_andSubstring(manager, path("b-@@.txt"), NS("@@"))), at("b-1.txt"));
    EXPECT_FALSE(tempFilenameFromTemplate_andSubstring(manager, nullptr, NS("@@")));

    // Without the placeholder there is no range to replace, and a position of -1 lies outside the
    // template; both raise instead of answering null.
    EXPECT_THROW(tempFilenameFromHashesTemplate(manager, path("no-placeholder.txt")), NSException);
    EXPECT_THROW(tempFilenameFromTemplate_andPosition(manager, path("short"), -1), NSException);
}

TEST_F(TemporaryPaths, UniqueNamesKeepAFreeNameAndNumberATakenOne) {
    struct Case {
        const char* wanted;
        bool taken;
        const char* expected;
    };
    // The number goes in before the first "." of the name, so "archive.tar.gz" keeps both
    // extensions. In ".profile" that dot is the first character, which leaves an empty stem and
    // puts the number in front: "-1.profile".
    const Case cases[] = {
        {"free.txt", false, "free.txt"},
        {"x.txt", true, "x-1.txt"},
        {"README", true, "README-1"},
        {"archive.tar.gz", true, "archive-1.tar.gz"},
        {".profile", true, "-1.profile"},
    };
    for (const Case& c : cases) {
        if (c.taken)
            write(at(c.wanted), "taken");
        Ref<NSError> error;
        Ref<NSString> unique = uniqueFilenameFromName_error(manager, path(c.wanted), &error);
        EXPECT_EQ(utf8(unique), at(c.expected)) << c.wanted;
        EXPECT_FALSE(error);
        // The answered name exists as an empty file even when it is the wanted name itself,
        // because this variant reserves what it answers.
        EXPECT_TRUE(fs::is_regular_file(at(c.expected)));
        EXPECT_EQ(fs::file_size(at(c.expected)), 0u);
    }
    // Trying to reserve a taken name must not truncate the file that holds it.
    EXPECT_EQ(read(at("x.txt")), "taken");

    // Without create the name is only checked, and a second ask answers the same name.
    write(at("y.txt"), "");
    EXPECT_EQ(utf8(uniqueFilenameFromName_allowOriginal_create_error(manager, path("y.txt"), true, false, nullptr)),
              at("y-1.txt"));
    EXPECT_FALSE(fs::exists(at("y-1.txt")));
    // A folder whose name holds the placeholder keeps it.
    fs::create_directory(at("######"));
    // With allowOriginal false the free name "z" is passed over, and the numbering starts at once
    // with "z-1".
    EXPECT_EQ(utf8(uniqueFilenameFromName_allowOriginal_create_error(manager, path("######/z"), false, true, nullptr)),
              at("######/z-1"));
}

TEST_F(TemporaryPaths, ADanglingLinkOnTheFirstNumberExhaustsTheAttempts) {
    write(at("x.txt"), "");
    // The search follows links and so sees nothing at x-1.txt, while the exclusive creation counts
    // the link as taken. The counter restarts at 1 for each attempt, so every attempt meets the
    // same name until the limit is reached.
    fs::create_symlink(at("nowhere"), at("x-1.txt"));
    Ref<NSError> error;
    EXPECT_FALSE(uniqueFilenameFromName_error(manager, path("x.txt"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(error->code(), 8);
    EXPECT_EQ(utf8(error->localizedDescription()),
              "Unable to find a variant of " + at("x.txt") + " that didn't already exist.");
    // Exclusive creation does not go through the link, so its target has not come into being.
    EXPECT_FALSE(fs::exists(at("nowhere")));
}

TEST_F(TemporaryPaths, AFailedCheckIsAnErrorOverThePOSIXError) {
    // A regular file used as a folder makes both the creation and the plain check fail with
    // ENOTDIR, whatever rights the user running the test has.
    write(at("file"), "");
    struct Case {
        bool create;
        std::string description;
    };
    for (const Case& c :
         {Case{true, "Unable to create unique file from "}, Case{false, "Unable to check for existence of "}}) {
        // The out-parameter starts with an unrelated error to show that it is cleared before the
        // check.
        Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("stale"), 1, nullptr);
        EXPECT_FALSE(TQTryUniqueFilename(manager, path("file/child"), c.create, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 8);
        EXPECT_EQ(utf8(error->localizedDescription()), c.description + at("file/child") + ".");
        auto* underlying = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
        ASSERT_TRUE(underlying);
        EXPECT_TRUE(underlying->domain()->isEqualToString(NSPOSIXErrorDomain));
        EXPECT_EQ(underlying->code(), ENOTDIR);
        // Had the stale error survived, it would be nested here under the POSIX error.
        EXPECT_EQ(underlying->userInfo()->count(), 0u);

        EXPECT_FALSE(
            uniqueFilenameFromName_allowOriginal_create_error(manager, path("file/child"), true, c.create, &error));
        EXPECT_EQ(error->code(), 8);
    }
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("stale"), 1, nullptr);
    // A caller tells a taken name from a failed check by the error alone, since both answer false.
    EXPECT_FALSE(TQTryUniqueFilename(manager, path("file"), true, &error));
    EXPECT_FALSE(error) << "a taken name is no error";
}

TEST_F(TemporaryPaths, WritingPathsLieInThePrivateTemporaryFolder) {
    // The target's folder must exist for the file systems to be compared; for a missing folder the
    // private one is chosen without a comparison.
    fs::create_directory(at("data"));
    Ref<NSError> error;
    Ref<NSString> first =
        temporaryPathForWritingToPath_allowOriginalDirectory_error(manager, path("data/x.zip.tmp"), true, &error);
    EXPECT_EQ(utf8(first), privateTemporary("x-1.zip.tmp"));
    EXPECT_TRUE(fs::is_regular_file(privateTemporary("x-1.zip.tmp")));
    // The folder is open to its owner only, mode 0700.
    EXPECT_EQ(fs::status(privateTemporary()).permissions(), fs::perms::owner_all);
    Ref<NSString> second =
        temporaryPathForWritingToPath_allowOriginalDirectory_error(manager, path("data/x.zip.tmp"), true, &error);
    // The file reserved by the first call still holds number 1, so the same request moves on to 2.
    EXPECT_EQ(utf8(second), privateTemporary("x-2.zip.tmp"));
    Ref<NSString> unreserved = temporaryPathForWritingToPath_allowOriginalDirectory_create_error(
        manager, path("data/y"), false, false, &error);
    EXPECT_EQ(utf8(unreserved), privateTemporary("y-1"));
    EXPECT_FALSE(fs::exists(privateTemporary("y-1")));
    EXPECT_TRUE(namesIn(at("data")).empty());
}

TEST_F(TemporaryPaths, WritingPathsForAnotherFileSystemLieBesideTheTarget) {
    vorn_test::TemporaryFolder other("/dev/shm/vornix-other");
    struct stat here, there;
    ASSERT_EQ(stat(folder.root().c_str(), &here), 0);
    ASSERT_EQ(stat(other.root().c_str(), &there), 0);
    // On a shared device the private folder would be the right answer, and the expectation below
    // would fail for a reason unrelated to the code.
    ASSERT_NE(here.st_dev, there.st_dev) << "the test needs /dev/shm on a file system of its own";

    Ref<NSString> target = NSString::stringWithUTF8String(other.path("doc.xml"));
    // A rename cannot cross file systems, so the temporary file has to lie in the target's own
    // folder. It is numbered although "doc.xml" itself is free.
    EXPECT_EQ(utf8(temporaryPathForWritingToPath_allowOriginalDirectory_error(manager, target, true, nullptr)),
              other.path("doc-1.xml"));
}

TEST_F(TemporaryPaths, ReplacingLeavesTheNewFileAndNothingAside) {
    write(at("doc"), "old");
    write(at("new"), "new");
    Ref<NSError> error;
    ASSERT_TRUE(replaceFileAtPath_withFileAtPath_error(manager, path("doc"), path("new"), &error));
    EXPECT_EQ(read(at("doc")), "new");
    // The full listing proves that the new file's old name is gone and that no container was
    // created for a replacement within one file system.
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"doc"}));
}

TEST_F(TemporaryPaths, ExchangingSwapsTheTwoFiles) {
    write(at("doc"), "old");
    write(at("new"), "new");
    ASSERT_TRUE(exchangeFileAtPath_withFileAtPath_error(manager, path("doc"), path("new"), nullptr));
    EXPECT_EQ(read(at("doc")), "new");
    EXPECT_EQ(read(at("new")), "old");

    // The same through a second name, for file systems that cannot swap two names.
    ASSERT_TRUE(exchangeFilesThroughAside(manager, path("doc"), path("new"), nullptr));
    // This second exchange undoes the first, so the contents are back where they started.
    EXPECT_EQ(read(at("doc")), "old");
    EXPECT_EQ(read(at("new")), "new");
    // The second name given to the old file has been used up by the last rename.
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"doc", "new"}));
}

TEST_F(TemporaryPaths, ANewFileOnAnotherFileSystemMovesBesideTheOriginalFirst) {
    vorn_test::TemporaryFolder other("/dev/shm/vornix-other");
    for (bool deleteOriginal : {true, false}) {
        write(at("doc.txt"), "old");
        write(other.path("new.txt"), "new");
        Ref<NSString> newPath = NSString::stringWithUTF8String(other.path("new.txt"));
        ASSERT_TRUE(exchangeFileAtPath_withFileAtPath_deleteOriginal_error(manager, path("doc.txt"), newPath,
                                                                           deleteOriginal, nullptr));
        EXPECT_EQ(read(at("doc.txt")), "new");
        EXPECT_TRUE(namesIn(other.root()).empty());
        if (deleteOriginal) {
            EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"doc.txt"}));
        } else {
            // The new file first came over as "new-1.txt", and the exchange then swapped that name
            // with the original. The old file therefore ends there and not at the path passed in,
            // whose folder is empty.
            EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"doc.txt", "new-1.txt"}));
            EXPECT_EQ(read(at("new-1.txt")), "old");
            fs::remove(at("new-1.txt"));
        }
    }
}

TEST_F(TemporaryPaths, AMissingFileFailsWithTheAttributeErrorAndTouchesNothing) {
    write(at("doc"), "old");
    Ref<NSError> error;
    EXPECT_FALSE(replaceFileAtPath_withFileAtPath_error(manager, path("doc"), path("missing"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSCocoaErrorDomain));
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
    EXPECT_EQ(read(at("doc")), "old");
    // The same holds with the roles reversed: a missing original is a failure, not a plain move.
    EXPECT_FALSE(exchangeFileAtPath_withFileAtPath_error(manager, path("missing"), path("doc"), nullptr));
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"doc"}));
}

TEST_F(TemporaryPaths, AFailedMoveIsCodeSevenOverTheSystemError) {
    write(at("doc"), "old");
    // A folder passes the check for existence, but rename refuses to put it over a regular file
    // with ENOTDIR, so the failure comes from the move itself.
    fs::create_directory(at("folder"));
    Ref<NSError> error;
    EXPECT_FALSE(replaceFileAtPath_withFileAtPath_error(manager, path("doc"), path("folder"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(error->code(), 7);
    EXPECT_EQ(utf8(error->localizedDescription()), "Unable to move '" + at("folder") + "' to '" + at("doc") + "'");
    auto* underlying = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), ENOTDIR);
    EXPECT_EQ(read(at("doc")), "old");
}

// Kills a writer at every change it makes to the file system and checks that the document always holds the
// whole old file or the whole new one, and that an exchange never loses either file.
TEST_F(TemporaryPaths, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
    // The documents lie on a memory file system, where the flushes to disk are quick.
    vorn_test::TemporaryFolder documents("/dev/shm/vornix-documents");
    vorn_test::TemporaryFolder other("vornix-other");
    // Uniform contents of 20000 bytes make a partial copy or a mixture unequal to both strings.
    const std::string oldContents(20000, 'o'), newContents(20000, 'n');
    struct Case {
        const char* name;
        // Puts the new file on the other file system, so that the copy beside the original is
        // interrupted too.
        bool newFileElsewhere;
        bool (*operation)(NSFileManager*, NSString*, NSString*, Ref<NSError>*);
        // False for replacements, where the old file is meant to disappear.
        bool keepsBoth;
    };
    const Case cases[] = {
        {"replace", false, replaceFileAtPath_withFileAtPath_error, false},
        {"exchange", false, exchangeFileAtPath_withFileAtPath_error, true},
        {"aside", false, exchangeFilesThroughAside, true},
        {"replace across", true, replaceFileAtPath_withFileAtPath_error, false},
        {"exchange across", true, exchangeFileAtPath_withFileAtPath_error, true},
    };
    for (const Case& c : cases) {
        const std::string original = documents.path("doc.xml");
        const std::string replacement = c.newFileElsewhere ? other.path("new.xml") : documents.path("new.xml");
        bool finished = false;
        // Each round starts afresh and stops the writer at the next step number, until a run
        // completes before reaching its stop.
        for (int stop = 0; !finished; ++stop) {
            for (const std::string& directory : {documents.root(), other.root()}) {
                // Files left by the previous kill have to go: they would shift the numbering, and
                // an old copy could hide the loss of a file.
                fs::remove_all(directory);
                fs::create_directory(directory);
            }
            write(original, oldContents);
            write(replacement, newContents);
            finished = vorn_test::finishesBeforeFileStep(stop, [&] {
                Ref<NSString> o = NSString::stringWithUTF8String(original);
                Ref<NSString> n = NSString::stringWithUTF8String(replacement);
                // _exit runs no destructors, so the writer does not remove the folders that the
                // test is about to inspect.
                if (!c.operation(manager, o, n, nullptr))
                    _exit(1);
            });
            std::string document = read(original);
            ASSERT_TRUE(document == oldContents || document == newContents) << c.name << " killed at stop " << stop;
            if (finished)
                EXPECT_EQ(document, newContents) << c.name;
            if (c.keepsBoth) {
                // Both folders are searched regardless of names, since a kill may leave a file
                // under its temporary name or under two names at once.
                std::multiset<std::string> contents;
                for (const std::string& directory : {documents.root(), other.root()}) {
                    for (const auto& entry : fs::directory_iterator(directory))
                        contents.insert(read(entry.path().string()));
                }
                ASSERT_TRUE(contents.count(oldContents) && contents.count(newContents))
                    << c.name << " lost a file at stop " << stop;
            }
            // Bounds the loop in case no run ever completes.
            ASSERT_LT(stop, 100) << c.name << " never finished";
        }
    }
}
