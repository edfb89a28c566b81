// Outside checks of what the store leaves on disk: Python kills a helper process running each
// operation at its file steps and walks the tree (document_store_crash_check.py), and Python's
// zipfile writes the archives that other applications hand over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

using namespace document_store_test;

namespace {

// Runs the store against programs outside it. The first test starts a Python script with the
// helper, the kill library, a number of points and a seed, and prints what comes back. The second
// has Python write five small archives, imports them one after another into a single store, and
// compares the Documents folder with what should have arrived. Both need python3 on the path.
const std::string TestSupport = std::string(VORNIX_SOURCE_DIR) + "/file-store/DocumentStore/TestSupport";

// The seed and the number of kill points per operation come from VORNIX_CRASH_SEED and
// VORNIX_CRASH_POINTS (0: every step); by default a new seed each run, printed, and four points.
TEST(TQSDocumentStoreCrash_Integration, EveryDocumentStaysWholeAndOnceWhereverAnOperationIsKilled) {
    const char* seed = std::getenv("VORNIX_CRASH_SEED");
    const char* points = std::getenv("VORNIX_CRASH_POINTS");
    // The default lies between 0 and 99999: a clock at 1700012345 gives 12345. Setting the
    // variable to a printed seed asks for that run again.
    std::string chosenSeed = seed ? seed : std::to_string(std::time(nullptr) % 100000);
    // The script's error stream is joined to its output, so its messages reach the log as well.
    std::string output = vorn_test::commandOutput("python3 " + TestSupport + "/document_store_crash_check.py " +
                                                  DOCUMENT_STORE_CRASH_HELPER + " " + KILL_AT_FILE_STEP + " --points " +
                                                  (points ? points : "4") + " --seed " + chosenSeed + " 2>&1");
    std::cout << output;
    EXPECT_NE(output.find("seed " + chosenSeed), std::string::npos);
}

}  // namespace

TEST(TQSDocumentStoreZip_Integration, ArchivesWrittenByPythonImportTheirOneDocumentOrNothing) {
    useDocumentTypes();
    vorn_test::TemporaryFolder folder("document-store-zip");
    std::string documents = folder.path("Documents");
    std::filesystem::create_directories(documents);
    // Each archive: its entries (a trailing "/" makes a folder entry), each file holding its name.
    const struct {
        const char* archive;
        // Split at the spaces by the shell, so an entry name here cannot contain one.
        const char* entries;
        const char* imported;  // empty: refused with error 10
    } cases[] = {
        {"single", "Note.vdoc", "Note.vdoc"},
        {"package", "Album.vpkg/ Album.vpkg/contents.xml Album.vpkg/Pictures/a.png", "Album.vpkg"},
        {"macosx-first", "__MACOSX/ __MACOSX/Trip.vpkg/._contents.xml Trip.vpkg/ Trip.vpkg/contents.xml", "Trip.vpkg"},
        {"two-tops", "A.vdoc B.vdoc", ""},
        {"climbing", "../x.vdoc", ""},
    };
    // A file's content is its own entry name, which lets the checks at the end tell which entry a
    // file on disk came from.
    std::string script = "import sys, zipfile\n"
                         "path, names = sys.argv[1], sys.argv[2:]\n"
                         "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:\n"
                         "    for name in names:\n"
                         "        archive.writestr(zipfile.ZipInfo(name), b'' if name.endswith('/') else name.encode())\n";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python reads it.
    std::ofstream(folder.path("write_zip.py")) << script;
    // Declared before the store, which is given its address, so it is destroyed after the store.
    RecordingDelegate delegate;
    auto store = makeStore(documents, &delegate);
    // The cases share one store and one folder, so anything left by a refused archive shows in the
    // final listing.
    for (const auto& c : cases) {
        std::string zip = folder.path(std::string("Inbox/") + c.archive + ".zip");
        std::filesystem::create_directories(folder.path("Inbox"));
        // The archive path is quoted but the entries are not: "A.vdoc B.vdoc" must reach the
        // script as two arguments.
        vorn_test::commandOutput("python3 " + folder.path("write_zip.py") + " '" + zip + "' " + c.entries);
        bool answered = false;
        Ref<TQSDocumentStoreFileItem> item;
        Ref<NSError> error;
        store->cloneInboxItem_completionHandler(NSURL::fileURLWithPath(NSString::stringWithUTF8String(zip).get()).get(),
                                                [&](TQSDocumentStoreFileItem* added, NSError* failure) {
                                                    answered = true;
                                                    item = added;
                                                    error = failure;
                                                });
        // The handler writes to locals of this pass, so the pass waits for it before reading them.
        // A missing answer ends the test.
        ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return answered; })) << c.archive;
        if (!*c.imported) {
            EXPECT_FALSE(item) << c.archive;
            ASSERT_TRUE(error) << c.archive;
            EXPECT_EQ(error->code(), TQSDocumentStoreInvalidZipError) << c.archive;
            continue;
        }
        ASSERT_TRUE(item) << c.archive;
        // The document takes the name inside the archive, not the archive's own: single.zip gives
        // Note.vdoc.
        EXPECT_EQ(itemPath(item.get()), documents + "/" + c.imported) << c.archive;
    }
    EXPECT_EQ(fileContents(documents + "/Note.vdoc"), "Note.vdoc");
    EXPECT_EQ(fileContents(documents + "/Album.vpkg/Pictures/a.png"), "Album.vpkg/Pictures/a.png");
    EXPECT_EQ(fileContents(documents + "/Trip.vpkg/contents.xml"), "Trip.vpkg/contents.xml");
    EXPECT_FALSE(std::filesystem::exists(documents + "/__MACOSX"));
    // Seen from Documents, "../x.vdoc" would land beside that folder, which is where this looks.
    EXPECT_FALSE(std::filesystem::exists(folder.path("x.vdoc")));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(documents))
        names.insert(entry.path().filename().string());
    // Comparing the whole listing also catches stray files that no single check names, such as
    // A.vdoc from the refused archive.
    EXPECT_EQ(names, (std::set<std::string>{"Note.vdoc", "Album.vpkg", "Trip.vpkg"}));
}
