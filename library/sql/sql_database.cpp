// The connection of the SQLite layer: opening a device path through the device's VFS, nested
// transactions and savepoint levels, one-shot execution and the compile entry that statements
// come from.
#include "sql_database.h"

#include <sqlite3.h>

#include <string>

#include "sql_device_vfs.h"
#include "utf8_text.h"
#include "wide_text.h"

namespace {

// The name is rebuilt from the depth alone, so BeginSavepoint and EndSavepoint agree on it: depth
// 3 gives "zb_level_3".
std::string SavepointName(LONG depth) { return "zb_level_" + std::to_string(depth); }

}  // namespace

// A null connection means sqlite3_open_v2 could not even allocate its handle, so there is no
// message to ask SQLite for.
LPCWSTR SqlErrorText(sqlite3* db) { return db ? static_cast<LPCWSTR>(sqlite3_errmsg16(db)) : u"out of memory"; }

CSqlDatabase::CSqlDatabase(ISqlErrorSink* sink) : sink_(sink) {}

CSqlDatabase::~CSqlDatabase() { Close(); }

void CSqlDatabase::ReportError(int code, LPCWSTR message, LPCWSTR sqlText) {
  // The code is stored before forwarding, and statements, queries and blobs get this connection as
  // their sink, so LastErrorCode sees their failures as well as the connection's own.
  lastError_ = code;
  if (sink_) sink_->ReportError(code, message, sqlText);
}

void CSqlDatabase::ReportErrorA(int code, const char* message, const char* sqlText) {
  lastError_ = code;
  if (sink_) sink_->ReportErrorA(code, message, sqlText);
}

void CSqlDatabase::Report(int code, LPCWSTR sql) { ReportError(code, SqlErrorText(db_), sql); }

int CSqlDatabase::Open(LPCWSTR path) {
  // Closing first ends any open levels through the end hook and runs the close hook before the old
  // handle goes.
  Close();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(WideToUtf8(zblib::View(path)).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 DeviceVfsName());
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even on failure; its message is read before the handle is
    // closed.
    ReportError(rc, SqlErrorText(db), path);
    sqlite3_close_v2(db);
    return 0;
  }
  db_ = db;
  depth_ = 0;
  rolledBack_ = false;
  savepoints_.clear();
  // The timeout is applied again on each open because SetBusyTimeout may have been called while
  // closed.
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_));
  return 1;
}

void CSqlDatabase::Close() {
  if (!db_) return;
  // SQLite rolls back what the open levels held.
  if (depth_ > 0) Ended(false);
  if (closeHook_) closeHook_();
  // A statement somebody still holds keeps the connection as a zombie until it is finalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  depth_ = 0;
  savepoints_.clear();
}

void CSqlDatabase::SetBusyTimeout(DWORD ms) {
  busyTimeout_ = ms;
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(ms));
}

int CSqlDatabase::CreateFunction(LPCWSTR name, int argumentCount, int textEncoding, void* userData,
                                 SqlFunction function) {
  if (!db_) return -1;
  return sqlite3_create_function16(db_, name, argumentCount, textEncoding, userData, function, nullptr, nullptr);
}

void CSqlDatabase::Ended(bool reachedFile) {
  if (endHook_) endHook_(reachedFile);
}

int CSqlDatabase::BeginTransaction() {
  const LONG depth = InterlockedIncrement(&depth_);
  // Only the outermost begin issues SQL; an inner begin returns its new depth, e.g. 2.
  if (depth != 1) return depth;
  rolledBack_ = false;
  return Exec("begin transaction;");
}

// Ends SQLite's transaction when it has one (it may have rolled back by itself after an error).
int CSqlDatabase::EndTransaction(const char* sql) {
  if (!db_ || sqlite3_get_autocommit(db_)) return 0;
  return Exec(sql);
}

int CSqlDatabase::CommitTransaction() {
  const LONG depth = InterlockedDecrement(&depth_);
  if (depth > 0) return 0;
  // Example: depth 2 commits to 1 and returns 0; only the commit that reaches 0 writes or discards
  // the work.
  if (depth < 0) {  // a commit without its begin changes nothing
    InterlockedExchange(&depth_, 0);
    return 0;
  }
  if (rolledBack_) {
    // A level inside rolled back: what the outer levels did since is dropped with it.
    EndTransaction("rollback transaction;");
    ReportErrorA(SQLITE_ABORT, "an inner transaction was rolled back", "commit transaction;");
    Ended(false);
    return -SQLITE_ABORT;
  }
  const int rc = Exec("commit transaction;");
  if (rc < 0) EndTransaction("rollback transaction;");  // never leave a failed commit open
  Ended(rc >= 0);
  return rc;
}

int CSqlDatabase::RollbackTransaction() {
  // Example: a rollback at depth 2 leaves depth 1; everything is rolled back, rolledBack_ stays
  // set, and a fresh transaction begins, which the outer commit then rolls back, returning
  // -SQLITE_ABORT.
  const LONG depth = InterlockedDecrement(&depth_);
  if (depth < 0) InterlockedExchange(&depth_, 0);
  rolledBack_ = true;
  const int rc = EndTransaction("rollback transaction;");
  if (depth >= 0) Ended(false);  // one without its begin dropped nothing of ours
  ForgetSavepoints();
  // The outer levels go on; their work must not autocommit statement by statement.
  if (depth > 0) Exec("begin transaction;");
  return rc;
}

void CSqlDatabase::ForgetSavepoints() {
  // Savepoint names vanish with the whole transaction, so their levels become -1 and EndSavepoint
  // issues no SQL for them; 0 entries are transaction levels and stay.
  for (LONG& level : savepoints_) {
    if (level > 0) level = -1;
  }
}

int CSqlDatabase::BeginSavepoint() {
  // Without a live SQLite transaction a savepoint statement would start one on its own, outside
  // the nesting, so the level becomes an ordinary transaction level marked 0.
  if (!db_ || depth_ == 0 || sqlite3_get_autocommit(db_)) {
    savepoints_.push_back(0);
    return BeginTransaction();
  }
  const LONG depth = InterlockedIncrement(&depth_);
  savepoints_.push_back(depth);
  return Exec(("savepoint " + SavepointName(depth) + ";").c_str());
}

int CSqlDatabase::ReleaseSavepoint() { return EndSavepoint(true); }

int CSqlDatabase::RollbackSavepoint() { return EndSavepoint(false); }

int CSqlDatabase::EndSavepoint(bool keep) {
  // An empty stack is treated like level 0, ending a plain transaction level.
  const LONG level = savepoints_.empty() ? 0 : savepoints_.back();
  if (!savepoints_.empty()) savepoints_.pop_back();
  if (level == 0) return keep ? CommitTransaction() : RollbackTransaction();
  if (level < 0) {
    // Gone with a rollback of the whole transaction: its work was undone already.
    InterlockedDecrement(&depth_);
    // The work kept by a release is already gone, so keeping reports -SQLITE_ABORT while a
    // rollback succeeds with 0.
    return keep ? -SQLITE_ABORT : 0;
  }
  if (!db_ || sqlite3_get_autocommit(db_)) {
    // SQLite rolled everything back by itself: the outer levels learn it as from a rollback.
    const int rc = RollbackTransaction();
    return keep ? -SQLITE_ABORT : rc;
  }
  // The depth drops before the SQL runs, so it stays balanced even when that statement fails.
  InterlockedDecrement(&depth_);
  const std::string name = SavepointName(level);
  const std::string sql = keep ? "release savepoint " + name + ";"
                               : "rollback transaction to savepoint " + name + "; release savepoint " + name + ";";
  return Exec(sql.c_str());
}

bool CSqlDatabase::RenewTransaction() {
  if (!db_ || depth_ <= 0) return false;
  const bool gone = sqlite3_get_autocommit(db_) != 0;
  // An inner rollback counts as lost too; clearing rolledBack_ lets the outer commit succeed with
  // the work done from here on.
  const bool lost = gone || rolledBack_;
  if (gone) {
    ForgetSavepoints();
    Exec("begin transaction;");
  }
  if (gone) Ended(false);
  rolledBack_ = false;
  return lost;
}

// Non-negative is sqlite3_changes after the run; a failure returns the negated SQLite code, with
// SQLite's message or its generic text for the code.
int CSqlDatabase::Exec(const char* sql) {
  if (!db_) return -SQLITE_MISUSE;
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    ReportErrorA(rc, message ? message : sqlite3_errstr(rc), sql);
    sqlite3_free(message);
    return -rc;
  }
  return sqlite3_changes(db_);
}

int CSqlDatabase::ExecDML(LPCWSTR sql) {
  if (!db_) return -SQLITE_MISUSE;
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of the text is prepared and stepped once; any tail is ignored.
  int rc = sqlite3_prepare16_v2(db_, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    Report(rc, sql);
    return -rc;
  }
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    Report(rc, sql);
    sqlite3_finalize(stmt);
    return -rc;
  }
  sqlite3_finalize(stmt);
  return sqlite3_changes(db_);
}

CSqlQuery CSqlDatabase::ExecQuery(LPCWSTR sql) {
  if (!db_) return CSqlQuery();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare16_v2(db_, sql, -1, &stmt, nullptr);
  // Text holding no statement prepares without error but yields no handle: an empty query, not
  // reported.
  if (rc != SQLITE_OK || !stmt) {
    if (rc != SQLITE_OK) Report(rc, sql);
    return CSqlQuery();
  }
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Report(rc, sql);
    sqlite3_finalize(stmt);
    return CSqlQuery();
  }
  // The first step is taken here so Eof is known at once; the query takes the statement with one
  // reference.
  return CSqlQuery(db_, new SqlSharedStatement{stmt, 1}, this, rc == SQLITE_DONE);
}

int CSqlDatabase::ExecScalar(LPCWSTR sql) {
  CSqlQuery query = ExecQuery(sql);
  // -1 means no row or no column; a NULL value gives 0.
  if (query.Eof() || query.ColumnCount() == 0) return -1;
  LPCWSTR text = query.GetText(0);
  if (!text) return 0;
  size_t i = 0;
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  const bool negative = text[i] == u'-';
  if (text[i] == u'-' || text[i] == u'+') ++i;
  int value = 0;
  // Leading blanks and a sign are skipped and digits read up to the first other character: " -12x"
  // gives -12.
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

bool CSqlDatabase::TableExists(LPCWSTR name) {
  std::u16string sql = u"select count(*) from sqlite_master where type='table' and name='";
  sql += name ? name : u"";
  sql += u"'";
  // Greater than 0, since ExecScalar's -1 for a failed query must read as absent.
  return ExecScalar(sql.c_str()) > 0;
}

CSqlStatement CSqlDatabase::CompileStatement(LPCWSTR sql) {
  if (!db_) return CSqlStatement();
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare16_v2(db_, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) Report(rc, sql);
  // Without a handle the statement still reports what is done with it.
  return CSqlStatement(db_, rc == SQLITE_OK ? stmt : nullptr, this);
}

DWORD CSqlDatabase::LastInsertRowId() const {
  return db_ ? static_cast<DWORD>(sqlite3_last_insert_rowid(db_)) : 0;
}

std::unique_ptr<CSqlBlob> CSqlDatabase::OpenBlob(const char* table, const char* column, LONG rowId, bool writable) {
  if (!db_) return nullptr;
  sqlite3_blob* blob = nullptr;
  // The blob is always opened in the "main" schema, never in the temporary tables.
  const int rc = sqlite3_blob_open(db_, "main", table, column, static_cast<sqlite3_int64>(rowId), writable ? 1 : 0, &blob);
  if (rc != SQLITE_OK) {
    Report(rc, nullptr);
    if (blob) sqlite3_blob_close(blob);
    return nullptr;
  }
  return std::make_unique<CSqlBlob>(db_, blob, static_cast<ISqlErrorSink*>(this), rowId);
}

void SetSqlMemoryLimit(DWORD bytes) { sqlite3_soft_heap_limit64(static_cast<sqlite3_int64>(bytes)); }

std::u16string EscapeQuotes(LPCWSTR text) {
  std::u16string out;
  for (size_t i = 0; text && text[i]; ++i) {
    out += text[i];
    // Example: "it's" becomes "it''s"; a null text gives an empty string.
    if (text[i] == u'\'') out += u'\'';
  }
  return out;
}
