// What the single-document application leaves on disk, read by Python's plistlib, os.stat and
// os.walk rather than by our own code: the defaults after the first launch, the sample that sorts
// first, and handed-over files taken one by one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Foundation/ApplicationContainer.h"
#include "ui-library/iPad/TestSupport/PythonCheck.h"
#include "ui-library/iPad/TestSupport/SingleDocumentFixture.h"

namespace vorn_test {
namespace {

namespace fs = std::filesystem;

// The arguments travel as one command string, so callers must quote any value that may contain
// spaces. The pair holds the script's exit status, 0 when its checks pass, and the output shown on
// failure.
std::pair<int, std::string> runCheck(const std::string& arguments) { return runPythonCheck("single_document_checks.py", arguments); }

using SingleDocumentChecks_Integration = SingleDocumentFixture;

TEST_F(SingleDocumentChecks_Integration, TheFirstLaunchRecordsItsSamplesAndWelcomeSortsFirst) {
    document_store_test::writeFile(samples.path("Welcome.txt"), "hello");
    // Welcome.txt is made 50,000,000 seconds older than Notes.txt and also follows it by name, so
    // neither alphabetical nor newest-first order by these times would open it first.
    document_store_test::setModificationTime(samples.path("Welcome.txt"), 900000000);
    document_store_test::writeFile(samples.path("Notes.txt"), "notes");
    document_store_test::setModificationTime(samples.path("Notes.txt"), 950000000);
    launch();
    ASSERT_EQ(openDocumentName(), "Welcome.txt");
    // This has to come before the Python check, because the defaults reach their file as the
    // application leaves.
    controller->applicationWillTerminate(application.get());

    Ref<NSString> preferences = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, nullptr);
    const std::string welcomeURL = controller->document()->fileURL()->absoluteString()->UTF8String();
    auto [status, output] = runCheck("launch " + shellQuoted(preferences->UTF8String()) + " " + shellQuoted(documentsFolder().string()) +
                                     " " + shellQuoted(welcomeURL));
    EXPECT_EQ(status, 0) << output;

    // A second run copies nothing, even of a sample the user deleted.
    fs::remove(documentPath("Notes.txt"));
    relaunch();
    // A sample copied again could return under its own name or a numbered one, so both are ruled
    // out.
    EXPECT_FALSE(fs::exists(documentPath("Notes.txt")));
    EXPECT_FALSE(fs::exists(documentPath("Notes 2.txt")));
}

TEST_F(SingleDocumentChecks_Integration, OfTwoHandedOverFilesTheForeignOneStaysInTheInbox) {
    // Set ahead of launch(), so that the launch already finds the samples marked as copied.
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    launch();
    fs::create_directories(documentsFolder() / "Inbox");
    document_store_test::writeFile(documentPath("Inbox/Letter.txt"), "dear reader");
    document_store_test::writeFile(documentPath("Inbox/Picture.png"), "not a picture at all");
    // The picture is handed over straight after the letter, without waiting for the letter to
    // open.
    for (const char* name : {"Inbox/Letter.txt", "Inbox/Picture.png"})
        controller->application_openURL_sourceApplication_annotation(
            application.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath(name))).get(), nullptr, nullptr);
    // The files are judged only once the letter is open and the remaining work has finished; the
    // alerts are taken without checking their text.
    ASSERT_TRUE(settleUntil([&] { return openDocumentName() == "Letter.txt"; }));
    finishWork();
    takeAlerts();

    // The script is given the file expected to stay in the inbox first, then the opened one,
    // followed by their contents in the same order.
    auto [status, output] = runCheck("inbox " + shellQuoted(documentsFolder().string()) +
                                     " Picture.png Letter.txt 'not a picture at all' 'dear reader'");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace vorn_test
