/*
 * Runs SQL text on SQLite, whose library is loaded at run time. Connect opens the file, applies
 * the schema and enters the object in a registry shared by the process; TQuery::Run looks its
 * database up there by name at each run, so the database must be connected first. Open copies the
 * whole result into the query, and TField reads from that copy, so no SQLite statement stays open
 * between calls. A mutex guards the registry, but not the connections or queries.
 */
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "platform/rtl/Files.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SharedLibrary.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

constexpr const char* kSqliteLibrary = "libsqlite3.so.0";

// decltype takes each signature from sqlite3.h without using the function itself, so the pointers
// match the header and the program needs no link to the library.
struct SqliteApi {
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close_v2) close_v2;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_busy_timeout) busy_timeout;
  decltype(&sqlite3_errmsg) errmsg;
  decltype(&sqlite3_errstr) errstr;
  decltype(&sqlite3_total_changes64) total_changes64;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_bind_parameter_count) bind_parameter_count;
  decltype(&sqlite3_bind_parameter_name) bind_parameter_name;
  decltype(&sqlite3_bind_text64) bind_text64;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_double) bind_double;
  decltype(&sqlite3_bind_null) bind_null;
  decltype(&sqlite3_column_count) column_count;
  decltype(&sqlite3_column_name) column_name;
  decltype(&sqlite3_column_type) column_type;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_double) column_double;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_blob) column_blob;
  decltype(&sqlite3_column_bytes) column_bytes;
};

// SQLite's functions, bound on first use; nullptr when the library cannot be
// loaded. Past Connect they are there: a connection needs them.
const SqliteApi* Sqlite() {
  // The static initialiser runs once, even with several threads calling, and its outcome is kept:
  // after a failed load, later calls return nullptr without trying again.
  static const SqliteApi* const api = []() -> const SqliteApi* {
    // Static so that the library object lives on after the lambda returns, as the bound pointers
    // lead into it.
    static const TSharedLibrary lib(kSqliteLibrary);
    static SqliteApi a;
// BIND(step) fills a.step from the symbol "sqlite3_step". The && chain stops at the first one that
// fails, and the whole table is then refused.
#define BIND(name) lib.Bind(a.name, "sqlite3_" #name)
    const bool bound = BIND(open_v2) && BIND(close_v2) && BIND(exec) && BIND(busy_timeout) && BIND(errmsg) &&
                       BIND(errstr) && BIND(total_changes64) && BIND(prepare_v2) && BIND(finalize) && BIND(step) &&
                       BIND(bind_parameter_count) && BIND(bind_parameter_name) && BIND(bind_text64) &&
                       BIND(bind_int64) && BIND(bind_double) && BIND(bind_null) && BIND(column_count) &&
                       BIND(column_name) && BIND(column_type) && BIND(column_int64) && BIND(column_double) &&
                       BIND(column_text) && BIND(column_blob) && BIND(column_bytes);
#undef BIND
    return bound ? &a : nullptr;
  }();
  return api;
}

// The connected databases, found by name.
std::mutex registryLock;
// Holds plain pointers, not ownership, and is used only under registryLock. Connect adds an entry
// and Disconnect, which the destructor also calls, removes it, so none outlives its object.
std::vector<TDatabase*> registry;

// Waits this long for another process's write lock before failing.
constexpr int BusyTimeoutMs = 5000;

[[noreturn]] void Fail(sqlite3* handle) { throw EDatabaseError(Sqlite()->errmsg(handle)); }

// Finalizes a statement however its run ends.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { Sqlite()->finalize(stmt); }
};

// SQLite returns a null pointer for a blob of length zero, which becomes an empty string here. The
// explicit length keeps zero bytes inside the data.
std::string BlobOrText(const void* data, int bytes) {
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(bytes)) : std::string();
}

TValue ColumnValue(const SqliteApi& sqlite, sqlite3_stmt* stmt, int column) {
  switch (sqlite.column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite.column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite.column_double(stmt, column);
    case SQLITE_TEXT: {
      // The text is fetched in a statement of its own because fetching may convert the value, and
      // the byte count must be that of the converted text; as two arguments of one call their
      // order would be unspecified.
      const unsigned char* text = sqlite.column_text(stmt, column);
      return BlobOrText(text, sqlite.column_bytes(stmt, column));
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite.column_blob(stmt, column);
      return BlobOrText(blob, sqlite.column_bytes(stmt, column));
    }
    // SQLITE_NULL is the type left over, and becomes the variant's null.
    default:
      return std::monostate{};
  }
}

}  // namespace

// --- TDatabase ---

TDatabase::~TDatabase() { Disconnect(); }

void TDatabase::SetDirectory(const std::string& directory) {
  if (Connected()) throw EDatabaseError("Cannot change the directory of a connected database");
  directory_ = directory;
}

void TDatabase::SetDatabaseName(const std::string& name) {
  if (Connected()) throw EDatabaseError("Cannot change the name of a connected database");
  databaseName_ = name;
}

void TDatabase::SetAliases(const std::vector<std::string>& names) {
  if (Connected()) throw EDatabaseError("Cannot change the aliases of a connected database");
  aliases_ = names;
}

void TDatabase::SetSchema(const std::string& sql) {
  if (Connected()) throw EDatabaseError("Cannot change the schema of a connected database");
  schema_ = sql;
}

bool TDatabase::AnswersTo(const std::string& name) const {
  return SameText(databaseName_, name) ||
         std::any_of(aliases_.begin(), aliases_.end(), [&](const std::string& alias) { return SameText(alias, name); });
}

std::string TDatabase::FileName() const {
  // Without a directory the name stays relative, so the file is sought in the process's current
  // folder.
  const std::string folder = directory_.empty() ? std::string() : IncludeTrailingPathDelimiter(directory_);
  return folder + databaseName_ + ".db";
}

void TDatabase::Connect() {
  if (Connected()) return;
  if (databaseName_.empty()) throw EDatabaseError("No database name");
  // Held to the end of Connect, so that two databases sharing a name cannot both pass the check
  // before either is registered.
  std::lock_guard lock(registryLock);
  // Every name of this database is tried against every name of the others, so an alias here
  // clashes with a database name there as well.
  std::vector<std::string> names = aliases_;
  names.push_back(databaseName_);
  for (const TDatabase* other : registry)
    for (const std::string& name : names)
      if (other->AnswersTo(name)) throw EDatabaseError("Database '" + name + "' is already connected");

  const std::string file = FileName();
  const SqliteApi* sqlite = Sqlite();
  if (!sqlite) throw EDatabaseError(std::string(kSqliteLibrary) + " cannot be loaded: " + file);
  sqlite3* handle = nullptr;
  int rc = sqlite->open_v2(NativePath(file).c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite opens lazily: reading the schema finds a file that is no database.
  if (rc == SQLITE_OK) rc = sqlite->exec(handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  // Set before the schema runs, so that its writes already wait for another process's lock.
  if (rc == SQLITE_OK) sqlite->busy_timeout(handle, BusyTimeoutMs);
  if (rc == SQLITE_OK && !schema_.empty()) {
    // The line break ends a trailing "--" comment in the schema and the semicolon ends a last
    // statement without one; otherwise "commit" could be swallowed.
    rc = sqlite->exec(handle, ("begin;\n" + schema_ + "\n;commit;").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      // Copied before closing, because the message's memory belongs to the connection.
      const std::string message = sqlite->errmsg(handle);
      sqlite->close_v2(handle);  // which rolls the schema's transaction back
      throw EDatabaseError(message + ": the schema of " + file);
    }
  }
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must be closed; it is null
    // only when it could not be allocated. Then errstr words the bare code, and close_v2 ignores
    // the null.
    const std::string message = handle ? sqlite->errmsg(handle) : sqlite->errstr(rc);
    sqlite->close_v2(handle);
    throw EDatabaseError(message + ": " + file);
  }
  handle_ = handle;
  registry.push_back(this);
}

void TDatabase::Disconnect() {
  if (!handle_) return;
  {
    // Leaving the registry comes before closing, so that Find cannot return a database whose
    // handle is already closed.
    std::lock_guard lock(registryLock);
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  }
  // Queries finalize their statements within each call: nothing is pending.
  Sqlite()->close_v2(handle_);
  // Connected() tests this: the setters work again, and a second Disconnect returns at once.
  handle_ = nullptr;
}

TDatabase* TDatabase::Find(const std::string& name) {
  std::lock_guard lock(registryLock);
  for (TDatabase* database : registry)
    if (database->AnswersTo(name)) return database;
  return nullptr;
}

// --- TField ---

bool TField::IsNull() const { return !value_ || std::holds_alternative<std::monostate>(*value_); }

// Past the null test the variant can only be integer, float or text, so the final std::get cannot
// throw.
std::string TField::AsString() const {
  if (IsNull()) return "";
  if (auto* i = std::get_if<int64_t>(value_)) return IntToStr(*i);
  if (auto* d = std::get_if<double>(value_)) return FloatToStr(*d);
  return std::get<std::string>(*value_);
}

int64_t TField::AsInteger() const {
  if (IsNull()) return 0;
  if (auto* i = std::get_if<int64_t>(value_)) return *i;
  if (auto* d = std::get_if<double>(value_)) return Round(*d);
  const std::string& text = std::get<std::string>(*value_);
  int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

double TField::AsFloat() const {
  if (IsNull()) return 0;
  if (auto* i = std::get_if<int64_t>(value_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(value_)) return *d;
  const std::string& text = std::get<std::string>(*value_);
  double value = 0;
  if (!TryStrToFloat(text, value)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return value;
}

// --- TQuery ---

TParam& TQuery::ParamByName(const std::string& name) { return params_[LowerCase(name)]; }

void TQuery::Open() {
  if (active_) return;  // as the runtime does: an open query stays as it is
  // Run stores its result only after every statement has succeeded, so a failed Open leaves the
  // query inactive and without rows. New SQL or parameter values take effect only after a Close.
  Run(true);
  active_ = true;
}

int64_t TQuery::ExecSQL() {
  // Rows of an earlier Open are gone even if the statements then fail.
  Close();
  return Run(false);
}

void TQuery::Close() {
  fieldNames_.clear();
  rows_.clear();
  row_ = 0;
  active_ = false;
}

// Prepares, binds and finishes one statement before preparing the next, so a later one can use a
// table that an earlier one creates. Parameters are shared: each statement takes those it names
// from params_.
int64_t TQuery::Run(bool keepRows) {
  TDatabase* database = TDatabase::Find(DatabaseName);
  if (!database) throw EDatabaseError("Database '" + DatabaseName + "' is not connected");
  sqlite3* handle = database->Handle();
  const SqliteApi& sqlite = *Sqlite();

  std::vector<std::string> names;
  std::vector<std::vector<TValue>> rows;
  // The counter runs from the opening of the connection, so the difference covers the entire text:
  // 10 before and 13 after gives 3.
  const sqlite3_int64 changesBefore = sqlite.total_changes64(handle);
  const char* next = SQL.data();
  const char* const end = SQL.data() + SQL.size();
  while (next < end) {
    Statement s;
    const char* tail = nullptr;
    if (sqlite.prepare_v2(handle, next, static_cast<int>(end - next), &s.stmt, &tail) != SQLITE_OK) Fail(handle);
    // tail points just past the statement compiled, which is how the loop walks through the text.
    next = tail;
    if (!s.stmt) continue;  // only blanks or a comment were left

    // SQLite numbers parameters from 1.
    for (int i = 1; i <= sqlite.bind_parameter_count(s.stmt); ++i) {
      const char* name = sqlite.bind_parameter_name(s.stmt, i);
      // A bare "?" has no name, so no value could be looked up for it.
      if (!name) throw EDatabaseError("Parameters must be named (:name)");
      // Skips the prefix character and lowers the case: ":GroupID" finds the key "groupid" that
      // ParamByName made. An entry created there but never set holds null and is bound as such;
      // only a name never asked for raises.
      auto param = params_.find(LowerCase(name + 1));
      if (param == params_.end()) throw EDatabaseError(std::string("No value for parameter '") + name + "'");
      const TValue& value = param->second.Value;
      int rc = SQLITE_OK;
      if (auto* text = std::get_if<std::string>(&value))
        rc = sqlite.bind_text64(s.stmt, i, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      else if (auto* integer = std::get_if<int64_t>(&value)) rc = sqlite.bind_int64(s.stmt, i, *integer);
      else if (auto* real = std::get_if<double>(&value)) rc = sqlite.bind_double(s.stmt, i, *real);
      else rc = sqlite.bind_null(s.stmt, i);
      if (rc != SQLITE_OK) Fail(handle);
    }

    const int columns = keepRows ? sqlite.column_count(s.stmt) : 0;
    std::vector<std::vector<TValue>> statementRows;
    int rc;
    while ((rc = sqlite.step(s.stmt)) == SQLITE_ROW) {
      // ExecSQL keeps no rows but still steps to the end, so that the statement does all its work.
      if (columns == 0) continue;
      std::vector<TValue>& row = statementRows.emplace_back();
      row.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(sqlite, s.stmt, c));
    }
    if (rc != SQLITE_DONE) Fail(handle);
    // A statement without columns leaves the earlier result alone: "select ...; delete ..." keeps
    // the rows of the select. A select that finds nothing still replaces it, with names and no
    // rows.
    if (columns > 0) {
      names.clear();
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite.column_name(s.stmt, c);
        names.emplace_back(name ? name : "");
      }
      rows = std::move(statementRows);
    }
  }
  if (keepRows) {
    fieldNames_ = std::move(names);
    rows_ = std::move(rows);
    row_ = 0;
  }
  return sqlite.total_changes64(handle) - changesBefore;
}

// The first match wins when a join returns two columns of the same name; Fields reaches the other
// by index.
TField TQuery::FieldByName(const std::string& name) const {
  for (size_t c = 0; c < fieldNames_.size(); ++c)
    if (SameText(fieldNames_[c], name)) return Fields(static_cast<int>(c));
  throw EDatabaseError("Field '" + name + "' not found");
}

TField TQuery::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EDatabaseError("Field index out of range: " + IntToStr(index));
  const auto column = static_cast<size_t>(index);
  // The field points into rows_, so it must not be read after the query is closed or destroyed. A
  // closed query has no columns and fails the range check above.
  return TField(fieldNames_[column], Eof() ? nullptr : &rows_[row_][column]);
}

}  // namespace db
