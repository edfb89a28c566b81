// Outside checks: Python builds and changes a tree of documents and computes with os.walk and
// os.stat what the store should hold after each scan; inotifywait records that scans write
// nothing to the tree; Python's datetime tells which day a date falls on around the day edges.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/VirtualClock.h"

using namespace document_store_test;

namespace {

// Compares the store with answers computed by a separate script, so that a mistake in the store's
// own walking or date code is not repeated in the expected values. The fixture has the script
// build a folder tree, and each test makes a store over it. The model test prints the store's
// items as text lines and compares them with the script's lines, at first and after each scripted
// change. The other tests watch the tree for writes during scans and feed the script's date cases
// to the display string code.
const std::string Oracle = std::string(VORNIX_SOURCE_DIR) + "/file-store/DocumentStore/TestSupport/document_store_oracle.py";

// The text must hold no single quote of its own, since that would end the quoting early.
std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

std::string oracle(const std::string& arguments) { return vorn_test::commandOutput("python3 " + Oracle + " " + arguments); }

// The store's items in the oracle's lines.
std::string storeModel(TQSDocumentStore* store, const std::string& root) {
    // Root and item paths both have their links resolved, so cutting off the root's length leaves
    // the relative path: with root "/tmp/x/Documents/", the item "/tmp/x/Documents/Notes/a.txt"
    // becomes "Notes/a.txt".
    std::string realRoot = std::filesystem::canonical(root).string() + "/";
    auto relative = [&](TQSDocumentStoreFileItem* item) {
        return std::string(stringByResolvingSymlinksInPath(item->fileURL()->path())->UTF8String()).substr(realRoot.size());
    };
    // The sorted set makes the text independent of the order in which the store's sets are walked;
    // the script has to print its lines in the same byte order.
    std::set<std::string> lines;
    char date[64];
    for (const id& object : *store->fileItems()) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        // Dates are compared to the millisecond, so the script must round to three decimals as
        // well.
        std::snprintf(date, sizeof date, "%.3f", item->date()->timeIntervalSince1970());
        lines.insert("item " + relative(item) + " " + date);
    }
    for (const id& object : *store->topLevelItems()) {
        if (auto* group = cast<TQSDocumentStoreGroupItem>(object.get())) {
            lines.insert("top group " + std::string(group->name()->UTF8String()));
            for (const id& member : *group->fileItems())
                lines.insert("group " + std::string(group->name()->UTF8String()) + " " +
                             relative(static_cast<TQSDocumentStoreFileItem*>(member.get())));
        } else {
            lines.insert("top " + relative(static_cast<TQSDocumentStoreFileItem*>(object.get())));
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class TQSDocumentStoreOracle_Integration : public testing::Test {
protected:
    void SetUp() override {
        useDocumentTypes();
        oracle("build " + shellQuoted(documents));
    }

    // The folder is declared before the path that is built from it, because members are
    // initialized in order of declaration.
    vorn_test::TemporaryFolder folder{"document-store-oracle"};
    std::string documents = folder.path("Documents");
    RecordingDelegate delegate;
};

}  // namespace

TEST_F(TQSDocumentStoreOracle_Integration, EveryScanHoldsWhatAWalkOfTheFolderFinds) {
    auto store = makeStore(documents, &delegate);
    EXPECT_EQ(storeModel(store.get(), documents), oracle("model " + shellQuoted(documents)));
    for (const char* step : {"1", "2"}) {
        SCOPED_TRACE(step);
        oracle("change " + shellQuoted(documents) + " " + step);
        // A scan that never settles ends the test here, since comparing a stale model would only
        // add noise.
        ASSERT_TRUE(settle(store.get()));
        EXPECT_EQ(storeModel(store.get(), documents), oracle("model " + shellQuoted(documents)));
    }
}

TEST_F(TQSDocumentStoreOracle_Integration, ScansWriteNothingToTheTree) {
    std::string events = folder.path("events.txt");
    std::string ready = folder.path("ready.txt");
    // The watcher runs in the background with both outputs sent to files, and "echo $!" prints its
    // process id, which is kept for the kill below. The event list covers changes but not opens or
    // reads, so a scan that only reads leaves no line.
    std::string pid = vorn_test::commandOutput(
        "inotifywait -m -r -q -e modify,attrib,close_write,moved_to,moved_from,move_self,create,delete,delete_self "
        "--format '%e %w%f' " + shellQuoted(documents) + " > " + shellQuoted(events) + " 2> " + shellQuoted(ready) + " & echo $!");
    ASSERT_FALSE(pid.empty());
    // inotifywait is quiet once its watches are set; a file written now shows that they are.
    auto marker = folder.path("Documents/Notes/marker.zzz");
    // The marker is written again on each pass, because a write made before the watch is in place
    // leaves no event.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] {
        writeFile(marker);
        std::ifstream in(events);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("marker.zzz") != std::string::npos;
    }));
    std::filesystem::remove(marker);
    // Gives the events of the marker's own writing and removal time to reach the log before its
    // size is taken; later ones would be blamed on the store.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto before = std::filesystem::file_size(events);

    auto store = makeStore(documents, &delegate);
    ASSERT_TRUE(settle(store.get()));
    // Late events need the same grace before the watcher is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    vorn_test::commandOutput("kill " + pid);

    std::ifstream in(events);
    // Skips what was logged before the store existed.
    in.seekg(std::streamoff(before));
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "");
    // Shows that scans did run, as an empty log alone would also be the result of a store that did
    // nothing.
    EXPECT_EQ(delegate.merges, 2);
}

TEST(TQSDocumentStoreDateOracle_Integration, DisplayStringsAroundDayEdgesNameTheDaysThatDatetimeCounts) {
    std::istringstream cases(oracle("days"));
    long long now, moment;
    std::string kind, detail;
    int checked = 0;
    VirtualClock clock;
    // Each case is two times in seconds since 1970, a kind and a detail; the detail may contain
    // spaces, so it is read to the end of the line.
    while (cases >> now >> moment >> kind && std::getline(cases >> std::ws, detail)) {
        // The clock counts from the 2001 reference date, which is 978307200 seconds after 1970,
        // hence the conversion through a date.
        clock.set(NSDate::dateWithTimeIntervalSince1970(double(now))->timeIntervalSinceReferenceDate());
        std::string text =
            TQSDocumentStoreItem::displayStringForDate(NSDate::dateWithTimeIntervalSince1970(double(moment)).get())->UTF8String();
        SCOPED_TRACE(std::to_string(now) + " " + std::to_string(moment) + ": " + text);
        if (kind == "today") {
            // A search limited to position 0 succeeds only when the text starts with the expected
            // words.
            EXPECT_EQ(text.rfind("Today, " + detail, 0), 0u);
        } else if (kind == "yesterday") {
            EXPECT_EQ(text.rfind("Yesterday, " + detail, 0), 0u);
        } else {
            // For other days the detail is the year, a space and the rest: "2024 5" gives "2024"
            // and "5". The day is looked for as " 5,", so that 15 or 25 does not pass for 5.
            std::string year = detail.substr(0, detail.find(' '));
            std::string day = detail.substr(detail.find(' ') + 1);
            EXPECT_NE(text.find(year), std::string::npos);
            EXPECT_NE(text.find(" " + day + ","), std::string::npos);
            EXPECT_EQ(text.find("Today"), std::string::npos);
            EXPECT_EQ(text.find("Yesterday"), std::string::npos);
        }
        ++checked;
    }
    // Without this, a script that printed nothing would let the test pass with no case checked.
    EXPECT_GT(checked, 0);
}
