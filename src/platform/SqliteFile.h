#pragma once
// One SQLite file holding tables of ours: opened in WAL mode with synchronous=NORMAL, checked,
// and moved aside when it turns out not to be a readable database.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace td {

class Log;

class SqliteFile {
public:
    // Opens path, creating it and its folder when missing, runs schema and then load (which
    // reads the tables and returns a SQLite result code). A file that is not a database, fails
    // its integrity check or cannot be read by load is renamed to path + ".damaged-<time>" with
    // one log line and a fresh file is started. Returns null when no file can be used at all;
    // the caller then keeps its data in memory and never touches the file.
    static std::unique_ptr<SqliteFile> Open(const std::string& path, const char* schema,
                                            const std::function<int(SqliteFile&)>& load, Log* log);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // A prepared statement, compiled once and kept (sql must be a string literal: it is the
    // cache key); reset and unbound before it is returned.
    sqlite3_stmt* Statement(const char* sql);
    // Runs a statement without bindings to completion; returns a SQLite result code.
    int Run(const char* sql);
    // Runs body inside BEGIN IMMEDIATE ... COMMIT; body returns a SQLite result code. On any
    // failure the transaction is rolled back and the failing code returned.
    int Transaction(const std::function<int()>& body);

    // A text or blob column as bytes, embedded NULs included.
    static std::string Text(sqlite3_stmt* st, int col);

    sqlite3* db() const { return db_; }
    const std::string& path() const { return path_; }

private:
    SqliteFile(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace td
