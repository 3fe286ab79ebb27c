#pragma once
// A thin owner of an SQLite connection and its prepared statements. Values
// always go in through Bind: no text from outside is ever part of SQL.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class TSqlStatement {
public:
  TSqlStatement(sqlite3 *db, std::string_view sql);
  ~TSqlStatement();
  TSqlStatement(const TSqlStatement &) = delete;
  TSqlStatement &operator=(const TSqlStatement &) = delete;

  bool Ok() const { return Statement != nullptr; }
  // Parameters count from 1, as in SQLite.
  TSqlStatement &Bind(int index, int64_t value);
  TSqlStatement &Bind(int index, std::string_view value);
  TSqlStatement &BindNull(int index);
  // True while a row is there to read; Code() tells an error from the end.
  bool Step();
  // Runs to the end; true when no error came.
  bool Run();
  void Reset();
  int Code() const { return LastCode; }

  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

private:
  sqlite3_stmt *Statement = nullptr;
  int LastCode = 0;
};

class TSqlDatabase {
public:
  TSqlDatabase() = default;
  ~TSqlDatabase();
  TSqlDatabase(const TSqlDatabase &) = delete;
  TSqlDatabase &operator=(const TSqlDatabase &) = delete;

  // Opens (creating) path for reading and writing; the SQLite result code.
  int Open(const std::string &path);
  void Close();
  bool IsOpen() const { return Db != nullptr; }
  // The file could only be opened for reading.
  bool ReadOnly() const;
  // Runs statements without parameters; the SQLite result code.
  int Exec(std::string_view sql);
  std::string LastError() const;
  int64_t LastInsertId() const;
  sqlite3 *Handle() const { return Db; }

private:
  sqlite3 *Db = nullptr;
};

// Holds a write transaction and rolls it back unless committed. Inside a
// transaction the caller holds already, it is a savepoint of that one.
class TSqlTransaction {
public:
  explicit TSqlTransaction(TSqlDatabase &db);
  ~TSqlTransaction();
  TSqlTransaction(const TSqlTransaction &) = delete;
  TSqlTransaction &operator=(const TSqlTransaction &) = delete;

  // The transaction could be started (the store may be locked).
  bool Started() const { return BeginCode == 0; }
  int BeginCode = 0;
  bool Commit();

private:
  TSqlDatabase &Db;
  bool Nested = false;
  bool Open = false;
};
