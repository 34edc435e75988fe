#pragma once
// TStringList with the runtime's behaviour: lines with an object each,
// Name=Value lookups that ignore case, Text joined with CR LF.
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

// Base of objects that a list line can carry.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An index out of range, or an operation the list does not allow.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);
  ~TStringList();

  int Count() const { return static_cast<int>(items_.size()); }
  // Grows with every change of the lines or their objects.
  uint64_t ChangeCount() const { return changes_; }
  const std::string& operator[](int index) const;
  const std::string& Strings(int index) const { return (*this)[index]; }
  void SetString(int index, const std::string& s);
  TObject* Objects(int index) const;
  void SetObject(int index, TObject* object);

  int Add(std::string s);
  int AddObject(std::string s, TObject* object);
  void AddStrings(const TStringList& other);
  void Insert(int index, const std::string& s);
  void InsertObject(int index, const std::string& s, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void Assign(const TStringList& other);

  int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const TObject* object) const;

  // Name=Value lines: Names is the text before the first '=' ('' without one).
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  // An empty value deletes the line; a missing name appends one.
  void SetValue(const std::string& name, const std::string& value);

  // Every line followed by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);
  // Lines separated by commas, quoted with '"' when they hold blanks, commas or quotes.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);

  void LoadFromFile(const std::string& fileName);  // raises EOSError
  void SaveToFile(const std::string& fileName) const;  // raises EOSError

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
  // Binary search of a sorted list; index is where s is or would go.
  bool Find(const std::string& s, int& index) const;

  bool CaseSensitive = false;
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;
  // Frees the lines' objects when they are deleted and when the list is freed;
  // such a list takes only the lines when another list is assigned to it.
  bool OwnsObjects = false;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Called after every change while no update is open.
  std::function<void(TStringList&)> OnChange;

 private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  int Compare(const std::string& a, const std::string& b) const;
  void CheckIndex(int index) const;
  void Changed();
  void FreeObject(TObject* object);
  std::string QuotedLines(char delimiter, char quote) const;
  void SetQuotedLines(const std::string& text, char delimiter, char quote, bool strict);

  std::vector<Item> items_;
  bool sorted_ = false;
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
  uint64_t changes_ = 0;
};

using TStrings = TStringList;
