#pragma once
// A database session reached through SQL text, on SQLite 3.
//
// A TDatabase is one database file, Directory + DatabaseName + ".db". While
// connected it can be found by its DatabaseName or one of its Aliases
// (without regard to case); a TQuery names the database it runs on the same
// way. Statements take their outside values only as named parameters
// (":name"), bound, never spliced into the text. Text is stored and read
// back as the bytes it is (GBK). Every failure raises EDatabaseError with
// SQLite's message, or says that SQLite cannot be loaded.
//
// A database and its queries belong to one thread at a time.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/Exceptions.h"

struct sqlite3;

namespace db {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// A parameter's or a field's value: null, integer, float or text.
using TValue = std::variant<std::monostate, int64_t, double, std::string>;

class TDatabase {
 public:
  TDatabase() = default;
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // The folder of the database file (a system path, GBK). Changing it or
  // the name raises while connected.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& directory);
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  // Directory (with a trailing '/') + DatabaseName + ".db".
  std::string FileName() const;
  // Further names that find the database, so that statements written for
  // several databases reach one file. Changing them raises while connected.
  const std::vector<std::string>& Aliases() const { return aliases_; }
  void SetAliases(const std::vector<std::string>& names);
  // Statements that Connect runs in one transaction, such as "create table
  // if not exists ...": a schema that every connection finds in place.
  // Changing it raises while connected.
  const std::string& Schema() const { return schema_; }
  void SetSchema(const std::string& sql);

  bool Connected() const { return handle_ != nullptr; }
  // Opens the file, creating an empty database when there is none (the
  // folder must exist), and runs the schema. Raises, unconnected, when it
  // cannot, when the schema fails (none of it stays), or when another
  // connected database answers to one of its names. Connecting a connected
  // database does nothing.
  void Connect();
  void Disconnect();

  // The connected database of that name or alias, or nullptr.
  static TDatabase* Find(const std::string& name);

  // SQLite's connection, for TQuery.
  sqlite3* Handle() const { return handle_; }

 private:
  bool AnswersTo(const std::string& name) const;

  std::string directory_;
  std::string databaseName_;
  std::vector<std::string> aliases_;
  std::string schema_;
  sqlite3* handle_ = nullptr;
};

// A bound value of a statement.
class TParam {
 public:
  void SetAsString(const std::string& value) { Value = value; }
  void SetAsInteger(int64_t value) { Value = value; }
  void SetAsFloat(double value) { Value = value; }
  void Clear() { Value = std::monostate{}; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(Value); }

  TValue Value;
};

// A column of the current record.
class TField {
 public:
  TField(std::string name, const TValue* value) : FieldName(std::move(name)), value_(value) {}

  bool IsNull() const;
  // Null reads as "", 0 or 0.0. Text read as a number must be one, else
  // EConvertError; a float read as an integer is rounded.
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;

  std::string FieldName;

 private:
  const TValue* value_;  // nullptr for no current record
};

class TQuery {
 public:
  TQuery() = default;
  TQuery(const TQuery&) = delete;
  TQuery& operator=(const TQuery&) = delete;

  // The name of the connected TDatabase this query runs on.
  std::string DatabaseName;
  // The statement text; ExecSQL runs each statement of it in turn.
  std::string SQL;

  // The value of parameter ":name" (name given without the colon), created
  // on first use; values stay until ClearParams. A parameter that the text
  // names but that has no value here makes the statement fail.
  TParam& ParamByName(const std::string& name);
  void ClearParams() { params_.clear(); }

  // Runs the statement and keeps the rows it returns (all of them are read
  // at once), positioned on the first. Raises on failure.
  void Open();
  // Runs every statement of the text; the number of rows inserted, changed
  // or deleted. Raises on failure (statements before the failing one stay
  // done unless the text wraps them in a transaction).
  int64_t ExecSQL();
  // Drops the rows of the last Open.
  void Close();

  bool Active() const { return active_; }
  bool Eof() const { return !active_ || row_ >= rows_.size(); }
  void First() { row_ = 0; }
  void Next() {
    if (!Eof()) ++row_;
  }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
  // The named column of the current record (without regard to case); at
  // Eof its value is null. Raises when the result has no such column.
  TField FieldByName(const std::string& name) const;
  TField Fields(int index) const;

 private:
  // Runs the statements on the named database; with keepRows the rows of
  // the last one that returns columns are kept.
  int64_t Run(bool keepRows);

  std::map<std::string, TParam> params_;  // by lower-case name
  std::vector<std::string> fieldNames_;
  std::vector<std::vector<TValue>> rows_;
  size_t row_ = 0;
  bool active_ = false;
};

}  // namespace db
