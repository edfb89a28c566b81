// The rows one of our saves left in a cache, with the statements that made its tables and
// indexes, so that a baseline writes exactly those rows into exactly that schema: the same
// columns, the same values and the same index updates per row.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn_bench {

class CacheRows {
public:
    struct Table {
        std::string name;
        size_t columnCount = 0;
        std::vector<std::vector<sqlite3_value*>> rows;
        // Rows by their first column's text, the primary key of every table our model makes.
        std::unordered_map<std::string, size_t> rowByKey;
    };

    // Copies the durability settings, the schema and every row of an open database.
    explicit CacheRows(sqlite3* database) {
        for (const char* setting : {"synchronous", "journal_mode"}) {
            sqlite3_stmt* read = prepare(database, (std::string("PRAGMA ") + setting).c_str());
            if (sqlite3_step(read) == SQLITE_ROW)
                _settings.push_back(std::string("PRAGMA ") + setting + " = " + textOf(read, 0));
            sqlite3_finalize(read);
        }
        sqlite3_stmt* schema = prepare(database,
                                       "SELECT type, name, sql FROM sqlite_master WHERE sql NOT NULL AND "
                                       "name NOT LIKE 'sqlite%' ORDER BY type = 'index', rowid");
        while (sqlite3_step(schema) == SQLITE_ROW) {
            _schema.push_back(textOf(schema, 2));
            if (textOf(schema, 0) == "table")
                _tables.push_back({textOf(schema, 1), 0, {}, {}});
        }
        sqlite3_finalize(schema);
        for (Table& table : _tables) {
            sqlite3_stmt* select = prepare(database, ("SELECT * FROM \"" + table.name + "\"").c_str());
            table.columnCount = static_cast<size_t>(sqlite3_column_count(select));
            while (sqlite3_step(select) == SQLITE_ROW) {
                std::vector<sqlite3_value*>& row = table.rows.emplace_back();
                for (int column = 0; column < static_cast<int>(table.columnCount); ++column)
                    row.push_back(sqlite3_value_dup(sqlite3_column_value(select, column)));
                table.rowByKey.emplace(textOf(select, 0), table.rows.size() - 1);
            }
            sqlite3_finalize(select);
        }
    }
    ~CacheRows() {
        for (Table& table : _tables)
            for (auto& row : table.rows)
                for (sqlite3_value* value : row)
                    sqlite3_value_free(value);
    }
    CacheRows(const CacheRows&) = delete;
    CacheRows& operator=(const CacheRows&) = delete;

    const std::vector<Table>& tables() const { return _tables; }

    size_t indexOfTable(const std::string& name) const {
        for (size_t index = 0; index < _tables.size(); ++index)
            if (_tables[index].name == name)
                return index;
        fail(("no table " + name).c_str());
    }

    // Gives an empty database the same settings, tables and indexes, in one transaction as a
    // store makes its own.
    void createSchema(sqlite3* database) const {
        for (const std::string& setting : _settings)
            execute(database, setting);
        execute(database, "BEGIN");
        for (const std::string& statement : _schema)
            execute(database, statement);
        execute(database, "COMMIT");
    }

    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "cache rows: %s\n", what);
        std::exit(1);
    }

    static sqlite3_stmt* prepare(sqlite3* database, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(database));
        return statement;
    }

private:
    static void execute(sqlite3* database, const std::string& sql) {
        if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(database));
    }

    static std::string textOf(sqlite3_stmt* statement, int column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

    std::vector<std::string> _settings;
    std::vector<std::string> _schema;  // tables, then indexes
    std::vector<Table> _tables;
};

// Writes rows of a CacheRows with one prepared INSERT OR REPLACE per table.
class CacheRowWriter {
public:
    CacheRowWriter(sqlite3* database, const CacheRows& rows) : _rows(rows) {
        for (const CacheRows::Table& table : rows.tables()) {
            std::string sql = "INSERT OR REPLACE INTO \"" + table.name + "\" VALUES (";
            for (size_t column = 0; column < table.columnCount; ++column)
                sql += column ? ", ?" : "?";
            _inserts.push_back(CacheRows::prepare(database, (sql + ")").c_str()));
        }
    }
    ~CacheRowWriter() {
        for (sqlite3_stmt* insert : _inserts)
            sqlite3_finalize(insert);
    }
    CacheRowWriter(const CacheRowWriter&) = delete;
    CacheRowWriter& operator=(const CacheRowWriter&) = delete;

    void write(size_t table, size_t row) {
        sqlite3_stmt* insert = _inserts[table];
        const std::vector<sqlite3_value*>& values = _rows.tables()[table].rows[row];
        for (size_t column = 0; column < values.size(); ++column)
            sqlite3_bind_value(insert, static_cast<int>(column) + 1, values[column]);
        if (sqlite3_step(insert) != SQLITE_DONE)
            CacheRows::fail("insert failed");
        sqlite3_reset(insert);
    }

    // Writes the row of a table whose key is given, as a merge of one element would.
    void writeKeyed(size_t table, const char* key) {
        const auto& byKey = _rows.tables()[table].rowByKey;
        auto found = byKey.find(key);
        if (found == byKey.end())
            CacheRows::fail("no row for a key of the log");
        write(table, found->second);
    }

    void writeTable(size_t table) {
        for (size_t row = 0; row < _rows.tables()[table].rows.size(); ++row)
            write(table, row);
    }

    void writeAll() {
        for (size_t table = 0; table < _rows.tables().size(); ++table)
            writeTable(table);
    }

private:
    const CacheRows& _rows;
    std::vector<sqlite3_stmt*> _inserts;
};

}  // namespace vorn_bench
