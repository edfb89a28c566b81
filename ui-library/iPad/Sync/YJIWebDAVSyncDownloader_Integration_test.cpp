// The downloader against a private Apache with WebDAV, a stub server with hostile listings, and
// Python, curl and rclone as outside oracles of what reached the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "file-store/TQSDAVFileManager.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "ui-library/iPad/Sync/TestSupport/SyncFixture.h"

namespace vorn_test {
namespace {

namespace fs = std::filesystem;

// Tests read the server's access log to see which requests a transfer made. They note the log's
// length just before the transfer and afterwards parse just the lines added since, so requests
// made by the setup or by earlier tests don't count.
class YJIWebDAVSyncDownloader_Integration : public SyncFixture {
protected:
    // Returns the log lines from index first to the end. The index is clamped to the number of
    // lines: with 10 lines, 7 gives the last three, and 12 gives an empty vector instead of an
    // iterator past the end.
    static std::vector<std::string> accessLogLinesFrom(size_t first) {
        std::ifstream in(apache().accessLog());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return std::vector<std::string>(lines.begin() + std::min(first, lines.size()), lines.end());
    }
    // Call this after setup requests such as remoteInfo() and before the transfer, or the setup's
    // requests end up among the ones under test.
    static size_t accessLogLength() { return accessLogLinesFrom(0).size(); }
    // "METHOD PATH" of each request in the log lines.
    static std::vector<std::string> requests(const std::vector<std::string>& lines) {
        // Fields are split at white space in the order user, status, method, path; the first two
        // are read just to get past them. A path that contains a plain space is cut there, so
        // match such paths by prefix.
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            std::istringstream fields(line);
            std::string user, status, method, path;
            fields >> user >> status >> method >> path;
            found.push_back(method + " " + path);
        }
        return found;
    }
    // Paths are relative to root, as in "sub/c.txt". Folders themselves are left out, so an empty
    // folder doesn't show up in a comparison.
    static std::set<std::string> filesUnder(const fs::path& root) {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                found.insert(fs::relative(entry.path(), root).string());
        return found;
    }
    static fs::path temporaryFolder() { return NSTemporaryDirectory()->UTF8String(); }

    // GoogleTest builds the fixture anew for each test, so a test starts with an unused
    // downloader. Tests that loop reuse the same one, which also checks that it can start again
    // after an earlier end.
    Ref<YJIWebDAVSyncDownloader> downloader = make<YJIWebDAVSyncDownloader>();
};

// Covers the queue: files at two levels must arrive with their relative paths kept, fetched from
// the end of the listing towards its start.
TEST_F(YJIWebDAVSyncDownloader_Integration, AFolderArrivesOneFileAtATimeInReverseListingOrder) {
    fs::path served = servedFolder("fetch");
    writeText(served / "Folder" / "a.txt", std::string(100, 'a'));
    writeText(served / "Folder" / "b.txt", std::string(200, 'b'));
    writeText(served / "Folder" / "sub" / "c.txt", std::string(300, 'c'));
    Ref<TQSFileInfo> folder = remoteInfo(davURL("/fetch/Folder/"));
    ASSERT_TRUE(folder && folder->isDirectory());
    // Called for its effect alone, since the result is dropped; progressView() is read once the
    // transfer is over.
    downloader->view();

    const size_t logStart = accessLogLength();
    auto end = waitForEnd(downloader, [&] { downloader->download(folder); });
    // On failure the message tells two cases apart: -1 means that no end was reported at all, 0
    // that the download ended without finishing.
    ASSERT_TRUE(end && end->finished && end->url) << (end ? end->finished : -1) << testing::PrintToString(takeAlerts());
    fs::path arrived = end->url->path()->UTF8String();
    // The reported URL is the folder itself, not the private folder around it, so its last
    // component is the remote folder's name.
    EXPECT_EQ(arrived.filename(), "Folder");
    EXPECT_EQ(filesUnder(arrived), (std::set<std::string>{"a.txt", "b.txt", "sub/c.txt"}));
    EXPECT_EQ(readText(arrived / "sub" / "c.txt"), std::string(300, 'c'));
    EXPECT_FLOAT_EQ(downloader->progressView()->progress(), 1.0f);
    EXPECT_TRUE(takeAlerts().empty());

    // The GETs come in the reverse order of the listing the downloader read first.
    std::vector<std::string> gets, listed;
    // Keeps the path alone: "GET /fetch/Folder/a.txt" becomes "/fetch/Folder/a.txt". The listing
    // requests use other methods and drop out here.
    for (const std::string& request : requests(accessLogLinesFrom(logStart)))
        if (request.rfind("GET ", 0) == 0)
            gets.push_back(request.substr(4));
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folder->originalURL(), &error);
    // Lists the folder a second time to learn the server's order, which the test doesn't assume to
    // be alphabetical. The comparison holds because nothing in the folder has changed since the
    // download.
    Ref<NSArray> listing = manager->directoryContentsAtURL_havingExtension_options_error(
        folder->originalURL(), nullptr, TQSDirectoryEnumerationFallsBackToFolderWalk, &error);
    // The index is unsigned, so the loop counts from count() down to 1 and subtracts one on use.
    // Three entries are visited as 2, 1, 0, and an empty listing ends at once without wrapping
    // round.
    for (NSUInteger index = listing->count(); index > 0; --index) {
        auto* entry = cast<TQSFileInfo>(listing->objectAtIndex(index - 1));
        // Folders are in the listing but aren't fetched with a GET, so they must be left out of
        // the expected order.
        if (!entry->isDirectory())
            listed.push_back(entry->originalURL()->path()->UTF8String());
    }
    EXPECT_EQ(gets, listed);
}

// The private folder is named after the date the download began, so two quick downloads of the
// same file name could meet in one folder. Different contents show whether the second has
// overwritten the first.
TEST_F(YJIWebDAVSyncDownloader_Integration, DownloadsStartedInOneSecondGetFoldersOfTheirOwn) {
    fs::path served = servedFolder("twice");
    writeText(served / "Notes.txt", "first");
    Ref<TQSFileInfo> file = remoteInfo(davURL("/twice/Notes.txt"));
    auto first = waitForEnd(downloader, [&] { downloader->download(file); });
    writeText(served / "Notes.txt", "second");
    // The file info is fetched again because the file has changed, in size as well: "first" has
    // five bytes, "second" six.
    file = remoteInfo(davURL("/twice/Notes.txt"));
    auto other = make<YJIWebDAVSyncDownloader>();
    auto second = waitForEnd(other, [&] { other->download(file); });
    ASSERT_TRUE(first && first->url && second && second->url);
    EXPECT_NE(first->url->path()->UTF8String(), second->url->path()->UTF8String());
    // Read after both downloads have ended, so a second download that wrote into the first one's
    // folder would show up here.
    EXPECT_EQ(readText(first->url->path()->UTF8String()), "first");
    EXPECT_EQ(readText(second->url->path()->UTF8String()), "second");
}

// The resource fork entries come first in the archive, so choosing the document by the first entry
// would pick __MACOSX. The package also has a folder entry of its own, "Plan.doc/", and a file one
// level further down.
TEST_F(YJIWebDAVSyncDownloader_Integration, AZipIsUnpackedBesideItselfWithoutItsResourceForks) {
    fs::path served = servedFolder("zips");
    commandOutput("python3 -c \"import zipfile; z = zipfile.ZipFile('" + (served / "Plan.zip").string() +
                  "', 'w'); z.writestr('__MACOSX/._Plan.doc', 'fork'); z.writestr('__MACOSX/Plan.doc/._x', 'fork');"
                  " z.writestr('Plan.doc/', ''); z.writestr('Plan.doc/contents.xml', '<plan/>');"
                  " z.writestr('Plan.doc/Images/a.png', 'png'); z.close()\"");
    // Python created the archive under the test's own account, so the tree is handed over to
    // www-data afterwards.
    dav_test::run("chown -R www-data:www-data " + served.string());
    auto end = waitForEnd(downloader, [&] { downloader->download(remoteInfo(davURL("/zips/Plan.zip"))); });
    ASSERT_TRUE(end && end->finished && end->url);
    fs::path unpacked = end->url->path()->UTF8String();
    // For an archive the reported URL names the unpacked document, not the zip that was
    // downloaded.
    EXPECT_EQ(unpacked.filename(), "Plan.doc");
    // Listing starts at the parent, the private folder, so the zip must still be there and any
    // file left from __MACOSX would break the match.
    EXPECT_EQ(filesUnder(unpacked.parent_path()),
              (std::set<std::string>{"Plan.zip", "Plan.doc/contents.xml", "Plan.doc/Images/a.png"}));
}

TEST_F(YJIWebDAVSyncDownloader_Integration, ArchivesNamingPlacesOutsideTheirFolderAreRefusedWhole) {
    fs::path served = servedFolder("hostile-zips");
    // The third name goes down one level and up two, so it ends one level above the start although
    // it begins harmlessly. In the last, four backslashes in C++ are two in the command, one after
    // the shell's double quotes, and Python keeps that one because \s is no escape.
    const char* hostileNames[] = {"../escaped.txt", "/absolute-escaped.txt", "inner/../../escaped.txt",
                                  "back\\\\slash.txt"};
    for (const char* name : hostileNames) {
        SCOPED_TRACE(name);
        // Each archive also holds a harmless entry ahead of the bad one, so the refusal has to
        // cover an archive that is partly in order.
        commandOutput("python3 -c \"import zipfile; z = zipfile.ZipFile('" + (served / "Evil.zip").string() +
                      "', 'w'); z.writestr('Evil/ok.txt', 'ok'); z.writestr(zipfile.ZipInfo('" + name +
                      "'), 'escaped'); z.close()\"");
        dav_test::run("chown -R www-data:www-data " + served.string());
        // The info is fetched anew in each round because Evil.zip has been rewritten. The same
        // downloader takes all four archives, so a refusal must leave it ready for the next
        // download.
        auto end = waitForEnd(downloader, [&] { downloader->download(remoteInfo(davURL("/hostile-zips/Evil.zip"))); });
        ASSERT_TRUE(end);
        // The two results are separate: finished speaks for the transfer, and the absent URL
        // together with a single alert speaks for the unpacking.
        EXPECT_TRUE(end->finished) << "the archive arrived; unpacking it failed";
        EXPECT_FALSE(end->url);
        EXPECT_EQ(takeAlerts().size(), 1u);
        // Only the archive itself was written, and nothing anywhere near the download folders.
        for (const auto& entry : fs::recursive_directory_iterator(temporaryFolder()))
            EXPECT_EQ(entry.path().string().find("escaped"), std::string::npos) << entry.path();
        EXPECT_FALSE(fs::exists(temporaryFolder().parent_path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/absolute-escaped.txt"));
    }
}

TEST_F(YJIWebDAVSyncDownloader_Integration, AListingThatLeadsOutOfTheFolderFetchesOnlyWhatIsInside) {
    // The stub is a Python script run beside the test; a port of 0 or less means that it can't be
    // used, so the test stops there.
    StubServer stub(VORNIX_SOURCE_DIR "/ui-library/iPad/TestSupport/hostile_dav_stub.py");
    ASSERT_GT(stub.port(), 0);
    for (const char* name : {"dotdot", "absolute", "nested", "host"}) {
        SCOPED_TRACE(name);
        Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(stub.url("/" + std::string(name) + "/")));
        // The folder's info is built by hand, as an existing directory of size 0 with no date, so
        // the listing is left for the downloader to request.
        auto folder = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
            url, NSString::stringWithUTF8String(name), true, true, 0, nullptr);
        auto end = waitForEnd(downloader, [&] { downloader->download(folder); });
        ASSERT_TRUE(end && end->finished && end->url);
        fs::path arrived = end->url->path()->UTF8String();
        // Compares from the parent of the arrived folder, so a file placed beside the folder would
        // be noticed as well as an extra one inside it.
        EXPECT_EQ(filesUnder(arrived.parent_path()), std::set<std::string>{std::string(name) + "/ok.txt"});
        EXPECT_EQ(readText(arrived / "ok.txt"), "ok");
        // The stub answers any other GET with "hostile": nothing else was fetched, anywhere.
        for (const auto& entry : fs::recursive_directory_iterator(temporaryFolder()))
            EXPECT_FALSE(entry.is_regular_file() && readText(entry.path()) == "hostile") << entry.path();
    }
}

// Uploads a package over an existing one and checks the result in two ways: by the tree left on
// the server, and by the order of the requests that produced it.
TEST_F(YJIWebDAVSyncDownloader_Integration, APackageReplacesTheOldOneOnlyOnceEveryFileHasArrived) {
    fs::path served = servedFolder("export");
    writeText(served / "Plan.doc" / "contents.xml", "old contents");
    writeText(served / "Plan.doc" / "Images" / "old.png", "old image");
    fs::path local = fs::path(NSTemporaryDirectory()->UTF8String()) / "upload-source" / "Plan.doc";
    // Clears what an earlier run may have left, since a stale file would become part of the
    // package.
    fs::remove_all(local.parent_path());
    // The names cover a file in a subfolder and one with a space, which has to survive encoding in
    // the URL.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"contents.xml", std::string(5000, 'n')}, {"Images/new one.png", "new image"}, {"preview.jpg", "jpeg"}}) {
        fs::create_directories((local / name).parent_path());
        std::ofstream(local / name) << text;
    }
    Ref<NSError> error;
    Ref<NSFileWrapper> wrapper =
        NSFileWrapper::initWithURL_options_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(local.string())), 0, &error);
    ASSERT_TRUE(wrapper);
    // The manager is rooted at the parent of the package, where the temporary and set-aside
    // folders are created too.
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(davURL("/export/"), &error);

    const size_t logStart = accessLogLength();
    auto end = waitForEnd(downloader, [&] {
        downloader->uploadFileWrapper_toURL_usingFileManager(wrapper, davURL("/export/Plan.doc"), manager);
    });
    ASSERT_TRUE(end && end->finished);
    EXPECT_TRUE(takeAlerts().empty());

    // Python's walk and digests see the local package again on the server, and nothing else.
    std::string compare = commandOutput(
        "python3 -c \"import hashlib, os, sys\n"
        "def tree(p): return {os.path.relpath(os.path.join(d, f), p): hashlib.sha256(open(os.path.join(d, f), 'rb').read()).hexdigest()"
        " for d, _, fs in os.walk(p) for f in fs}\n"
        "print(tree(sys.argv[1]) == tree(sys.argv[2]), sorted(os.listdir(sys.argv[3])))\" " +
        local.string() + " " + (served / "Plan.doc").string() + " " + served.string());
    // The first value says that paths and digests agree, which also proves that old.png is gone.
    // The second lists the parent folder, so a leftover temporary or set-aside package would
    // appear there.
    EXPECT_EQ(compare, "True ['Plan.doc']\n");
    // rclone's WebDAV client lists the same package.
    std::string listed = commandOutput("rclone lsf -R --files-only --webdav-url " + apache().url("/export/") +
                                       " :webdav: 2>/dev/null | sort");
    EXPECT_EQ(listed, "Plan.doc/Images/new one.png\nPlan.doc/contents.xml\nPlan.doc/preview.jpg\n");

    // The files went into a temporary folder; the old package was kept aside until the new one
    // had replaced it in one request.
    std::vector<std::string> sent = requests(accessLogLinesFrom(logStart));
    // Finds the first request that begins with prefix, or sent.end() if there is none. Prefixes
    // are needed because the temporary names carry a suffix that the test can't know.
    auto first = [&](const std::string& prefix) {
        return std::find_if(sent.begin(), sent.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    };
    ASSERT_NE(first("MKCOL /export/Plan.doc-write-in-progress-"), sent.end());
    // The closing slash matters: without it the prefix would also match the permitted PUTs into
    // "Plan.doc-write-in-progress-".
    EXPECT_EQ(first("PUT /export/Plan.doc/"), sent.end()) << "a file was written into the old package";
    // The old package is set aside with COPY rather than MOVE, so it stays at its address until
    // the MOVE replaces it.
    auto copy = first("COPY /export/Plan.doc/");
    auto move = first("MOVE /export/Plan.doc-write-in-progress-");
    auto removal = first("DELETE /export/Plan.doc-replaced-");
    ASSERT_TRUE(copy != sent.end() && move != sent.end() && removal != sent.end());
    // The iterators point into one vector, so comparing them compares places in the log: copy
    // aside, replace, then delete the copy.
    EXPECT_TRUE(copy < move && move < removal);
    // Goes through each PUT in turn, searching on from put + 1 so as not to find the same one
    // again. One PUT logged after the MOVE would mean that the package was put in place
    // incomplete.
    for (auto put = first("PUT "); put != sent.end(); put = std::find_if(put + 1, sent.end(), [](const std::string& r) {
             return r.rfind("PUT ", 0) == 0;
         }))
        EXPECT_LT(put, move);
}

// Tries the same upload twice: first through the shared connection, which must fail with an alert,
// then with a file manager passed in, which must succeed.
TEST_F(YJIWebDAVSyncDownloader_Integration, ASingleFileIsWrittenUnderATemporaryNameThenMovedInPlace) {
    fs::path served = servedFolder("single");
    writeText(served / "Report.txt", "old report");
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(davURL("/single/"), &error);
    // Taken before both attempts, so the check for direct PUTs covers the failed one too.
    const size_t logStart = accessLogLength();
    auto end = waitForEnd(downloader, [&] {
        downloader->uploadData_toURL(NSData::dataWithBytes_length("new report", 10), davURL("/single/Report.txt"));
    });
    // Without a signed-in connection there is no file manager to upload with.
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->finished);
    EXPECT_EQ(takeAlerts().size(), 1u);

    end = waitForEnd(downloader, [&] {
        downloader->uploadFileWrapper_toURL_usingFileManager(
            NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length("new report", 10)),
            davURL("/single/Report.txt"), manager);
    });
    ASSERT_TRUE(end && end->finished);
    EXPECT_EQ(readText(served / "Report.txt"), "new report");
    // Report.txt as the single file left shows that the temporary one was moved, not copied.
    EXPECT_EQ(filesUnder(served), (std::set<std::string>{"Report.txt"}));
    std::vector<std::string> sent = requests(accessLogLinesFrom(logStart));
    // Compares the whole string, so PUTs to the longer temporary names aren't counted.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PUT /single/Report.txt"), 0);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                            [](const std::string& r) { return r.rfind("PUT /single/Report.txt-write-in-progress-", 0) == 0; }));
}

// Covers a failure at the last step: the data has arrived under the temporary name, but the server
// won't let it replace the destination.
TEST_F(YJIWebDAVSyncDownloader_Integration, AMoveInTheServerRefusesLeavesTheOldDocumentAndTheNewOneAside) {
    fs::path served = servedFolder("locked");
    // The lock is exclusive and curl's answer, which carries the lock token, is thrown away, so
    // the downloader can't present it. The 60 seconds asked for have to outlast the upload.
    writeText(served / "Report.txt", "old report");
    // A lock held by someone else makes the server refuse to replace the file.
    commandOutput("curl -s -o /dev/null -X LOCK -H 'Timeout: Second-60' -H 'Content-Type: application/xml' --data "
                  "'<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
                  "<D:locktype><D:write/></D:locktype></D:lockinfo>' " +
                  apache().url("/locked/Report.txt"));
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(davURL("/locked/"), &error);
    auto end = waitForEnd(downloader, [&] {
        downloader->uploadFileWrapper_toURL_usingFileManager(
            NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length("new report", 10)),
            davURL("/locked/Report.txt"), manager);
    });
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->finished);
    EXPECT_EQ(takeAlerts().size(), 1u);
    EXPECT_EQ(readText(served / "Report.txt"), "old report");
    std::set<std::string> left = filesUnder(served);
    // Must stop the test on failure: with two different names one of them is certainly not
    // Report.txt, so the search below can be dereferenced.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.count("Report.txt"), 1u);
    std::string aside = *std::find_if(left.begin(), left.end(), [](const std::string& n) { return n != "Report.txt"; });
    EXPECT_EQ(aside.rfind("Report.txt-write-in-progress-", 0), 0u) << aside;
    // The uploaded data is kept under its temporary name after the refusal, so neither version of
    // the document is lost.
    EXPECT_EQ(readText(served / aside), "new report");
}

// The uploads are run and killed outside the test process, by a script that is given the upload
// helper, the server's root on disk and its address.
TEST_F(YJIWebDAVSyncDownloader_Integration, AKilledUploadAlwaysLeavesTheOldOrTheNewDocumentWhole) {
    servedFolder("crash-package");
    servedFolder("crash-file");
    std::string output = commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                       "/ui-library/iPad/TestSupport/webdav_upload_crash_check.py " WEBDAV_UPLOAD_HELPER
                                       " " + apache().root().string() + " " + apache().url("/"));
    // The verdict is a sentence in the script's output, so its wording must stay the same in both
    // places. The whole output is printed if it is absent.
    EXPECT_NE(output.find("every killed upload left a whole document"), std::string::npos) << output;
}

}  // namespace
}  // namespace vorn_test
