// Two copies of the program on one database, as real processes in the window system of a private
// X display: the first copy opens a package; a second copy over the same container brings the
// first one's window in front of a window that covered it and ends, or, when the first cannot
// answer (held by SIGSTOP), says so in a message box and ends; either way the package's files stay
// as they were. A second copy launched with a link hands it to the first, which opens it as a
// link opened while it runs. A first copy killed at once leaves nothing that keeps the next one
// from running.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/TestSupport/ApplicationProcess.h"
#include "app/TestSupport/PackageOracle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using sync_test::shellQuoted;
using vorn_test::ApplicationProcess;

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class AppSingleCopyDesktop_Integration : public ::testing::Test {
protected:
    // A home whose package is a copy of the default document, as a first launch leaves it.
    AppSingleCopyDesktop_Integration() {
        fs::create_directories(package().parent_path());
        fs::copy(VORNIX_SOURCE_DIR "/resources/Default.vornx", package(), fs::copy_options::recursive);
    }
    fs::path package() const { return fs::path(home.root()) / "Documents" / "Vornix.vornx"; }
    // Every file of the package with its contents and time of change.
    std::map<std::string, std::string> packageFiles() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(package()))
            if (entry.is_regular_file())
                files[entry.path().string()] =
                    fileText(entry.path().string()) +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
        return files;
    }
    // Runs another copy with the arguments (shell words) on the first one's display, the
    // script's other words around it; answers the copy's exit status and what it printed.
    std::pair<int, std::string> anotherCopy(ApplicationProcess& first, const std::string& before = "",
                                            const std::string& after = "", const std::string& arguments = "") {
        const std::string output = folder.path("copy-output"), status = folder.path("copy-status");
        fs::remove(status);
        first.play(before + "(" + ApplicationProcess::anotherCopyCommand(home.root(), output, arguments) +
                   "; echo $? > " + shellQuoted(status) + ") & " + after + " wait");
        const std::string code = fileText(status);
        return {code.empty() ? -1 : std::stoi(code), fileText(output)};
    }
    // The program's window lies above the other window in the display's stacking order.
    static bool above(ApplicationProcess& first, const std::string& other) {
        // xwininfo lists the children from the top down.
        const std::string place = "xwininfo -root -children | grep -n \"^ *$(printf '0x%x' ";
        return first
                   .runOnDisplay("test $(" + place + "$WINDOW) \" | cut -d: -f1) -lt $(" + place + other +
                                 ") \" | cut -d: -f1)")
                   .status == 0;
    }

    vorn_test::TemporaryFolder home{"vornix-single-copy-home"};
    vorn_test::TemporaryFolder folder{"vornix-single-copy"};
};

TEST_F(AppSingleCopyDesktop_Integration, ASecondCopyBringsTheFirstForwardOrSaysItIsOpenElsewhereAndLeavesThePackage) {
    ApplicationProcess first(home.root(), "vornix-single-copy-first");
    ASSERT_TRUE(first.started()) << first.problem();
    const std::map<std::string, std::string> before = packageFiles();

    // A window over the first copy's (it goes with the display); the second copy's request brings
    // the first's above it.
    const std::string coverFile = folder.path("cover");
    ASSERT_TRUE(first.play("(timeout 120 xmessage -geometry 1100x1100+0+0 cover >/dev/null 2>&1 &) && "
                           "timeout 30 xdotool search --sync --onlyvisible --class Xmessage | head -n 1 > " +
                           shellQuoted(coverFile)));
    const std::string cover = fileText(coverFile).substr(0, fileText(coverFile).find('\n'));
    ASSERT_FALSE(cover.empty());
    EXPECT_FALSE(above(first, cover)) << "the cover lies over the first copy";
    auto [status, output] = anotherCopy(first);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Vornix is already open: its window was brought forward."), std::string::npos) << output;
    EXPECT_TRUE(above(first, cover)) << "the first copy came forward";
    EXPECT_TRUE(first.running());

    // Held, the first copy cannot answer: the second says so and waits for OK.
    first.signal(SIGSTOP);
    std::tie(status, output) = anotherCopy(
        first, "",
        // xdotool's search misses the box's name, which is UTF-8 text only.
        "for i in $(seq 150); do BOX=$(xwininfo -root -children | grep '\"Vornix is already open\"' | "
        "awk '{print $1}'); [ -n \"$BOX\" ] && break; sleep 0.2; done; xdotool key --window \"$BOX\" Return;");
    first.signal(SIGCONT);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("The database is open in another copy of Vornix"), std::string::npos) << output;
    EXPECT_TRUE(first.running());

    EXPECT_EQ(packageFiles(), before) << "no copy but the first touched the package";
}

TEST_F(AppSingleCopyDesktop_Integration, ASecondCopysLinkOpensInTheFirstAsALinkOpenedWhileItRuns) {
    ApplicationProcess first(home.root(), "vornix-single-copy-link");
    ASSERT_TRUE(first.started()) << first.problem();

    auto [status, output] = anotherCopy(first, "", "", shellQuoted("vornix:///add?name=Milk"));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Vornix is already open: its window was brought forward."), std::string::npos) << output;
    // The first copy shows the add editor with the link's name in its name field, which has the
    // keyboard once the editor has come up: Return there saves the new action. How long the
    // editor takes to come up is the program's affair, which a loaded machine stretches, and a
    // Return before it reaches no text: Return goes again every two seconds until the package
    // holds the action.
    ASSERT_TRUE(first.play("xdotool windowfocus --sync $WINDOW"));
    auto saved = [&] { return vorn_test::packageReadingOf(vorn_test::homePackageOutput(home.root())).has("task|Milk"); };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool stored = false;
    while (!stored && std::chrono::steady_clock::now() < limit) {
        ASSERT_TRUE(first.play("xdotool key Return"));
        for (int tries = 0; tries < 10 && !stored; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stored = saved();
        }
    }
    EXPECT_TRUE(stored) << vorn_test::homePackageOutput(home.root()) << first.output();

    // A link of another application's scheme is refused, as any link from outside is.
    std::tie(status, output) = anotherCopy(first, "", "", shellQuoted("https://example.invalid/?token=secret"));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(first.output().find("Refused to open a URL of the scheme \"https\""), std::string::npos)
        << first.output();
    EXPECT_TRUE(first.running());
}

TEST_F(AppSingleCopyDesktop_Integration, AKilledFirstCopyLeavesNoLockBehind) {
    {
        ApplicationProcess first(home.root(), "vornix-single-copy-killed");
        ASSERT_TRUE(first.started()) << first.problem();
        first.signal(SIGKILL);
    }
    ApplicationProcess next(home.root(), "vornix-single-copy-next");
    ASSERT_TRUE(next.started()) << next.problem();
    // Its window comes up before it has opened the database the killed copy left, and a loaded
    // machine can take longer than a third copy waits for an answer: it is asked once it shows
    // a settled picture.
    EXPECT_TRUE(next.waitUntilSettled(folder.path("next")));
    EXPECT_TRUE(next.running());
    // The next copy listens where the killed one did: a third copy reaches it.
    auto [status, output] = anotherCopy(next);
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(next.running());
}

}  // namespace
