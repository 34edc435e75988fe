// TStringList: lines, objects, Name=Value, sorting, delimited text and files.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Text.h"
#include "tests/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Reads through the index operator, so the comparison sees the lines in list order.
Lines LinesOf(const TStringList& list) {
  Lines lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// Adds to what is already there; in a sorted list the lines land at their sorted places.
void Fill(TStringList& list, const Lines& lines) {
  for (const std::string& s : lines) list.Add(s);
}

// The brackets make empty lines and outer blanks visible in a failure message: "a" and "" show as
// [a][]. The text is converted because the lines are GBK.
std::string Show(const Lines& lines) {
  std::string r;
  for (const std::string& s : lines) r += "[" + GbkToUtf8(s) + "]";
  return r;
}

// Sets a flag when it is freed.
class Probe : public TObject {
 public:
  // Keeps a reference, so the flag has to outlive the probe.
  explicit Probe(bool& freed) : freed_(freed) {}
  ~Probe() override { freed_ = true; }

 private:
  bool& freed_;
};

// A list that counts its change notifications.
class ClassesStringList : public testing::Test {
 protected:
  void SetUp() override {
    // Records the count as the handler sees it, which shows whether the list is notified before or
    // after a change.
    list.OnChange = [this](TStringList& l) {
      ++changes;
      countsSeen.push_back(l.Count());
    };
  }
  TStringList list;
  int changes = 0;
  std::vector<int> countsSeen;
};

TEST_F(ClassesStringList, AddInsertDeleteAndClearKeepTheOrder) {
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("d"), 1);
  // From b, d the inserts give a, b, d, then a, b, c, d. Inserting at Count is allowed and
  // appends.
  list.Insert(0, "a");
  list.Insert(2, "c");
  list.Insert(list.Count(), "e");
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(list.Strings(3), "d");

  list.Delete(1);
  list.Delete(list.Count() - 1);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "c", "d"}));
  list.SetString(0, "中文");
  EXPECT_EQ(list[0], "中文");
  // Two adds, three inserts, two deletes and one SetString, with one notification apiece.
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(countsSeen.back(), 3);  // the handler sees the list after the change

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(changes, 9);
  list.Clear();  // nothing to clear, nothing changed
  EXPECT_EQ(changes, 9);
}

TEST_F(ClassesStringList, ExchangeAndMove) {
  Fill(list, {"a", "b", "c", "d"});
  list.Exchange(0, 3);
  EXPECT_EQ(LinesOf(list), (Lines{"d", "b", "c", "a"}));
  // The target index counts after the line has been taken out: d, b, c, a becomes b, c, d, a, with
  // d at index 2.
  list.Move(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{"b", "c", "d", "a"}));
  list.Move(3, 0);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "d"}));
}

TEST_F(ClassesStringList, IndexOutOfBoundsRaisesEListError) {
  Fill(list, {"a", "b", "c"});
  // Filling has already raised notifications; from here on a refused call must raise none.
  changes = 0;
  bool freed = false;
  // SetObject fails before the list takes the probe, so the test frees it itself.
  Probe* probe = new Probe(freed);
  // Reading and replacing allow 0 to Count - 1, while Insert also allows Count, which is why its
  // failing index is 4 and not 3. The lines must be unchanged after each refusal.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"[-1]", [&] { (void)list[-1]; }},
      {"[Count]", [&] { (void)list[3]; }},
      {"Strings", [&] { (void)list.Strings(7); }},
      {"SetString", [&] { list.SetString(3, "x"); }},
      {"Objects", [&] { (void)list.Objects(-1); }},
      {"SetObject", [&] { list.SetObject(3, probe); }},
      {"Delete", [&] { list.Delete(3); }},
      {"Delete -1", [&] { list.Delete(-1); }},
      {"Insert past the end", [&] { list.Insert(4, "x"); }},
      {"Insert -1", [&] { list.Insert(-1, "x"); }},
      {"Exchange", [&] { list.Exchange(0, 3); }},
      {"Move", [&] { list.Move(0, 3); }},
      {"Names", [&] { (void)list.Names(3); }},
      {"ValueFromIndex", [&] { (void)list.ValueFromIndex(-1); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(call(), EListError);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c"}));
  }
  EXPECT_EQ(changes, 0);
  delete probe;
  try {
    list.Delete(5);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    // The message names the offending index in brackets.
    EXPECT_NE(e.Message.find("(5)"), std::string::npos) << e.Message;
  }
}

TEST_F(ClassesStringList, TextEndsEveryLineWithCrLf) {
  EXPECT_EQ(list.Text(), "");
  list.Add("");
  // One empty line is a lone CR LF, which keeps it apart from an empty list, whose text is empty.
  EXPECT_EQ(list.Text(), "\r\n");
  list.Clear();
  Fill(list, {"a", "中文", ""});
  EXPECT_EQ(list.Text(), "a\r\n中文\r\n\r\n");
}

TEST_F(ClassesStringList, SetTextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  // A break ends a line and does not open another, so "a\r\n" is one line and "\n\n" two empty
  // ones. CR LF counts as one break, but LF CR as two.
  const std::vector<Case> cases = {
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"empty line", "a\r\n\r\nb", {"a", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"only a break", "\r\n", {""}},
      {"two breaks", "\n\n", {"", ""}},
      {"no break", "a", {"a"}},
      {"trailing break", "a\r\n", {"a"}},
      {"nothing", "", {}},
      {"blanks kept", "  a  \r\n\tb", {"  a  ", "\tb"}},
      {"GBK", "中文\r\n誠實\n體", {"中文", "誠實", "體"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old line must disappear, and replacing it still counts as a single change.
    list.Add("old line");
    changes = 0;
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << Show(LinesOf(list));
    EXPECT_EQ(changes, 1);
    // Text gives CR LF line ends, and reading it back gives the same lines.
    TStringList again;
    again.SetText(list.Text());
    EXPECT_EQ(LinesOf(again), c.lines);
  }
}

TEST_F(ClassesStringList, NamesAndValuesIgnoreCase) {
  Fill(list, {"Width=100", "height=20", "Title=a=b", "NoValue", "中文=值", "Empty="});
  EXPECT_EQ(list.Names(0), "Width");
  EXPECT_EQ(list.ValueFromIndex(0), "100");
  EXPECT_EQ(list.Names(2), "Title");
  EXPECT_EQ(list.ValueFromIndex(2), "a=b");  // split at the first '='
  EXPECT_EQ(list.Names(3), "");
  EXPECT_EQ(list.ValueFromIndex(3), "");

  struct Case {
    std::string name;
    int index;
    std::string value;
  };
  // A name has to match whole: "Wid" finds nothing, nor does "Width=100". A line without '=' has
  // no name and cannot be found by one.
  const std::vector<Case> cases = {
      {"Width", 0, "100"}, {"WIDTH", 0, "100"}, {"HeIgHt", 1, "20"}, {"title", 2, "a=b"},
      {"NoValue", -1, ""}, {"中文", 4, "值"},    {"empty", 5, ""},   {"missing", -1, ""},
      {"Wid", -1, ""},     {"Width=100", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.name));
    EXPECT_EQ(list.IndexOfName(c.name), c.index);
    // A missing name and an empty value both give an empty string. IndexOfName tells them apart:
    // "empty" is at 5, "missing" at -1.
    EXPECT_EQ(list.Values(c.name), c.value);
  }

  // The setting applies to names as well as to whole lines.
  list.CaseSensitive = true;
  EXPECT_EQ(list.IndexOfName("WIDTH"), -1);
  EXPECT_EQ(list.IndexOfName("Width"), 0);
}

TEST_F(ClassesStringList, SetValueReplacesAppendsOrDeletes) {
  Fill(list, {"Width=100", "Height=20", "Plain"});
  changes = 0;

  // Replacing keeps the line at its index, even when the name is given in another case.
  list.SetValue("WIDTH", "5");
  EXPECT_EQ(list.IndexOfName("width"), 0);
  EXPECT_EQ(list.Values("Width"), "5");
  EXPECT_EQ(list.Count(), 3);

  list.SetValue("Depth", "7");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], "Depth=7");

  // An empty value removes the line, so "Plain" moves up to index 1. For a name that is absent
  // this does nothing and raises no notification.
  list.SetValue("height", "");
  EXPECT_EQ(list.IndexOfName("Height"), -1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(changes, 3);

  list.SetValue("Absent", "");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list[1], "Plain");
}

TEST_F(ClassesStringList, IndexOfIgnoresCaseUnlessCaseSensitive) {
  Fill(list, {"Alpha", "beta", "中文", "體", "beta"});
  struct Case {
    std::string text;
    int ignoringCase, caseSensitive;
  };
  // Of the two "beta" lines the first is reported. Case folding must go by character: 0x57 is the
  // letter W on its own, but here it is the second half of a double-byte character and must not be
  // folded.
  const std::vector<Case> cases = {
      {"Alpha", 0, 0},  {"ALPHA", 0, -1}, {"alpha", 0, -1}, {"BETA", 1, -1}, {"beta", 1, 1},
      {"中文", 2, 2},   {"體", 3, 3},     {"\xF3\x57", -1, -1},  // 骔 differs from 體 only by the case of its trail byte
      {"gamma", -1, -1}, {"", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.text));
    list.CaseSensitive = false;
    EXPECT_EQ(list.IndexOf(c.text), c.ignoringCase);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf(c.text), c.caseSensitive);
  }
}

TEST_F(ClassesStringList, ObjectsTravelWithTheirLines) {
  bool freedA = false, freedB = false;
  Probe* a = new Probe(freedA);
  Probe* b = new Probe(freedB);
  list.AddObject("a", a);
  list.Add("plain");
  // The lines now read b, a, plain, and both objects have moved along with them.
  list.InsertObject(0, "b", b);
  EXPECT_EQ(list.Objects(0), b);
  EXPECT_EQ(list.Objects(1), a);
  EXPECT_EQ(list.Objects(2), nullptr);
  EXPECT_EQ(list.IndexOfObject(a), 1);
  // Searching for null finds the first line without an object.
  EXPECT_EQ(list.IndexOfObject(nullptr), 2);
  list.Exchange(0, 2);
  EXPECT_EQ(list.Objects(2), b);
  list.SetObject(0, a);
  EXPECT_EQ(list.IndexOfObject(a), 0);

  list.Clear();  // the list does not own them
  EXPECT_FALSE(freedA);
  EXPECT_FALSE(freedB);
  delete a;
  delete b;
}

TEST_F(ClassesStringList, OwnsObjectsFreesThemOnDeleteClearAndDestruction) {
  bool deleted = false, cleared = false, destroyed = false, keptUntilEnd = false;
  {
    // The inner block ends the list's life before the flags are checked, so the last probe is
    // freed by the destructor.
    TStringList owner;
    owner.OwnsObjects = true;
    owner.AddObject("deleted", new Probe(deleted));
    owner.AddObject("kept", new Probe(keptUntilEnd));
    owner.Delete(0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(keptUntilEnd);
    owner.Clear();
    EXPECT_TRUE(keptUntilEnd);

    owner.AddObject("cleared", new Probe(cleared));
    owner.SetText("a\r\nb");  // setting the text clears first
    EXPECT_TRUE(cleared);

    owner.AddObject("destroyed", new Probe(destroyed));
    // A line without an object must not trouble the destructor.
    owner.Add("no object");
  }
  EXPECT_TRUE(destroyed);
}

TEST_F(ClassesStringList, BeginUpdateDefersOneNotificationToEndUpdate) {
  // Updates nest. The four changes leave c, b, and the outer end reports them once, with a count
  // of 2.
  list.BeginUpdate();
  list.Add("a");
  list.Add("b");
  list.BeginUpdate();
  list.Insert(0, "c");
  list.EndUpdate();  // inner end: still inside the outer update
  list.Delete(1);
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(countsSeen, std::vector<int>{2});

  list.BeginUpdate();
  list.EndUpdate();  // nothing changed, nothing reported
  EXPECT_EQ(changes, 1);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(changes, 1);

  // The surplus EndUpdate must not upset the nesting count, so this change is reported at once.
  list.Add("d");
  EXPECT_EQ(changes, 2);
}

TEST_F(ClassesStringList, AssignCopiesLinesAndSettingsWithOneNotification) {
  TStringList source;
  Fill(source, {"b", "a"});
  source.CaseSensitive = true;
  source.Delimiter = ';';
  // Sorting turns b, a into a, b, which is the order the copies must show.
  source.SetSorted(true);

  list.Add("old");
  changes = 0;
  // Replaces the old line and takes over the settings too, all reported as one change.
  list.Assign(source);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
  EXPECT_TRUE(list.Sorted());
  EXPECT_TRUE(list.CaseSensitive);
  EXPECT_EQ(list.Delimiter, ';');
  EXPECT_EQ(changes, 1);

  TStringList copy(source);
  EXPECT_EQ(LinesOf(copy), (Lines{"a", "b"}));
  TStringList other;
  // AddStrings appends lines without settings: the target stays unsorted and takes the same lines
  // twice.
  other.AddStrings(source);
  other.AddStrings(source);
  EXPECT_EQ(LinesOf(other), (Lines{"a", "b", "a", "b"}));
}

TEST_F(ClassesStringList, SortedListKeepsOrderAndFinds) {
  Fill(list, {"pear", "Apple", "fig", "banana"});
  list.SetSorted(true);
  EXPECT_EQ(LinesOf(list), (Lines{"Apple", "banana", "fig", "pear"}));

  // On a sorted list Add returns the place where the line landed: cherry goes between banana and
  // fig, at 2. Case is ignored, so apricot follows Apple.
  EXPECT_EQ(list.Add("cherry"), 2);
  EXPECT_EQ(list.Add("Zucchini"), 5);
  EXPECT_EQ(list.Add("apricot"), 1);
  EXPECT_EQ(LinesOf(list), (Lines{"Apple", "apricot", "banana", "cherry", "fig", "pear", "Zucchini"}));

  // When nothing is found, Find reports where the text would be inserted: coconut belongs after
  // cherry, at 4, and zz at the end, at 7. IndexOf gives -1 for the same texts.
  struct Case {
    std::string text;
    bool found;
    int index;
  };
  const std::vector<Case> cases = {{"apple", true, 0},  {"FIG", true, 4},    {"Aardvark", false, 0},
                                   {"coconut", false, 4}, {"zz", false, 7}, {"zucchini", true, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1 shows that Find sets the index for misses as well.
    int index = -1;
    EXPECT_EQ(list.Find(c.text, index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(list.IndexOf(c.text), c.found ? c.index : -1);
  }

  list.SetSorted(false);
  list.Insert(0, "zzz");  // unsorted again: insert is allowed
  EXPECT_EQ(list[0], "zzz");
}

TEST_F(ClassesStringList, SortedListRefusesPositionalChanges) {
  Fill(list, {"b", "a"});
  list.SetSorted(true);
  EXPECT_THROW(list.Insert(0, "c"), EListError);
  // Refused although 2 is the right place for "c"; a sorted list takes new lines through Add
  // alone.
  EXPECT_THROW(list.InsertObject(2, "c", nullptr), EListError);
  EXPECT_THROW(list.SetString(0, "z"), EListError);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
}

TEST_F(ClassesStringList, DuplicatesDecideWhatAddDoesWithAnEqualLine) {
  struct Case {
    TDuplicates duplicates;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{TDuplicates::dupIgnore, "ignore"},
                                         {TDuplicates::dupAccept, "accept"},
                                         {TDuplicates::dupError, "error"}}) {
    SCOPED_TRACE(c.name);
    TStringList sorted;
    // Set before sorting is turned on, so the policy is in force from the first Add.
    sorted.Duplicates = c.duplicates;
    sorted.SetSorted(true);
    Fill(sorted, {"a", "c", "b"});
    switch (c.duplicates) {
      case TDuplicates::dupIgnore:
        // Nothing is added, and the index returned is that of the equal line already there.
        EXPECT_EQ(sorted.Add("B"), 1);
        EXPECT_EQ(LinesOf(sorted), (Lines{"a", "b", "c"}));
        break;
      case TDuplicates::dupAccept:
        EXPECT_EQ(sorted.Add("B"), 1);  // before the equal line
        // From a, B, b, c the new line again goes in front of its equals, giving a, b, B, b, c.
        EXPECT_EQ(sorted.Add("b"), 1);
        EXPECT_EQ(LinesOf(sorted), (Lines{"a", "b", "B", "b", "c"}));
        EXPECT_EQ(sorted.IndexOf("b"), 1);
        break;
      case TDuplicates::dupError:
        EXPECT_THROW(sorted.Add("B"), EListError);
        EXPECT_EQ(LinesOf(sorted), (Lines{"a", "b", "c"}));
        break;
    }
    // Lookup in a sorted list depends on its order, so the list is sorted again under the new
    // comparison before searching. The accepting list is left out because it really holds a "B".
    sorted.CaseSensitive = true;  // case now makes lines different
    if (c.duplicates != TDuplicates::dupAccept) {
      sorted.Sort();
      EXPECT_EQ(sorted.IndexOf("B"), -1);
    }
  }
  // Unsorted lists take every line.
  list.Duplicates = TDuplicates::dupError;
  // Even dupError raises nothing here, because the list is not sorted.
  Fill(list, {"x", "x"});
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(ClassesStringList, CustomSortSeesTheListAsItStands) {
  bool freed = false;
  Probe* probe = new Probe(freed);
  Fill(list, {"ccc", "a", "bb", "dddd", "e"});
  list.SetObject(3, probe);
  changes = 0;
  // Longest first; equal lengths keep their order.
  list.CustomSort([](const TStringList& l, int a, int b) {
    // Positive when the second line is longer, which puts it first. The function receives indexes
    // and reads the list through them, so the lines must not move until sorting is done.
    return static_cast<int>(l[b].size()) - static_cast<int>(l[a].size());
  });
  EXPECT_EQ(LinesOf(list), (Lines{"dddd", "ccc", "bb", "a", "e"}));
  // The object travelled with its line from index 3 to 0, and the whole sort counts as one change.
  EXPECT_EQ(list.Objects(0), probe);
  EXPECT_EQ(changes, 1);
  delete probe;
}

TEST_F(ClassesStringList, CommaTextRoundTrips) {
  struct Case {
    Lines lines;
    std::string text;
  };
  // Items holding a blank, a tab, a comma or a quote are quoted, with inner quotes doubled. A
  // single empty line is written as two quotes, since empty text means an empty list; among other
  // items an empty one needs no quotes. The full-width blank is an ordinary character.
  const std::vector<Case> cases = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{""}, "\"\""},
      {{"a", "", "b"}, "a,,b"},
      {{"", "a"}, ",a"},
      {{"a", ""}, "a,"},
      {{"", ""}, ","},
      {{" lead", "trail "}, "\" lead\",\"trail \""},
      {{"中文", "誠", "體"}, "中文,誠,體"},
      {{"全角　空格"}, "全角　空格"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.lines));
    TStringList source;
    Fill(source, c.lines);
    EXPECT_EQ(source.CommaText(), c.text);
    EXPECT_EQ(source.DelimitedText(), c.text);
    // A leftover line checks that setting the text replaces the list.
    list.Add("old");
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << Show(LinesOf(list));
    // Default settings must read the text the same way as SetCommaText.
    TStringList viaDelimited;
    viaDelimited.SetDelimitedText(c.text);
    EXPECT_EQ(LinesOf(viaDelimited), c.lines);
  }
}

TEST_F(ClassesStringList, SetCommaTextReadsLooseText) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // Blanks around items are skipped, and a closing quote ends its item even when text follows
  // directly. A trailing comma stands for one more, empty item, while blanks alone give no items.
  const std::vector<Case> cases = {
      {" a , b ", {"a", "b"}},
      {"a b", {"a", "b"}},  // a blank ends an unquoted item
      {"\"a b\" c", {"a b", "c"}},
      {"\"a\"b,c", {"a", "b", "c"}},
      {"a,b,", {"a", "b", ""}},
      {"a, ,b", {"a", "", "b"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"unterminated", {"unterminated"}},
      {"\"\",\"\"", {"", ""}},
      {"   ", {}},
      {"\r\na\r\n", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << Show(LinesOf(list));
  }
}

TEST_F(ClassesStringList, DelimitedTextUsesTheListsDelimiterAndQuote) {
  list.Delimiter = ';';
  list.QuoteChar = '\'';
  Fill(list, {"a;b", "c d", "it's", "x,y", "\"q\""});
  const std::string text = list.DelimitedText();
  // Quoting follows the list's own characters: "x,y" and "\"q\"" stay bare because neither ',' nor
  // '"' is special here, while "it's" is quoted and its quote doubled.
  EXPECT_EQ(text, "'a;b';'c d';'it''s';x,y;\"q\"");
  EXPECT_EQ(list.CommaText(), "a;b,\"c d\",it's,\"x,y\",\"\"\"q\"\"\"");  // CommaText keeps ',' and '"'

  // Reading back needs the same delimiter and quote, which the text itself does not carry.
  TStringList back;
  back.Delimiter = ';';
  back.QuoteChar = '\'';
  back.SetDelimitedText(text);
  EXPECT_EQ(LinesOf(back), LinesOf(list));
}

TEST_F(ClassesStringList, StrictDelimiterSplitsAtTheDelimiterOnly) {
  list.Delimiter = '|';
  list.StrictDelimiter = true;
  list.SetDelimitedText(" a b | c|");
  // Blanks belong to the items, and the trailing delimiter adds an empty one. Writing leaves
  // blanks unquoted too, so the text comes back unchanged.
  EXPECT_EQ(LinesOf(list), (Lines{" a b ", " c", ""}));
  EXPECT_EQ(list.DelimitedText(), " a b | c|");

  // Quotes still count in strict mode and protect the delimiter inside them.
  list.SetDelimitedText("\"q|uoted\"|x");
  EXPECT_EQ(LinesOf(list), (Lines{"q|uoted", "x"}));

  list.StrictDelimiter = false;
  list.SetDelimitedText(" a b | c|");
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", ""}));
  EXPECT_EQ(list.DelimitedText(), "a|b|c|");
  // Appends to the four lines already there. The empty fourth line shows as two delimiters in a
  // row, and the blank in the new item calls for quotes again.
  Fill(list, {"x y"});
  EXPECT_EQ(list.DelimitedText(), "a|b|c||\"x y\"");
}

TEST_F(ClassesStringList, DelimiterNeverSplitsADoubleByteCharacter) {
  // 亅 is 81 7C: its trail byte is '|'.
  ASSERT_EQ(std::string("亅"), "\x81\x7C");
  list.Delimiter = '|';
  // The byte '|' occurs three times, but two of them are second halves of characters. Only the
  // middle one separates items.
  list.SetDelimitedText("亅a|b亅");
  EXPECT_EQ(LinesOf(list), (Lines{"亅a", "b亅"})) << Show(LinesOf(list));

  TStringList back;
  back.Delimiter = '|';
  back.SetDelimitedText(list.DelimitedText());
  EXPECT_EQ(LinesOf(back), LinesOf(list));
}

// Adds a temp folder to the list fixture for the tests that save and load.
class ClassesStringListFile : public ClassesStringList {
 protected:
  TempDir dir;
};

TEST_F(ClassesStringListFile, SaveWritesCrLfAndLoadReadsAnyLineBreak) {
  Fill(list, {"[Skin]", "Name=默认", ""});
  list.SaveToFile(dir / "list.txt");
  // The empty last line is written as well, so the file ends in two line breaks and loads back as
  // three lines.
  EXPECT_EQ(ReadBytes(dir / "list.txt"), "[Skin]\r\nName=默认\r\n\r\n");

  WriteBytes(dir / "unix.txt", "one\ntwo\r\n三\n");
  TStringList loaded;
  loaded.LoadFromFile(dir / "unix.txt");
  EXPECT_EQ(LinesOf(loaded), (Lines{"one", "two", "三"}));

  loaded.LoadFromFile(dir / "list.txt");
  EXPECT_EQ(LinesOf(loaded), LinesOf(list));
}

TEST_F(ClassesStringListFile, LoadOfAMissingFileRaisesAndKeepsTheLines) {
  Fill(list, {"kept"});
  try {
    list.LoadFromFile(dir / "missing.txt");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    // The exception carries the system's error number, here the one for a missing file.
    EXPECT_EQ(e.ErrorCode, ENOENT);
  }
  // A failed load must not have cleared the list beforehand.
  EXPECT_EQ(LinesOf(list), (Lines{"kept"}));
  // Saving does not create missing folders.
  EXPECT_THROW(list.SaveToFile(dir / "no/such/folder/list.txt"), EOSError);
}

// Objects keep one owner: an owning list assigned from another takes only
// the lines, so neither frees what the other still holds.
TEST_F(ClassesStringList, OwningListTakesOnlyTheLinesOnAssign) {
  // Declared before the holder, so it still exists when the holder frees the probe at the end.
  bool freed = false;
  TStringList holder;
  holder.OwnsObjects = true;
  holder.AddObject("a", new Probe(freed));
  {
    TStringList owner;
    owner.OwnsObjects = true;
    owner.Assign(holder);
    ASSERT_EQ(owner.Count(), 1);
    EXPECT_EQ(owner[0], "a");
    // The owning copy has the line without its object, so its destruction at the end of this block
    // leaves the probe alive.
    EXPECT_EQ(owner.Objects(0), nullptr);
  }
  EXPECT_FALSE(freed);
  TStringList plain;
  plain.Assign(holder);
  // A list that does not own objects may share the pointer, since it will not free it.
  EXPECT_EQ(plain.Objects(0), holder.Objects(0));
}

}  // namespace
