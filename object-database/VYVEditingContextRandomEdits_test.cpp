// Random sequences of edits (inserts, changes, links, deletions under every delete rule, objects
// replaced under their key, undo, redo, saves that fail and resets), each checked against a
// shadow of what the objects and the rows must hold: no edit may be lost, no row doubled, no key
// left pointing at a row that is gone.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// Values as text, alike whether read from an object or from a column: numbers and dates by their
// value, so that a date that the column stores as an integer reads as the same.
std::string textOf(NSObject* value) {
    // The order of the tests matters only for what falls through: a value that is no object,
    // string, number or date is taken to be data, and the cast at the end is used without a check.
    // A linked object is written as its key with the prefix of text, the same form in which
    // columnText gives a stored key, so links compare like strings. Seventeen significant digits
    // tell any two doubles apart.
    char buffer[64];
    if (!value || cast<NSNull>(value))
        return "NULL";
    if (auto* object = cast<VYVObject>(value))
        return "s:" + keyOf(object);
    if (auto* string = cast<NSString>(value))
        return "s:" + string->UTF8String();
    if (auto* number = cast<NSNumber>(value)) {
        std::snprintf(buffer, sizeof buffer, "n:%.17g", number->doubleValue());
        return buffer;
    }
    if (auto* date = cast<NSDate>(value)) {
        std::snprintf(buffer, sizeof buffer, "n:%.17g", date->timeIntervalSinceReferenceDate());
        return buffer;
    }
    std::string text = "x:";
    for (uint8_t byte : cast<NSData>(value)->byteVector()) {
        std::snprintf(buffer, sizeof buffer, "%02x", byte);
        text += buffer;
    }
    return text;
}

// Must spell each value exactly as textOf does, or equal contents would compare as different. A
// rank of 2 reads as "n:2" from the number object and from the column, and 0.5 as "n:0.5".
std::string columnText(sqlite3_stmt* statement, int column) {
    char buffer[64];
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER:
    // Integers are read as doubles too, so a whole number gives the same text whichever of the two
    // types the column chose.
    case SQLITE_FLOAT: std::snprintf(buffer, sizeof buffer, "n:%.17g", sqlite3_column_double(statement, column)); return buffer;
    case SQLITE_TEXT: return std::string("s:") + reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    default: break;
    }
    // SQLite may answer an empty blob with a null pointer; the loop then runs zero times and the
    // text stays "x:".
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
    std::string text = "x:";
    for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
        text += buffer;
    }
    return text;
}

using Row = std::map<std::string, std::string>;         // column to value
using Table = std::map<std::string, Row>;               // key to row
using Rows = std::map<std::string, Table>;              // entity to table
// The initials differ, so a key such as t2 in the trail also tells its entity.
const char* const entityNames[] = {"Folder", "Task", "Context", "Attachment"};

// One key column of an entity and the entity whose row it names. The inverse is consulted by the
// shadow only when it is to-one and so has a column of its own; a to-many inverse has no value in
// any row.
struct ToOne {
    const char* entity;
    const char* name;
    const char* destination;
    const char* inverse;
    bool inverseIsToOne;
};
// The pair of Folder.defaultContext and Context.defaultFolder stands here twice, once from each
// side, so that it can be edited from either end and both columns are emptied when the other row
// goes.
const ToOne toOnes[] = {
    {"Folder", "parent", "Folder", "children", false},      {"Folder", "defaultContext", "Context", "defaultFolder", true},
    {"Task", "folder", "Folder", "projects", false},        {"Task", "parent", "Task", "children", false},
    {"Task", "context", "Context", "tasks", false},         {"Context", "defaultFolder", "Folder", "defaultContext", true},
    {"Attachment", "task", "Task", "attachments", false},
};

// What the model's delete rules do, restated: children of folders and tasks and the attachments
// of tasks go with them; an attachment may go only with its task; every other key that points at
// a deleted row becomes empty.
struct Shadow {
    Rows rows;

    static std::string key(const std::string& text) { return text.substr(2); }

    // The rows a deletion takes along, or none when a deny rule refuses it.
    std::set<std::pair<std::string, std::string>> deletion(const std::string& entity, const std::string& k) const {
        // The result always holds the starting row, so an empty set can only mean a refusal.
        std::set<std::pair<std::string, std::string>> gone{{entity, k}};
        // Passes repeat until one adds nothing, because a row may be visited before its owner is
        // known to go. With t0 under t1 under t2, deleting t2 adds t1 in the first pass, t0 in the
        // second and nothing in the third. Rows may also be parents of each other or of
        // themselves; the set takes each once, so the loop still ends.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [e, table] : rows)
                for (const auto& entry : table) {
                    const std::string& rowKey = entry.first;
                    const Row& row = entry.second;
                    auto follows = [&](const char* column, const char* owner) {
                        auto found = row.find(column);
                        return found != row.end() && found->second != "NULL" && gone.count({owner, key(found->second)});
                    };
                    bool cascades = (e == "Folder" && follows("parent", "Folder")) || (e == "Task" && follows("parent", "Task")) ||
                                    (e == "Attachment" && follows("task", "Task"));
                    if (cascades && gone.insert({e, rowKey}).second)
                        grew = true;
                }
        }
        // An attachment reached through the cascade has its task in the set already. The refusal
        // therefore strikes when the deletion starts at an attachment that still has a task; one
        // whose task is "NULL" may go.
        for (const auto& [e, k2] : gone)
            if (e == "Attachment") {
                const std::string& task = rows.at(e).at(k2).at("task");
                if (task != "NULL" && !gone.count({"Task", key(task)}))
                    return {};
            }
        return gone;
    }

    // Takes the set that deletion() returned; an empty one changes nothing. Rows are erased first,
    // so the second loop looks at survivors alone and empties their keys to what has gone.
    void remove(const std::set<std::pair<std::string, std::string>>& gone) {
        for (const auto& [e, k] : gone)
            rows[e].erase(k);
        for (const ToOne& link : toOnes)
            for (auto& [k, row] : rows[link.entity])
                if (row[link.name] != "NULL" && gone.count({link.destination, key(row[link.name])}))
                    row[link.name] = "NULL";
    }

    // Keeps both columns of a one-to-one pair in step. With f0 on c0 and f1 on c1, linking f0 to
    // c1 empties c0.defaultFolder, then f1.defaultContext, sets c1.defaultFolder to f0 and last
    // f0.defaultContext to c1. The references into the maps stay valid meanwhile, since adding to
    // a std::map moves no element.
    void link(const ToOne& link, const std::string& k, const std::string& destination) {
        std::string& slot = rows[link.entity][k][link.name];
        if (link.inverseIsToOne) {
            // Reads the old value of the slot, so it has to come before the slot is overwritten.
            if (slot != "NULL")
                rows[link.destination][key(slot)][link.inverse] = "NULL";
            if (destination != "NULL") {
                std::string& back = rows[link.destination][key(destination)][link.inverse];
                if (back != "NULL")
                    rows[link.entity][key(back)][link.name] = "NULL";
                back = "s:" + k;
            }
        }
        slot = destination;
    }

    // Whether a save must succeed: every context named, every rank a 32-bit integer.
    bool valid() const {
        // Uses at(), so a table must exist for Context even when it has no rows; run() creates
        // them all beforehand.
        for (const auto& [k, row] : rows.at("Context"))
            if (row.at("name") == "NULL")
                return false;
        for (const auto& [e, table] : rows)
            for (const auto& entry : table) {
                auto rank = entry.second.find("rank");
                // 2147483648 is one more than a 32-bit signed integer holds and the only rank
                // beyond the range that attributeValue hands out, so comparing with this one text
                // is enough.
                if (rank != entry.second.end() && rank->second == "n:2147483648")
                    return false;
            }
        return true;
    }
};

class VYVRandomEditsTest : public VYVContextTest {
protected:
    // Seeded in run(), so that a failing sequence can be repeated from the seed in its trail with
    // the same standard library.
    std::mt19937 random;
    Ref<NSUndoManager> undoManager;
    // What the objects must hold now, and what the rows must hold since the last save that
    // succeeded.
    Shadow current, saved;
    // Whole copies of the tables, one for each step that can be undone or redone, with the latest
    // at the back.
    std::vector<Rows> undoStates, redoStates;
    // The steps so far, printed with a failure so that it can be followed by hand.
    std::string trail;

    // The count must be at least 1: for 0 the upper bound would wrap to the largest size_t.
    // Callers check for empty lists first.
    size_t index(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }
    bool chance(int oneIn) { return index(static_cast<size_t>(oneIn)) == 0; }
    template <class T, size_t N>
    const T& pick(const T (&values)[N]) {
        return values[index(N)];
    }

    // The date has already passed, so the loop makes its pass without waiting; the empty block
    // gives it something to do. Changes still pending are processed when the pass ends.
    static void endPass() {
        NSRunLoop::currentRunLoop()->performBlock([] {});
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    }

    // Looked up by key at each use, since a reset, an undo or a replacement can leave an earlier
    // pointer to an invalidated object.
    VYVObject* object(const std::string& entityName, const std::string& k) {
        Ref<NSError> error;
        id found = context->fetchObjectWithObjectID_error(
            make<VYVObjectID>(entity(entityName.c_str()), NSString::stringWithUTF8String(k)), &error);
        EXPECT_TRUE(found) << trail;
        return cast<VYVObject>(found);
    }

    // The key is left out because the shadow files rows under it. The names serve both as property
    // keys on objects and as column names in the SELECT of expectRowsMatch, so the two comparisons
    // cover the same columns.
    std::vector<std::string> columnsOf(const std::string& entityName) {
        std::vector<std::string> columns;
        VYVEntity* e = entity(entityName.c_str());
        for (const id& property : *e->_schemaProperties())
            if (property.get() != e->primaryKeyAttribute())
                columns.push_back(static_cast<VYVProperty*>(property.get())->name()->UTF8String());
        return columns;
    }

    // A random value of an attribute, as an object and as the shadow writes it.
    id attributeValue(const std::string& entityName, const std::string& name) {
        static const char* const names[] = {"a", "b", "Buy milk"};
        // A context without a name makes the save fail, which valid() predicts; one in eight keeps
        // such failures frequent without letting them crowd out the saves that succeed.
        if (name == "name") {
            if (entityName == "Context")
                return chance(8) ? nullptr : id(NSString::stringWithUTF8String(chance(2) ? "home" : "work"));
            return chance(3) ? nullptr : id(NSString::stringWithUTF8String(pick(names)));
        }
        if (name == "rank") {
            static const long long ranks[] = {0, 1, 2, -5, 2147483647};
            // One in ten is out of range, so that saves also fail on a number.
            return NSNumber::numberWithLongLong(chance(10) ? 2147483648LL : pick(ranks));
        }
        if (name == "flagged")
            return NSNumber::numberWithBool(chance(2));
        if (name == "estimate") {
            // 1e20 is beyond any 64-bit integer, so it must survive as a real number.
            static const double estimates[] = {0.5, 2.0, 1e20};
            return chance(3) ? nullptr : id(NSNumber::numberWithDouble(pick(estimates)));
        }
        if (name == "added") {
            // Covers the reference date itself, a fraction of a second and a time before the
            // reference date.
            static const double seconds[] = {0, 100.5, -7};
            return chance(3) ? nullptr : id(NSDate::dateWithTimeIntervalSinceReferenceDate(pick(seconds)));
        }
        // Reached by any attribute not named above, which is thus taken to hold data. The length
        // comes from strlen, so the samples must not contain a zero byte.
        static const char* const notes[] = {"ab", "\x01\x02"};
        const char* note = pick(notes);
        return chance(3) ? nullptr : id(NSData::dataWithBytes_length(note, static_cast<NSUInteger>(std::strlen(note))));
    }

    std::vector<std::string> attributesOf(const std::string& entityName) {
        std::vector<std::string> names;
        for (const std::string& column : columnsOf(entityName)) {
            bool isLink = false;
            for (const ToOne& link : toOnes)
                isLink |= entityName == link.entity && column == link.name;
            if (!isLink)
                names.push_back(column);
        }
        return names;
    }

    // Answers an empty string when the entity has no rows. Real keys are a letter and a digit, so
    // the two cannot be confused.
    std::string existingKey(const std::string& entityName) {
        const Table& table = current.rows[entityName];
        if (table.empty())
            return "";
        auto it = table.begin();
        std::advance(it, static_cast<long>(index(table.size())));
        return it->first;
    }

    // The key must be free in the shadow. After the insertion the new object is read column by
    // column, so defaults come from the object itself rather than being restated here, and the row
    // is complete for the later uses of at().
    void insertObject(const std::string& entityName, const std::string& k) {
        VYVObject* made = insert(entityName.c_str(), k.c_str());
        Row row;
        for (const std::string& column : columnsOf(entityName))
            row[column] = textOf(made->valueForKey(NSString::stringWithUTF8String(column)));
        for (const std::string& name : attributesOf(entityName)) {
            // About half of the attributes keep their default. A context's name is always drawn,
            // so that it is missing in about one insertion in eight rather than in more than half.
            if (!chance(2) && !(entityName == "Context" && name == "name"))
                continue;
            id value = attributeValue(entityName, name);
            made->setValue_forKey(value, NSString::stringWithUTF8String(name));
            row[name] = textOf(value);
        }
        current.rows[entityName][k] = row;
    }

    // One edit, made as one event; false when it would change nothing.
    bool edit() {
        const std::string entityName = pick(entityNames);
        // Cases 3 and 4 both land in the default, so two edits in five try to delete. The result
        // must be exact: run() records one undo state for true and none for false.
        switch (index(5)) {
        case 0: {  // insert under a key not in use
            // Four keys for each entity, so keys freed by a deletion are soon used again, often
            // while the old row is still stored.
            std::string k = std::string(1, static_cast<char>(std::tolower(entityName[0]))) + std::to_string(index(4));
            if (current.rows[entityName].count(k))
                return false;
            trail += " insert " + k;
            insertObject(entityName, k);
            return true;
        }
        case 1: {  // change an attribute
            std::string k = existingKey(entityName);
            std::vector<std::string> names = attributesOf(entityName);
            // The empty key has to be caught before the shadow is indexed with it, because
            // operator[] would add a row under "".
            if (k.empty() || names.empty())
                return false;
            std::string name = names[index(names.size())];
            id value = attributeValue(entityName, name);
            // Setting an equal value is skipped: the shadow would otherwise record an undo state
            // for an edit that changed nothing.
            if (current.rows[entityName][k][name] == textOf(value))
                return false;
            trail += " set " + k + "." + name + "=" + textOf(value);
            object(entityName, k)->setValue_forKey(value, NSString::stringWithUTF8String(name));
            current.rows[entityName][k][name] = textOf(value);
            return true;
        }
        case 2: {  // link or unlink a to-one relationship
            std::vector<const ToOne*> links;
            for (const ToOne& link : toOnes)
                if (entityName == link.entity)
                    links.push_back(&link);
            // Each entity has at least one entry in toOnes, so the list is not empty.
            const ToOne& link = *links[index(links.size())];
            std::string k = existingKey(entityName);
            // Unlinks one time in four, and also when the destination has no rows. A folder or
            // task may be drawn as its own parent.
            std::string destination = chance(4) ? "" : existingKey(link.destination);
            std::string text = destination.empty() ? "NULL" : "s:" + destination;
            if (k.empty() || current.rows[entityName][k][link.name] == text)
                return false;
            trail += " link " + k + "." + link.name + "=" + text;
            object(entityName, k)->setValue_forKey(destination.empty() ? nullptr : object(link.destination, destination),
                                                   NSString::stringWithUTF8String(link.name));
            current.link(link, k, text);
            return true;
        }
        default: {  // delete, and now and then insert anew under the same key in the same pass
            std::string k = existingKey(entityName);
            if (k.empty())
                return false;
            // Worked out from the shadow before the context is asked, so that the answer of the
            // context is checked against a prediction.
            auto gone = current.deletion(entityName, k);
            bool replace = chance(2);
            trail += std::string(replace ? " replace " : " delete ") + k + (gone.empty() ? "(denied)" : "");
            Ref<NSError> error;
            EXPECT_EQ(context->deleteObject_error(object(entityName, k), &error), !gone.empty()) << trail;
            // A refused deletion must leave everything as it was; the shadow stays untouched and
            // run() compares the objects with it afterwards. No replacement is made then.
            if (gone.empty())
                return false;
            // Taken before remove() erases the row.
            std::string oldName = current.rows[entityName][k]["name"];
            current.remove(gone);
            if (replace) {
                insertObject(entityName, k);
                // Before the pass ends too, the stored row no longer stands for the object.
                expectObjectsMatch();
                // The new object may have drawn the old name again, and others may hold it too, so
                // the expected keys are worked out from the shadow, not taken to be none.
                if (oldName != "NULL")
                    expectFetchByName(entityName, Shadow::key(oldName));
            }
            return true;
        }
        }
    }

    // The objects, fetched anew, hold what the shadow holds.
    void expectObjectsMatch() {
        for (const char* entityName : entityNames) {
            Ref<NSMutableArray> all = fetch(context, entityName);
            Table seen;
            for (const id& member : *all) {
                auto* found = static_cast<VYVObject*>(member.get());
                // Checked before the row is filled in, because a second object with the same key
                // would merge into the first in the map and go unnoticed.
                ASSERT_FALSE(seen.count(keyOf(found))) << entityName << " " << keyOf(found) << " twice after" << trail;
                Row& row = seen[keyOf(found)];
                for (const std::string& column : columnsOf(entityName))
                    row[column] = textOf(found->valueForKey(NSString::stringWithUTF8String(column)));
            }
            // Comparing whole tables shows missing and surplus objects as well as wrong values.
            ASSERT_EQ(seen, current.rows[entityName]) << entityName << " after" << trail;
        }
        for (const char* name : {"a", "Buy milk"})
            expectFetchByName("Task", name);
    }

    // A fetch by value answers exactly the objects that hold it.
    void expectFetchByName(const std::string& entityName, const std::string& name) {
        // Filled in the sorted order of the map, the order in which the keys of the fetch have to
        // come for the two to be equal.
        Keys expected;
        for (const auto& [k, row] : current.rows[entityName])
            if (row.at("name") == "s:" + name)
                expected.push_back(k);
        Ref<NSPredicate> byName = VYVKeyPathEqualToValue(NS("name"), NSString::stringWithUTF8String(name));
        EXPECT_EQ(keysOf(fetch(context, entityName.c_str(), byName).get()), expected) << name << " after" << trail;
    }

    // The file holds what the shadow saved.
    void expectRowsMatch(const Shadow& expected) {
        // Reads through SQLite directly, so nothing that the context holds in memory can hide a
        // wrong row.
        for (const char* entityName : entityNames) {
            std::vector<std::string> columns = columnsOf(entityName);
            std::string sql = "SELECT persistentIdentifier";
            for (const std::string& column : columns)
                sql += ", " + column;
            sql += std::string(" FROM ") + entityName;
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(database->_sqlite(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
            Table stored;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::string k = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                EXPECT_FALSE(stored.count(k)) << "row " << k << " twice";
                // Column 0 is the key, so the columns of the shadow start at 1.
                for (size_t i = 0; i < columns.size(); ++i)
                    stored[k][columns[i]] = columnText(statement, static_cast<int>(i + 1));
            }
            sqlite3_finalize(statement);
            EXPECT_EQ(stored, expected.rows.at(entityName)) << entityName << " rows after" << trail;
        }
    }

    void run(uint32_t seed, int steps) {
        random.seed(seed);
        trail = " seed " + std::to_string(seed) + ":";
        // Indexing creates the empty table. valid() and expectRowsMatch use at(), which would
        // throw for an entity that never had a row.
        for (const char* entityName : entityNames)
            current.rows[entityName];
        saved = current;
        undoManager = make<NSUndoManager>();
        context->setUndoManager(undoManager);
        // An ASSERT in a helper leaves only that helper, so the loop has to ask whether one
        // failed.
        for (int step = 0; step < steps && !testing::Test::HasFatalFailure(); ++step) {
            // Six steps in ten try an edit, undo, redo and save get one in ten each, and a reset
            // comes about once in thirty. An undo or redo with nothing recorded just repeats the
            // comparison.
            size_t what = index(10);
            if (what < 6) {
                // Copied before edit(), which changes the shadow as it goes.
                Rows before = current.rows;
                if (edit()) {
                    undoStates.push_back(before);
                    // A new edit ends the chance of redoing what was undone before it.
                    redoStates.clear();
                }
                // Each edit gets a pass of its own, so it forms one undo group and matches one
                // entry of undoStates.
                endPass();
            } else if (what == 6 && !undoStates.empty()) {
                trail += " undo";
                // A save does not clear undoStates, so edits made before it must still be undoable
                // after it.
                ASSERT_TRUE(undoManager->canUndo()) << trail;
                undoManager->undo();
                endPass();
                redoStates.push_back(current.rows);
                current.rows = undoStates.back();
                undoStates.pop_back();
            } else if (what == 7 && !redoStates.empty()) {
                trail += " redo";
                ASSERT_TRUE(undoManager->canRedo()) << trail;
                undoManager->redo();
                endPass();
                undoStates.push_back(current.rows);
                current.rows = redoStates.back();
                redoStates.pop_back();
            } else if (what == 8) {
                trail += " save";
                Ref<NSError> error;
                bool succeeded = save(&error);
                // A save must fail exactly when the shadow holds an invalid value, not merely
                // succeed when it holds none.
                ASSERT_EQ(succeeded, current.valid()) << trail << (error ? error->description()->UTF8String() : "");
                if (succeeded)
                    saved = current;
                // Checked after a failure too: the rows must then still be those of the last
                // successful save, with no part of the failed one.
                expectRowsMatch(saved);
            } else if (what == 9 && chance(3)) {
                trail += " reset";
                context->reset();
                // Unsaved edits are dropped, and so is the history, whose states were built on
                // them.
                current = saved;
                undoStates.clear();
                redoStates.clear();
            }
            expectObjectsMatch();
        }
        context->setUndoManager(nullptr);
    }
};

}  // namespace

TEST_F(VYVRandomEditsTest, NoEditIsLostNoRowDoubledNoKeyLeftDangling) {
    // Stops at the first seed that fails, so the trail shown belongs to that sequence.
    for (uint32_t seed = 1; seed <= 8 && !HasFatalFailure(); ++seed) {
        // Reset first, because the rows are then deleted behind the context's back and it must not
        // keep objects of the previous seed.
        context->reset();
        for (const char* entityName : entityNames)
            ASSERT_TRUE(database->executeSQLWithoutResults_error(
                NSString::stringWithFormat(NS("DELETE FROM %s"), entityName), nullptr));
        current = saved = Shadow();
        undoStates.clear();
        redoStates.clear();
        run(seed, 80);
    }
}
