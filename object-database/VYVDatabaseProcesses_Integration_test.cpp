// Processes that share one database file: writers that save while the others connect and save,
// and a connection that meets a file held for good.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "foundation/Base/NSError+KZExtensions.h"
#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVSQL.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

struct Writer {
    explicit Writer(FILE* started) : pipe(started) {}
    FILE* pipe;
    std::string output;
    int status = -1;
};

FILE* startWriter(const TemporaryFolder& folder, const std::string& prefix, int count) {
    std::string command = "VORNIX_HOME='" + folder.path("home-" + prefix) + "' " VYV_ROW_WRITER " '" +
                          folder.path("shared.db") + "' " + prefix + " " + std::to_string(count) + " 2>&1";
    return popen(command.c_str(), "r");
}

void finish(Writer& writer) {
    std::array<char, 4096> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), writer.pipe)) > 0)
        writer.output.append(buffer.data(), read);
    int status = pclose(writer.pipe);
    writer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> savedKeys(const std::string& output) {
    std::set<std::string> keys;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("saved "))
            keys.insert(line.substr(6));
    return keys;
}

}  // namespace

// Both start on a missing file, so they also meet while it is made. Neither gives up on the
// other's lock, and every row either acknowledged is in the file afterwards.
TEST(VYVDatabaseProcesses_Integration, TwoWritersKeepEveryAcknowledgedRow) {
    TemporaryFolder folder;
    constexpr int Saves = 150;
    Writer first{startWriter(folder, "first", Saves)};
    Writer second{startWriter(folder, "second", Saves)};
    ASSERT_TRUE(first.pipe && second.pipe);
    finish(first);
    finish(second);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(second.status, 0) << second.output;
    std::set<std::string> acknowledged = savedKeys(first.output);
    acknowledged.merge(savedKeys(second.output));
    EXPECT_EQ(acknowledged.size(), 2u * Saves);

    Ref<VYVDatabase> database = make<VYVDatabase>(fixtureModel());
    ASSERT_TRUE(database->connectToURL_error(folder.url("shared.db"), nullptr));
    std::vector<std::string> stored = textColumn(database, NS("SELECT persistentIdentifier FROM Context"));
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), acknowledged);
    EXPECT_EQ(stored.size(), acknowledged.size());
}

// A file another connection keeps locked: connecting waits the busy timeout, then fails with
// SQLite's busy error and a reason that says another process held the database.
TEST(VYVDatabaseProcesses_Integration, AFileHeldForGoodFailsAfterTheWait) {
    TemporaryFolder folder;
    {
        Ref<VYVDatabase> made = make<VYVDatabase>(fixtureModel());
        ASSERT_TRUE(made->connectToURL_error(folder.url("held.db"), nullptr));
        ASSERT_TRUE(made->disconnect(nullptr));
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.path("held.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Ref<VYVDatabase> database = make<VYVDatabase>(fixtureModel());
    EXPECT_EQ(database->busyTimeout(), VYVDatabaseDefaultBusyTimeout);
    database->setBusyTimeout(0.2);
    Ref<NSError> error;
    EXPECT_FALSE(database->connectToURL_error(folder.url("held.db"), &error));
    NSError* busy = underlyingErrorWithDomain_code(error, VYVSQLiteErrorDomain, SQLITE_BUSY);
    ASSERT_TRUE(busy) << (error ? error->description()->UTF8String() : "no error");
    EXPECT_STREQ(busy->localizedFailureReason()->UTF8String().c_str(),
                 "Another process kept the database busy for longer than this connection waits.");

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_TRUE(database->connectToURL_error(folder.url("held.db"), &error));
}
