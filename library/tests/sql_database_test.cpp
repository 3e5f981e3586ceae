// The SQLite layer on its own: nested transactions and savepoint levels, what a rollback inside
// them leaves, a transaction SQLite rolled back by itself, how each transaction's end is heard,
// one-shot execution and its results, statements shared with their queries, blobs, and every
// failure reaching the sink with SQLite's code.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <vector>

#include "library_fixture.h"
#include "sql_database.h"

namespace {

using libtest::fs::path;

// Keeps every reported code and its SQL text in report order, so a test can compare the whole
// sequence of failures. A null SQL text is kept as an empty string. The narrow form is widened
// first, so both forms compare against the same UTF-16 strings.
struct RecordingErrors : ISqlErrorSink {
  std::vector<int> codes;
  std::vector<std::u16string> sql;
  void ReportError(int code, LPCWSTR, LPCWSTR sqlText) override {
    codes.push_back(code);
    sql.push_back(sqlText ? sqlText : u"");
  }
  void ReportErrorA(int code, const char*, const char* sqlText) override {
    codes.push_back(code);
    sql.push_back(Utf8ToWide(sqlText ? sqlText : ""));
  }
};

class SqlDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open gives 1 on success and 0 on failure, as the missing-folder test below shows.
    ASSERT_EQ(db_.Open(u"\\test.db"), 1);
    // Exec gives the changed row count or a negated SQLite code, so a result of at least 0 means
    // the table was created.
    ASSERT_GE(db_.Exec("create table t (id INTEGER PRIMARY KEY, name VARCHAR);"), 0);
  }
  // What another connection sees once this one is closed.
  std::string Names() {
    // Closing first drops any level still open, so the shell, as a separate connection, sees only
    // what reached the file. An empty table prints as the empty string, and a test that goes on
    // afterwards must reopen.
    db_.Close();
    return libtest::ShellValue(device_.Host("test.db"), "select group_concat(name, ',') from (select name from t order by id);");
  }
  // SQLite is in autocommit mode exactly when no transaction of its own is open. The negation
  // therefore shows whether a real BEGIN is in force, apart from the wrapper's depth counter.
  bool InSqliteTransaction() { return !sqlite3_get_autocommit(db_.Handle()); }

  zb::testing::TestDevice device_;
  RecordingErrors errors_;
  // The sink is declared before the database, so it is built first and destroyed after it. The
  // device is declared earlier still, so it outlives both.
  CSqlDatabase db_{&errors_};
};

TEST_F(SqlDatabaseTest, OnlyTheOutermostCommitCommits) {
  EXPECT_EQ(db_.BeginTransaction(), 0);
  // The second begin gives 2 where the first gave 0; only the first opened SQLite's transaction.
  EXPECT_EQ(db_.BeginTransaction(), 2);
  db_.Exec("insert into t (name) values ('a');");
  EXPECT_EQ(db_.CommitTransaction(), 0);
  EXPECT_TRUE(InSqliteTransaction()) << "an inner commit must not end SQLite's transaction";
  // This outermost commit is the one that ends SQLite's transaction and writes 'a' to the file.
  EXPECT_GE(db_.CommitTransaction(), 0);
  EXPECT_FALSE(InSqliteTransaction());
  EXPECT_EQ(Names(), "a");
}

TEST_F(SqlDatabaseTest, AnInnerRollbackUndoesAllAndTheOuterCommitReportsIt) {
  db_.BeginTransaction();
  db_.Exec("insert into t (name) values ('outer before');");
  db_.BeginTransaction();
  db_.Exec("insert into t (name) values ('inner');");
  // The inner rollback takes back SQLite's whole transaction, 'outer before' included, and the
  // wrapper opens a new one for the outer level's later work.
  EXPECT_GE(db_.RollbackTransaction(), 0);
  // The outer level goes on; its work must not autocommit behind the failed unit's back.
  db_.Exec("insert into t (name) values ('outer after');");
  EXPECT_TRUE(InSqliteTransaction());
  // 'outer after' is dropped with it, so the final names hold only 'next'.
  EXPECT_LT(db_.CommitTransaction(), 0) << "the outer commit must report that its work was rolled back";
  EXPECT_FALSE(InSqliteTransaction());
  // The next outermost begin starts afresh.
  db_.BeginTransaction();
  db_.Exec("insert into t (name) values ('next');");
  EXPECT_GE(db_.CommitTransaction(), 0);
  EXPECT_EQ(Names(), "next");
}

TEST_F(SqlDatabaseTest, ARollbackTwoLevelsDownLeavesTheMiddleCommitSilent) {
  db_.BeginTransaction();
  db_.BeginTransaction();
  db_.BeginTransaction();
  db_.Exec("insert into t (name) values ('x');");
  // The rollback at depth three leaves depth two. The middle commit still gives 0, and only the
  // outermost commit reports the loss; nothing reaches the file.
  db_.RollbackTransaction();
  EXPECT_EQ(db_.TransactionDepth(), 2);
  EXPECT_EQ(db_.CommitTransaction(), 0);
  EXPECT_LT(db_.CommitTransaction(), 0);
  EXPECT_EQ(db_.TransactionDepth(), 0);
  EXPECT_EQ(Names(), "");
}

TEST_F(SqlDatabaseTest, AnOutermostRollbackIsAPlainRollback) {
  db_.BeginTransaction();
  db_.Exec("insert into t (name) values ('x');");
  EXPECT_GE(db_.RollbackTransaction(), 0);
  EXPECT_FALSE(InSqliteTransaction());
  // A rollback asked for at the outermost level is not a failure, so nothing reaches the sink.
  EXPECT_TRUE(errors_.codes.empty());
  EXPECT_EQ(Names(), "");
}

// A savepoint level: what each way of ending it leaves of the enclosing transaction's work.
TEST_F(SqlDatabaseTest, ASavepointLevelTakesBackOnlyItsOwnWork) {
  // Each case says whether an open transaction encloses the savepoint, how the savepoint ends, and
  // which names the file holds afterwards.
  struct Case {
    const char* name;
    bool enclosed;   // inside an open transaction
    bool rollBack;   // the level's own end
    const char* kept;
  };
  const Case cases[] = {
      {"released inside a transaction", true, false, "before,level,after"},
      {"rolled back inside a transaction", true, true, "before,after"},
      {"released on its own", false, false, "level"},
      {"rolled back on its own", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Depth is 0 here, so this delete autocommits and clears the previous case's rows.
    ASSERT_GE(db_.Exec("delete from t;"), 0);
    if (c.enclosed) {
      db_.BeginTransaction();
      db_.Exec("insert into t (name) values ('before');");
    }
    // When no transaction is open, BeginSavepoint opens SQLite's transaction itself, as the next
    // check shows.
    db_.BeginSavepoint();
    EXPECT_TRUE(InSqliteTransaction());
    db_.BeginTransaction();  // a level inside it (a value's write) ends with it
    db_.Exec("insert into t (name) values ('level');");
    // This inner commit only closes its level; its work stands or falls with the savepoint's end.
    db_.CommitTransaction();
    // For "rolled back inside a transaction", 'before' stays, 'level' goes and 'after' is added
    // later, which gives 'before,after'.
    EXPECT_GE(c.rollBack ? db_.RollbackSavepoint() : db_.ReleaseSavepoint(), 0);
    EXPECT_EQ(InSqliteTransaction(), c.enclosed) << "the enclosing transaction goes on";
    if (c.enclosed) {
      db_.Exec("insert into t (name) values ('after');");
      EXPECT_GE(db_.CommitTransaction(), 0) << "what encloses a rolled back savepoint commits";
    }
    EXPECT_EQ(db_.TransactionDepth(), 0);
    EXPECT_EQ(Names(), c.kept);
    // Names closed the connection, so the next case needs it open again.
    ASSERT_EQ(db_.Open(u"\\test.db"), 1);
  }
  // None of the four ways of ending is a failure.
  EXPECT_TRUE(errors_.codes.empty());
}

// SQLite rolled the whole transaction back by itself under a savepoint level (a full store does):
// the level's end says it was undone, the outer levels go on in a transaction again, and renewing
// it tells that what they did before is gone, while what they do afterwards commits.
TEST_F(SqlDatabaseTest, ATransactionSQLiteRolledBackIsRenewedAndSaysItWasLost) {
  for (const bool rollBack : {false, true}) {
    SCOPED_TRACE(rollBack ? "the level rolls back" : "the level releases");
    ASSERT_GE(db_.Exec("delete from t;"), 0);
    db_.BeginTransaction();
    db_.Exec("insert into t (name) values ('lost');");
    db_.BeginSavepoint();
    // A raw rollback through the handle ends SQLite's transaction behind the wrapper, which still
    // counts two levels.
    ASSERT_EQ(sqlite3_exec(db_.Handle(), "rollback;", nullptr, nullptr, nullptr), SQLITE_OK);
    if (rollBack) db_.RollbackSavepoint();
    else EXPECT_LT(db_.ReleaseSavepoint(), 0) << "its work is gone";
    // Either end of the savepoint brings the depth back to the outer level alone.
    EXPECT_EQ(db_.TransactionDepth(), 1);
    EXPECT_TRUE(InSqliteTransaction()) << "the outer level's later work is held together again";
    EXPECT_TRUE(db_.RenewTransaction()) << "the outer level's earlier work was lost";
    EXPECT_FALSE(db_.RenewTransaction()) << "nothing was lost since";
    db_.Exec("insert into t (name) values ('kept');");
    EXPECT_GE(db_.CommitTransaction(), 0);
    // 'lost' went with SQLite's rollback, so the file holds 'kept' alone.
    EXPECT_EQ(Names(), "kept");
    ASSERT_EQ(db_.Open(u"\\test.db"), 1);
  }
  // Without anything lost there is nothing to renew.
  db_.BeginTransaction();
  // With nothing lost, RenewTransaction gives false and leaves the open transaction as it is.
  EXPECT_FALSE(db_.RenewTransaction());
  EXPECT_TRUE(InSqliteTransaction());
  db_.CommitTransaction();
  EXPECT_FALSE(db_.RenewTransaction()) << "no open level";
}

// Whoever keeps batches in the connection's transactions hears how each one ended: in the file,
// or dropped, whichever way that happened.
TEST_F(SqlDatabaseTest, EveryEndOfATransactionIsHeardWithWhetherItReachedTheFile) {
  std::vector<bool> heard;
  // The hook records each end in order: true when the transaction's work reached the file, false
  // when it was dropped.
  db_.SetEndHook([&](bool reachedFile) { heard.push_back(reachedFile); });
  // A failed ASSERT inside this void lambda leaves only the lambda, not the whole test.
  auto sqliteRollsBack = [&] { ASSERT_EQ(sqlite3_exec(db_.Handle(), "rollback;", nullptr, nullptr, nullptr), SQLITE_OK); };
  const struct {
    const char* way;
    std::function<void()> run;
    std::vector<bool> ends;
  } cases[] = {
      {"committed by the outermost level",
       [&] {
         db_.BeginTransaction();
         db_.BeginTransaction();
         db_.CommitTransaction();
         db_.CommitTransaction();
       },
       {true}},
      {"a savepoint takes back its own work, the rest is committed",
       [&] {
         db_.BeginTransaction();
         db_.BeginSavepoint();
         db_.RollbackSavepoint();
         db_.CommitTransaction();
       },
       {true}},
      {"rolled back by the outermost level", [&] {
         db_.BeginTransaction();
         db_.RollbackTransaction();
       },
       {false}},
      {"rolled back inside, then the outer commit fails",
       [&] {
         db_.BeginTransaction();
         db_.BeginTransaction();
         // The inner rollback is heard at once as a drop, and the outer commit that then fails is
         // heard as a second drop.
         db_.RollbackTransaction();
         db_.CommitTransaction();
       },
       {false, false}},
      {"rolled back by SQLite, found by the renewal",
       [&] {
         db_.BeginTransaction();
         sqliteRollsBack();
         // The renewal hears SQLite's rollback as a drop and opens a new transaction, which the
         // commit then ends in the file.
         db_.RenewTransaction();
         db_.CommitTransaction();
       },
       {false, true}},
      {"rolled back by SQLite, found by the commit",
       [&] {
         db_.BeginTransaction();
         sqliteRollsBack();
         // Without a renewal, the commit finds the transaction gone and is heard only once, as
         // dropped.
         db_.CommitTransaction();
       },
       {false}},
      {"the connection closed with a level open",
       [&] {
         db_.BeginTransaction();
         // Closing with a level open drops that level and is heard. The reopen leaves depth zero
         // for the check after each case.
         db_.Close();
         ASSERT_EQ(db_.Open(u"\\test.db"), 1);
       },
       {false}},
      {"a commit without its begin", [&] { db_.CommitTransaction(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    heard.clear();
    // Exec outside any level never calls the hook, so each case starts with nothing heard.
    db_.Exec("insert into t (name) values ('x');");  // outside any level: in the file at once
    ASSERT_EQ(heard, std::vector<bool>{});
    c.run();
    EXPECT_EQ(heard, c.ends);
    // Every way of ending leaves no level open, the failing ways included.
    EXPECT_EQ(db_.TransactionDepth(), 0);
  }
}

TEST_F(SqlDatabaseTest, ACommitWithoutABeginChangesNothing) {
  // A stray commit gives 0 and leaves the depth at zero, so the next begin is still the outermost
  // one and opens SQLite's transaction.
  EXPECT_EQ(db_.CommitTransaction(), 0);
  EXPECT_EQ(db_.TransactionDepth(), 0);
  EXPECT_EQ(db_.BeginTransaction(), 0);
  EXPECT_TRUE(InSqliteTransaction());
  db_.CommitTransaction();
}

TEST_F(SqlDatabaseTest, ExecGivesTheChangedRowsOrTheNegatedCode) {
  // With two statements in one Exec, the result counts only the last statement's changes, 1 here;
  // the update of both rows gives 2.
  EXPECT_EQ(db_.Exec("insert into t (name) values ('a'); insert into t (name) values ('b');"), 1);
  EXPECT_EQ(db_.Exec("update t set name = 'c';"), 2);
  // A failure comes back as the negated code, reaches the sink once with its SQL text, and stays
  // as the last error code.
  EXPECT_EQ(db_.Exec("select nonsense from nowhere;"), -SQLITE_ERROR);
  ASSERT_EQ(errors_.codes, std::vector<int>{SQLITE_ERROR});
  EXPECT_EQ(errors_.sql.back(), u"select nonsense from nowhere;");
  EXPECT_EQ(db_.LastErrorCode(), SQLITE_ERROR);
}

TEST_F(SqlDatabaseTest, ExecScalarReadsTheFirstColumnAsANumber) {
  // '12abc' is stored as text; read as a number it gives its leading digits, 12.
  db_.Exec("insert into t (id, name) values (1, '12abc'); insert into t (id, name) values (2, NULL);");
  EXPECT_EQ(db_.ExecScalar(u"select name from t where id=1;"), 12);
  EXPECT_EQ(db_.ExecScalar(u"select name from t where id=2;"), 0) << "NULL reads as 0";
  // No row and a failed query both give -1; of the two, only the failure reaches the sink.
  EXPECT_EQ(db_.ExecScalar(u"select name from t where id=3;"), -1) << "no row";
  EXPECT_EQ(db_.ExecScalar(u"select -5;"), -5);
  EXPECT_EQ(db_.ExecScalar(u"select broken syntax"), -1);
  // The empty result for id 3 is not an error, so the sink holds only the syntax failure.
  EXPECT_EQ(errors_.codes, std::vector<int>{SQLITE_ERROR});
}

TEST_F(SqlDatabaseTest, TableExistsLooksInTheSchema) {
  EXPECT_TRUE(db_.TableExists(u"t"));
  EXPECT_FALSE(db_.TableExists(u"missing"));
}

TEST_F(SqlDatabaseTest, AStatementIsReusedWithNewBindsAndSharedWithItsQuery) {
  CSqlStatement insert = db_.CompileStatement(u"insert into t (name) values (?);");
  ASSERT_TRUE(insert.IsValid());
  // One compiled statement runs three times. Each BindText replaces the previous value, and the
  // non-ASCII name checks the UTF-16 round trip.
  for (const char16_t* name : {u"a", u"b\u00e9", u"c"}) {
    EXPECT_EQ(insert.BindText(1, name), 0);
    EXPECT_EQ(insert.Execute(), 1);
  }
  // Three inserts into an empty table get the ids 1 to 3 under INTEGER PRIMARY KEY.
  EXPECT_EQ(db_.LastInsertRowId(), 3u);
  CSqlStatement select = db_.CompileStatement(u"select id, name from t where id >= ? order by id;");
  select.BindInt(1, 2);
  CSqlQuery rows = select.ExecQuery();
  std::u16string seen;
  // Ids 2 and 3 match id >= 2, so the names join in id order as 'bé' then 'c'.
  for (; !rows.Eof(); rows.NextRow()) seen += rows.GetText(1);
  EXPECT_EQ(seen, u"b\u00e9c");
  // Finalizing the query leaves the statement usable: the bind and ExecQuery below run on it
  // again.
  rows.Finalize();
  // The statement outlives the query and runs again.
  select.BindInt(1, 3);
  CSqlQuery again = select.ExecQuery();
  ASSERT_FALSE(again.Eof());
  EXPECT_EQ(again.GetInt(0, -1), 3);
  EXPECT_EQ(again.ColumnCount(), 2);
  // Column 5 lies past the two columns: text gives null, the int gives the supplied default, and
  // the type reads as NULL.
  EXPECT_EQ(again.GetText(5), nullptr) << "a column out of range";
  EXPECT_EQ(again.GetInt(5, 77), 77);
  EXPECT_EQ(again.ColumnType(5), SQLITE_NULL);
}

TEST_F(SqlDatabaseTest, AStatementOutlivesTheConnectionsClose) {
  CSqlStatement insert = db_.CompileStatement(u"insert into t (name) values ('late');");
  db_.Close();
  EXPECT_TRUE(insert.IsValid());  // finalized when it goes; no crash, no leak under ASan
}

TEST_F(SqlDatabaseTest, FailuresOfStatementsReachTheSinkWithTheirCodes) {
  // Compiling against a missing table fails with SQLITE_ERROR. The invalid statement then gives -1
  // from Execute without a report, and a bind on it reports SQLITE_MISUSE.
  CSqlStatement bad = db_.CompileStatement(u"insert into nowhere values (1);");
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.Execute(), -1);
  EXPECT_NE(bad.BindInt(1, 1), 0);
  CSqlStatement insert = db_.CompileStatement(u"insert into t (id, name) values (?, 'x');");
  // Index 3 is past the single parameter, so the bind gives SQLITE_RANGE itself, not negated.
  EXPECT_EQ(insert.BindInt(3, 1), SQLITE_RANGE);
  insert.BindInt(1, 1);
  EXPECT_EQ(insert.Execute(), 1);
  // The second run keeps id 1 bound and hits the primary key.
  EXPECT_EQ(insert.Execute(), -SQLITE_CONSTRAINT) << "the same key twice";
  EXPECT_EQ(errors_.codes, (std::vector<int>{SQLITE_ERROR, SQLITE_MISUSE, SQLITE_RANGE, SQLITE_CONSTRAINT}));
}

TEST_F(SqlDatabaseTest, ABlobIsReadAndWrittenInPlaceAndNeverGrows) {
  // zeroblob(4) fixes the value's size at four bytes; the blob handle can only overwrite within
  // that size.
  db_.Exec("create table b (id INTEGER PRIMARY KEY, value BLOB); insert into b values (7, zeroblob(4));");
  std::unique_ptr<CSqlBlob> blob = db_.OpenBlob("b", "value", 7, true);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(blob->Size(), 4);
  EXPECT_EQ(blob->RowId(), 7);
  EXPECT_EQ(blob->Write("abcd", 4, 0), 4);
  char out[8] = {};
  // Two bytes from offset 1 of 'abcd' are 'bc'. out was zeroed, so it stays terminated for the
  // string.
  EXPECT_EQ(blob->Read(out, 2, 1), 2);
  EXPECT_EQ(std::string(out), "bc");
  // Offset 2 plus 3 bytes ends at 5, past the size of 4, so nothing is written. The read below, 5
  // bytes from offset 0, fails the same way.
  EXPECT_EQ(blob->Write("xyz", 3, 2), 0) << "past the end";
  EXPECT_EQ(blob->Read(out, 5, 0), 0);
  blob->Close();
  EXPECT_EQ(blob->Size(), 0);
  // No row 8 exists, so the open fails and gives null.
  EXPECT_EQ(db_.OpenBlob("b", "value", 8, false), nullptr);
  // Three reports: the two out-of-range accesses and the failed open.
  EXPECT_EQ(errors_.codes.size(), 3u);
}

TEST_F(SqlDatabaseTest, NothingRunsWithoutAConnection) {
  db_.Close();
  // Without a connection, each entry point gives its own failure value: a negative count, an empty
  // query, -1 or an invalid statement.
  EXPECT_LT(db_.Exec("select 1;"), 0);
  EXPECT_LT(db_.ExecDML(u"select 1;"), 0);
  EXPECT_TRUE(db_.ExecQuery(u"select 1;").Eof());
  EXPECT_EQ(db_.ExecScalar(u"select 1;"), -1);
  EXPECT_FALSE(db_.CompileStatement(u"select 1;").IsValid());
  EXPECT_EQ(db_.CreateFunction(u"f", 1, SQLITE_UTF16, nullptr, nullptr), -1);
}

TEST(SqlDatabaseOpen, AFolderThatIsMissingFailsWithThePath) {
  zb::testing::TestDevice device;
  RecordingErrors errors;
  CSqlDatabase db(&errors);
  // Open gives 0, reports SQLITE_CANTOPEN, and passes the path where the SQL text would go.
  EXPECT_EQ(db.Open(u"\\no such folder\\x.db"), 0);
  EXPECT_FALSE(db.IsOpen());
  ASSERT_EQ(errors.codes, std::vector<int>{SQLITE_CANTOPEN});
  EXPECT_EQ(errors.sql.back(), u"\\no such folder\\x.db");
}

TEST(SqlDatabaseOpen, ADevicePathIsFoundWhateverItsCase) {
  zb::testing::TestDevice device;
  libtest::fs::create_directories(device.Host("Music"));
  libtest::Shell(device.Host("Music/Lib.db"), "create table t(x); insert into t values (42);");
  CSqlDatabase db(nullptr);
  // The host file was made as Music/Lib.db, and a device path in other case still opens it. Here
  // the database has no sink at all.
  ASSERT_EQ(db.Open(u"\\MUSIC\\lib.DB"), 1);
  EXPECT_EQ(db.ExecScalar(u"select x from t;"), 42);
}

TEST(SqlQuoting, ApostrophesAreDoubled) {
  // Each apostrophe is doubled, as a single-quoted SQL literal needs; null gives an empty string.
  EXPECT_EQ(EscapeQuotes(u"it's 'quoted'"), u"it''s ''quoted''");
  EXPECT_EQ(EscapeQuotes(nullptr), u"");
}

}  // namespace
