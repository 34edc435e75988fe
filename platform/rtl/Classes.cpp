/*
 * Keeps a list of text lines, each with an optional object, and converts it to and from plain
 * text, name=value pairs and delimited text. The parsers feed their lines through Add, so a sorted
 * list puts them in order and applies Duplicates while loading. Sorting and searching share
 * Compare, and the binary search in Find depends on the lines being in that order. Changes are
 * reported through OnChange; between BeginUpdate and the outermost EndUpdate they are gathered
 * into one call.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

TStringList::TStringList(const TStringList& other) { Assign(other); }

TStringList& TStringList::operator=(const TStringList& other) {
  // Assign clears this list before it copies, so assigning a list to itself would lose the lines.
  if (this != &other) Assign(other);
  return *this;
}

TStringList::~TStringList() {
  for (Item& item : items_) FreeObject(item.object);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

// Refused on a sorted list, because a new text in the old place could break the order Find relies
// on.
void TStringList::SetString(int index, const std::string& s) {
  CheckIndex(index);
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::SetObject(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

int TStringList::Add(std::string s) { return AddObject(std::move(s), nullptr); }

// An unsorted list appends and does not look at Duplicates. A sorted one inserts where Find says:
// "b" added to "a", "c" gets index 1. With dupIgnore the index of the line already there comes
// back and the object is not stored.
int TStringList::AddObject(std::string s, TObject* object) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      if (Duplicates == TDuplicates::dupIgnore) return index;
      if (Duplicates == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
    }
  }
  items_.insert(items_.begin() + index, Item{std::move(s), object});
  Changed();
  return index;
}

void TStringList::AddStrings(const TStringList& other) {
  BeginUpdate();
  for (const Item& item : other.items_) AddObject(item.text, item.object);
  EndUpdate();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

// An index equal to Count() is allowed and appends.
void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

// The line leaves the list before its object is freed, so that a destructor that looks at the list
// does not meet a dying object.
void TStringList::Delete(int index) {
  CheckIndex(index);
  TObject* object = items_[static_cast<size_t>(index)].object;
  items_.erase(items_.begin() + index);
  FreeObject(object);
  Changed();
}

// The lines are moved out first for the same reason as in Delete. An empty list reports no change.
void TStringList::Clear() {
  if (items_.empty()) return;
  std::vector<Item> old;
  old.swap(items_);
  for (Item& item : old) FreeObject(item.object);
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  Changed();
}

// The target is the index in the finished list, as the line is taken out first: Move(0, 2) on a,
// b, c, d gives b, c, a, d.
void TStringList::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  Item item = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
  Changed();
}

// Copies the lines and the settings that govern their order and format, but OwnsObjects and
// OnChange stay those of this list. The lines are copied as they stand, without Add, since the
// order and the settings behind it come along together.
void TStringList::Assign(const TStringList& other) {
  BeginUpdate();
  Clear();
  CaseSensitive = other.CaseSensitive;
  Duplicates = other.Duplicates;
  Delimiter = other.Delimiter;
  QuoteChar = other.QuoteChar;
  StrictDelimiter = other.StrictDelimiter;
  sorted_ = other.sorted_;
  items_ = other.items_;
  // Objects have one owner: a list that frees its objects takes only the lines.
  if (OwnsObjects)
    for (Item& item : items_) item.object = nullptr;
  // The lines were filled in without Changed(), so the change is noted by hand and EndUpdate can
  // report it.
  ++changes_;
  changedInUpdate_ = true;
  EndUpdate();
}

int TStringList::Compare(const std::string& a, const std::string& b) const {
  return CaseSensitive ? a.compare(b) : CompareText(a, b);
}

// A sorted list is searched by halves, an unsorted one from the start, giving the first match.
int TStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  // Texts of other lengths never compare equal, with or without case.
  for (int i = 0; i < Count(); ++i) {
    const std::string& text = items_[static_cast<size_t>(i)].text;
    if (text.size() == s.size() && Compare(text, s) == 0) return i;
  }
  return -1;
}

// Looks at the lines one by one, even in a sorted list, and skips those without '='. The first '='
// ends the name: "a=b=c" has the name "a" and the value "b=c".
int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& text = items_[static_cast<size_t>(i)].text;
    size_t eq = text.find('=');
    if (eq != std::string::npos && Compare(text.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].object == object) return i;
  return -1;
}

std::string TStringList::Names(int index) const {
  const std::string& text = (*this)[index];
  size_t eq = text.find('=');
  return eq == std::string::npos ? "" : text.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& text = (*this)[index];
  size_t eq = text.find('=');
  return eq == std::string::npos ? "" : text.substr(eq + 1);
}

// An unknown name and a name with an empty value both give ''.
std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? "" : ValueFromIndex(i);
}

// An empty value removes the line. Otherwise the first line of that name is rewritten, with the
// name spelt as given here: without case, setting "Key" to "1" turns "key=0" into "Key=1".
void TStringList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    items_[static_cast<size_t>(i)].text = name + "=" + value;
    Changed();
  }
}

// The last line gets its CR LF too, so a single empty line differs from an empty list and SetText
// restores both.
std::string TStringList::Text() const {
  std::string r;
  for (const Item& item : items_) {
    r += item.text;
    r += "\r\n";
  }
  return r;
}

// Splits at CR LF, a lone CR or a lone LF. An end of line at the very end adds no empty line:
// "a\n\nb\r\n" gives "a", "" and "b".
void TStringList::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  EndUpdate();
}

std::string TStringList::QuotedLines(char delimiter, char quote) const {
  // Without the quotes a single empty line would look like an empty list.
  if (Count() == 1 && items_[0].text.empty()) return std::string(2, quote);
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<size_t>(i)].text;
    bool needQuote = s.find(quote) != std::string::npos || s.find(delimiter) != std::string::npos;
    // Blanks separate lines when the text is read without StrictDelimiter, so a line containing
    // one needs quotes. Bytes above 0x7F do not count as blanks, whether char is signed or not.
    if (!StrictDelimiter)
      needQuote = needQuote || std::any_of(s.begin(), s.end(), [](char c) { return c > 0 && c <= ' '; });
    if (i > 0) r += delimiter;
    if (needQuote) {
      r += quote;
      // A quote inside is doubled: x"y is written as "x""y".
      for (char c : s) {
        r += c;
        if (c == quote) r += c;
      }
      r += quote;
    } else {
      r += s;
    }
  }
  return r;
}

// Unless strict, blanks and control characters end an unquoted line just as the delimiter does:
// with a comma, a b,c gives three lines, but strict gives "a b" and "c". A quote counts as one
// only at the start of a line, and one left open runs to the end of the text.
void TStringList::SetQuotedLines(const std::string& text, char delimiter, char quote, bool strict) {
  BeginUpdate();
  Clear();
  auto isBlank = [&](char c) { return !strict && c > 0 && c <= ' '; };
  size_t i = 0, n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (i < n) {
    std::string item;
    if (text[i] == quote) {
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            item += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != delimiter && !isBlank(text[i])) {
        if (IsLeadByte(text[i]) && i + 1 < n) item += text[i++];  // the trail byte is no delimiter
        item += text[i++];
      }
    }
    Add(item);
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && text[i] == delimiter) {
      if (++i == n) Add("");  // a delimiter at the very end gives an empty last line
      while (i < n && isBlank(text[i])) ++i;
    }
  }
  EndUpdate();
}

std::string TStringList::CommaText() const { return QuotedLines(',', '"'); }
void TStringList::SetCommaText(const std::string& text) { SetQuotedLines(text, ',', '"', false); }
std::string TStringList::DelimitedText() const { return QuotedLines(Delimiter, QuoteChar); }
void TStringList::SetDelimitedText(const std::string& text) {
  SetQuotedLines(text, Delimiter, QuoteChar, StrictDelimiter);
}

// The file is read before SetText clears the list, so the lines survive if reading throws.
void TStringList::LoadFromFile(const std::string& fileName) { SetText(ReadFileBytes(fileName)); }

void TStringList::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, Text()); }

// Sorting does not remove duplicates already present. Switching it off leaves the lines where they
// are and reports no change.
void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    // Set before Sort, so that an OnChange handler already sees a sorted list.
    sorted_ = true;
    Sort();
  }
  sorted_ = sorted;
}

// Stable, so lines that compare equal, such as "b" and "B" without case, keep their order.
void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort a permutation, so that the comparison sees the list as it stands.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  // Whole items are copied, so each object stays with its line.
  for (int i : order) sorted.push_back(items_[static_cast<size_t>(i)]);
  items_.swap(sorted);
  Changed();
}

// Finds the leftmost place where s could stand, which is where AddObject inserts it when it is
// missing. The lines must already be in Compare order.
bool TStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Ends the search at this match, as hi is now below lo. With dupAccept it goes on to the
        // left instead: in a, b, b, b, c the search for b hits index 2, then 1, and returns 1.
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// A call without an open update does nothing. The flag is cleared before the handler runs, so that
// changes the handler makes in an update of its own are noted afresh.
void TStringList::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
    changedInUpdate_ = false;
    if (OnChange) OnChange(*this);
  }
}

// Counts the change at once, even inside an update, where only the OnChange call is put off.
void TStringList::Changed() {
  ++changes_;
  if (updateCount_ > 0) {
    changedInUpdate_ = true;
  } else if (OnChange) {
    OnChange(*this);
  }
}

void TStringList::FreeObject(TObject* object) {
  if (OwnsObjects) delete object;
}
