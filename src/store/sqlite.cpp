/*
 * Wraps SQLite's C API. TSqlDatabase owns one connection. TSqlStatement prepares SQL on that
 * connection's raw handle and keeps the last result code. TSqlTransaction brackets writes with
 * BEGIN IMMEDIATE, or with a savepoint when a transaction is already open. Failures come back as
 * SQLite result codes or false, never as exceptions.
 */
#include "store/sqlite.h"

#include <sqlite3.h>

TSqlStatement::TSqlStatement(sqlite3 *db, std::string_view sql) {
  // On a failed prepare the statement is finalized and set to null, so Ok() is false and Step()
  // returns false, while LastCode keeps the error code.
  LastCode = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &Statement, nullptr);
  if (LastCode != SQLITE_OK) {
    sqlite3_finalize(Statement);
    Statement = nullptr;
  }
}

TSqlStatement::~TSqlStatement() {
  sqlite3_finalize(Statement);
}

TSqlStatement &TSqlStatement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(Statement, index, value);
  return *this;
}

TSqlStatement &TSqlStatement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view's storage need not outlive the
  // statement.
  sqlite3_bind_text(Statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
  return *this;
}

TSqlStatement &TSqlStatement::BindNull(int index) {
  sqlite3_bind_null(Statement, index);
  return *this;
}

bool TSqlStatement::Step() {
  if (!Statement)
    return false;
  LastCode = sqlite3_step(Statement);
  // False both at the end (SQLITE_DONE) and on an error; Code() tells them apart.
  return LastCode == SQLITE_ROW;
}

bool TSqlStatement::Run() {
  // Rows are stepped past and discarded. An INSERT gives SQLITE_DONE on the first step, so Run
  // returns true.
  while (Step()) {
  }
  return LastCode == SQLITE_DONE;
}

void TSqlStatement::Reset() {
  sqlite3_reset(Statement);
  // Clearing the bindings after the reset makes any parameter not bound again read as NULL on the
  // next run.
  sqlite3_clear_bindings(Statement);
}

int64_t TSqlStatement::Int(int column) const {
  return sqlite3_column_int64(Statement, column);
}

double TSqlStatement::Real(int column) const {
  return sqlite3_column_double(Statement, column);
}

std::string TSqlStatement::Text(int column) const {
  const auto *text = sqlite3_column_text(Statement, column);
  // A NULL column gives a null pointer and so an empty string. The length comes from
  // sqlite3_column_bytes, read after sqlite3_column_text.
  return text ? std::string(reinterpret_cast<const char *>(text),
                            size_t(sqlite3_column_bytes(Statement, column)))
              : std::string();
}

bool TSqlStatement::IsNull(int column) const {
  return sqlite3_column_type(Statement, column) == SQLITE_NULL;
}

TSqlDatabase::~TSqlDatabase() {
  Close();
}

int TSqlDatabase::Open(const std::string &path) {
  Close();
  // With SQLITE_OPEN_NOMUTEX the connection must not be used from two threads at once.
  const int code = sqlite3_open_v2(
      path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // sqlite3_open_v2 can hand back a connection even when it fails; Close releases it and sets Db
  // back to null.
  if (code != SQLITE_OK)
    Close();
  return code;
}

void TSqlDatabase::Close() {
  sqlite3_close_v2(Db);
  Db = nullptr;
}

bool TSqlDatabase::ReadOnly() const {
  return Db && sqlite3_db_readonly(Db, "main") == 1;
}

int TSqlDatabase::Exec(std::string_view sql) {
  return sqlite3_exec(Db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::string TSqlDatabase::LastError() const {
  return Db ? sqlite3_errmsg(Db) : "not open";
}

int64_t TSqlDatabase::LastInsertId() const {
  return sqlite3_last_insert_rowid(Db);
}

TSqlTransaction::TSqlTransaction(TSqlDatabase &db)
    : Db(db), Nested(sqlite3_get_autocommit(db.Handle()) == 0) {
  // BEGIN IMMEDIATE takes the write lock at the start, so a locked store shows up as a failed
  // begin rather than as a later failing write.
  BeginCode = Db.Exec(Nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
  Open = BeginCode == SQLITE_OK;
}

TSqlTransaction::~TSqlTransaction() {
  // An uncommitted transaction is rolled back. For a savepoint, ROLLBACK TO undoes its work and
  // RELEASE removes it, which leaves the outer transaction open.
  if (Open)
    Db.Exec(Nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
}

bool TSqlTransaction::Commit() {
  if (!Open)
    return false;
  // Open is cleared first so the destructor never rolls back a second time. A failed commit is
  // rolled back here instead.
  Open = false;
  if (Db.Exec(Nested ? "RELEASE nested" : "COMMIT") == SQLITE_OK)
    return true;
  Db.Exec(Nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
  return false;
}
