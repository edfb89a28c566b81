// The cache's schema as the sqlite3 tool reads it: a table per entity, a column per stored
// attribute and to-one relationship, none for transient or to-many properties, and NOT NULL
// exactly where the model requires a value.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/TestSupport/SQLiteTool.h"

using namespace tqm_test;

namespace {

using Columns = std::set<std::string>;

// One table's expected columns, split by whether the database must refuse a null. A column belongs
// in exactly one of the two sets.
struct TableCase {
    const char* table;
    Columns required;
    Columns optional;
};

// Optional in every table listed below except ProjectInfo, which has none of these columns.
const Columns kDatedOptional = {"dateAdded", "dateModified", "creationOrdinal"};

// Takes the left set by value and adds to that copy, so kDatedOptional stays unchanged and can be
// reused in each row.
Columns operator+(Columns a, const Columns& b) {
    a.insert(b.begin(), b.end());
    return a;
}

}  // namespace

class TQMSchema_Integration : public TQMStoreTest {};

TEST_F(TQMSchema_Integration, OneTablePerEntityWithItsStoredColumns) {
    // Disconnects first so that the store is finished with the file before the separate sqlite3
    // tool opens it.
    ASSERT_TRUE(store->disconnect(nullptr));
    std::string path = folder.path("cache.db");
    // The sets are compared whole, so a stored property added to or removed from the model, or one
    // that changes between required and optional, needs the same change here.
    const TableCase tables[] = {
        {"Task",
         {"persistentIdentifier", "name", "rank", "childrenCount", "inInbox", "flagged", "sequential",
          "completeWhenChildrenComplete", "childrenCountAvailable", "childrenCountCompleted", "hasCompletedDescendant",
          "hasFlaggedTaskInTree", "hasUnestimatedLeafTaskInTree", "blocked", "blockedByFutureStartDate", "isDueSoon",
          "isOverdue", "containsNextTask", "containingProjectContainsSingletons", "effectiveFlagged",
          "effectiveInInbox", "effectiveContainingProjectInfoActive", "effectiveContainingProjectInfoRemaining"},
         kDatedOptional + Columns{"noteXMLData", "dateToStart", "dateDue", "dateCompleted", "estimatedMinutes",
                                  "repetitionRuleString", "repetitionMethodString", "minimumEstimateInTree",
                                  "maximumEstimateInTree", "effectiveDateToStart", "effectiveDateDue", "parent",
                                  "context", "projectInfo", "containingProjectInfo", "nextTaskOfProjectInfo"}},
        {"ProjectInfo",
         {"pk", "status", "containsSingletonActions", "numberOfOverdueTasks", "numberOfDueSoonTasks",
          "numberOfAvailableTasks", "numberOfRemainingTasks", "folderEffectiveActive", "taskBlocked",
          "taskBlockedByFutureStartDate"},
         {"lastReviewDate", "nextReviewDate", "reviewRepetitionString", "minimumDueDate", "taskDateToStart", "task",
          "folder", "nextTask"}},
        {"Context",
         {"persistentIdentifier", "name", "rank", "childrenCount", "active", "effectiveActive", "allowsNextAction",
          "remainingTaskCount", "availableTaskCount", "localNumberOfDueSoonTasks", "localNumberOfOverdueTasks",
          "totalNumberOfDueSoonTasks", "totalNumberOfOverdueTasks"},
         kDatedOptional + Columns{"noteXMLData", "locationName", "latitude", "longitude", "altitude", "radius",
                                  "notificationFlags", "parent"}},
        {"Folder",
         {"persistentIdentifier", "name", "rank", "childrenCount", "active", "effectiveActive", "numberOfDueSoonTasks",
          "numberOfOverdueTasks", "numberOfAvailableTasks"},
         kDatedOptional + Columns{"noteXMLData", "parent"}},
        {"Attachment",
         {"persistentIdentifier"},
         kDatedOptional + Columns{"name", "previewPNGData", "containingTransactionHint", "task", "context", "folder",
                                  "perspective"}},
        {"Setting", {"persistentIdentifier"}, kDatedOptional + Columns{"valueData"}},
        {"Perspective", {"persistentIdentifier"}, kDatedOptional + Columns{"valueData"}},
    };

    std::string schema = vorn_test::sqliteTool(path, ".schema");
    for (const TableCase& table : tables) {
        // The space and bracket after the name make the match exact: looking for Task cannot be
        // satisfied by a table whose name merely starts that way.
        EXPECT_NE(schema.find(std::string("CREATE TABLE ") + table.table + " ("), std::string::npos) << table.table;
        Columns required, optional, primary;
        // cid|name|type|notnull|default|pk
        std::istringstream rows(vorn_test::sqliteTool(path, std::string("PRAGMA table_info(") + table.table + ")"));
        // One output row describes one column. In a row such as 0|pk|TEXT|1||1, field[1] is the
        // name, field[3] marks it NOT NULL and field[5] marks it as the key.
        for (std::string row; std::getline(rows, row);) {
            std::string field[6];
            std::istringstream fields(row);
            // Splits the row into its six parts. Empty parts, such as a column without a default,
            // stay empty strings and keep the later positions right.
            for (std::string& value : field)
                std::getline(fields, value, '|');
            (field[3] == "1" ? required : optional).insert(field[1]);
            // A key column is recorded here in addition to its place among the required or
            // optional ones, so it must appear in the expected sets too.
            if (field[5] == "1")
                primary.insert(field[1]);
        }
        // Comparing whole sets reports unexpected columns as well as missing ones, which is how a
        // transient or to-many property with a column would be noticed.
        EXPECT_EQ(required, table.required) << table.table;
        EXPECT_EQ(optional, table.optional) << table.table;
        // Finding no key column at all fails here.
        EXPECT_EQ(primary.size(), 1u) << table.table;
    }
    // The seven tables above and one more make eight, so an extra table fails even though the loop
    // would not look at it. The tool ends its output with a newline, hence the "\n".
    EXPECT_EQ(vorn_test::sqliteTool(path, "select count(*) from sqlite_master where type = \"table\""), "8\n");
}
