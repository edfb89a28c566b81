// Capture from the reminders store against an outside reading: a Python script writes iCalendar
// to-dos made with the icalendar library into the store's folder as a reminders list and says
// which become inbox actions (name, due moment, repetition) and which stay; after the import,
// the same script reads the inbox from the store's SQLite cache and the list's file back.
#include "app/Forecast/TQMEventKitToInbox.h"

#include "app/Forecast/TestSupport/RemindersStoreTest.h"
#include "app/TestSupport/RecordingImporterDelegate.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace forecast_test {
namespace {

constexpr const char* Oracle = "/usr/bin/python3 " VORNIX_SOURCE_DIR "/app/Forecast/TestSupport/reminders_oracle.py";

class RemindersStoreCapture_Integration : public RemindersStoreTest {};

TEST_F(RemindersStoreCapture_Integration, CapturedTasksAndLeftRemindersMatchTheToDos) {
    const std::string expected = vorn_test::commandOutput(std::string(Oracle) + " write '" + storePath() + "' " + DefaultList);
    ASSERT_NE(expected.find("task "), std::string::npos);
    ASSERT_NE(expected.find("left "), std::string::npos);

    RecordingImporterDelegate importerDelegate;
    TQMEventKitToInbox::sharedInstance()->fetchRemindersUsingEditingContext_delegate(context, &importerDelegate);
    ASSERT_TRUE(runLoopUntil([&] { return !importerDelegate.reports.empty(); }));
    EXPECT_EQ(importerDelegate.reports, std::vector<std::string>{"incorporated"});
    EXPECT_EQ(delegate.saves, 1);

    const std::string cache = store->database()->connectedURL()->path()->UTF8String();
    EXPECT_EQ(vorn_test::commandOutput(std::string(Oracle) + " read '" + cache + "' '" + storePath() + "' " + DefaultList),
              expected);
}

}  // namespace
}  // namespace forecast_test
