/*
 * Converts a class timetable between its XML document and a TClassTable. Reading and writing both
 * start from Nodes, which raises EClassTable unless the "rss" root has its Options and ColRowValue
 * elements. Reading takes the period counts, width and course list from Options and one WeekN
 * attribute per day from ColRowValue. Writing stores these again and also rebuilds the title and
 * description of the channel items, which reading ignores.
 */
#include "shell/uClassTable.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/SimpleXml.h"
#include "wkUnits/wkStrings.h"

namespace {

constexpr const char* kDayPrefixes[ClassDays] = {"周一：", "周二：", "周三：", "周四：", "周五：", "周六：", "周日："};

// Looks at direct children only and returns the first match, letter case ignored, or nullptr.
xml::TXmlElem* Element(xml::TXmlElem& Parent, const char* Name) {
  for (int i = 0; i < Parent.Items().Count(); ++i) {
    xml::TXmlElem* child = Parent.Items().Item(i);
    if (child->Kind() == xml::TXmlNodeKind::Element && SameText(child->Name(), Name)) return child;
  }
  return nullptr;
}

struct TNodes {
  xml::TXmlElem *Options, *Weeks;
};

// With another root name both pointers stay null, so that case ends in the missing Options error.
TNodes Nodes(xml::TXmlDocument& Doc) {
  xml::TXmlElem* root = Doc.Root();
  TNodes nodes{nullptr, nullptr};
  if (SameText(root->Name(), "rss")) nodes = {Element(*root, "Options"), Element(*root, "ColRowValue")};
  if (!nodes.Options) throw EClassTable("The class timetable has no Options node");
  if (!nodes.Weeks) throw EClassTable("The class timetable has no ColRowValue node");
  return nodes;
}

// A missing attribute yields "x", which like other non-numeric text becomes -1 and raises; 0 is
// valid and means that part of the day has no periods.
int Count(const xml::TXmlElem& Options, const char* Name) {
  const int value = StrToIntDef(Trim(Options.Properties().Value(Name, "x")), -1);
  if (value < 0 || value > MaxClassPeriods)
    throw EClassTable(std::string("The class timetable's ") + Name + " is no number of periods");
  return value;
}

// Adds the attribute when absent, so a document lacking it gains it on the first write.
void SetAttribute(xml::TXmlElem& Elem, const std::string& Name, const std::string& Value) {
  if (xml::TXmlProp* prop = Elem.Properties().ItemNamed(Name))
    prop->SetValue(Value);
  else
    Elem.Properties().Add(Name, Value);
}

std::vector<std::string> Split(const std::string& Text) {
  TStringList list;
  StrToStrings(Text, &list);
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

std::string Join(const std::vector<std::string>& Items) {
  TStringList list;
  for (const std::string& item : Items) list.Add(item);
  return StringsToStr(&list);
}

// The channel items in document order.
std::vector<xml::TXmlElem*> Items(xml::TXmlDocument& Doc) {
  // Items of several channels run on in one list; the position in it decides the day, the first
  // item being Monday's.
  std::vector<xml::TXmlElem*> items;
  xml::TXmlElem& root = *Doc.Root();
  for (int i = 0; i < root.Items().Count(); ++i) {
    xml::TXmlElem& channel = *root.Items().Item(i);
    if (channel.Kind() != xml::TXmlNodeKind::Element || !SameText(channel.Name(), "channel")) continue;
    for (int j = 0; j < channel.Items().Count(); ++j) {
      xml::TXmlElem* item = channel.Items().Item(j);
      if (item->Kind() == xml::TXmlNodeKind::Element && SameText(item->Name(), "item")) items.push_back(item);
    }
  }
  return items;
}

}  // namespace

std::string ClassText(const std::string& Text) {
  // ";" lies below every GBK trail byte, so it is never half a character.
  std::string text;
  for (char c : Text) text += c == ';' ? std::string("；") : std::string(1, c);
  return text;
}

// A blank cell becomes a dash, and a dash passes through unchanged, so writing a table that was
// read back alters nothing further.
std::string PeriodText(const std::string& Cell) { return Trim(Cell).empty() ? "—" : ClassText(Cell); }

// The index runs on through the three parts of the day: with counts 2, 1, 0 and cells A, blank, B,
// the morning gets "A — ", the afternoon "B " and the evening nothing, so Monday's title is "周一：A
// — |B |". Cells missing at the end show as dashes, and cells beyond the sum of the counts are
// dropped. Day must be 0 to ClassDays - 1.
TClassDayText ClassDayText(const TClassTable& Table, int Day) {
  const std::vector<std::string>& cells = Table.Days[size_t(Day)];
  std::vector<std::string> periods;
  std::string parts[3];
  const int counts[3] = {Table.AMs, Table.PMs, Table.NMs};
  for (int part = 0, at = 0; part < 3; ++part)
    for (int c = 0; c < counts[part]; ++c, ++at) {
      periods.push_back(PeriodText(size_t(at) < cells.size() ? cells[size_t(at)] : ""));
      parts[part] += periods.back() + " ";
    }
  const std::string prefix = kDayPrefixes[Day];
  return {Join(periods), prefix + parts[0] + "|" + parts[1] + "|" + parts[2],
          prefix + "\r上午:" + parts[0] + "\r下午:" + parts[1] + "\r晚上:" + parts[2]};
}

TClassTable ReadClassTable(xml::TXmlDocument& Doc) {
  const TNodes nodes = Nodes(Doc);
  TClassTable table;
  table.AMs = Count(*nodes.Options, "AMs");
  table.PMs = Count(*nodes.Options, "PMs");
  table.NMs = Count(*nodes.Options, "NMs");
  table.SWidth = StrToIntDef(Trim(nodes.Options->Properties().Value("SWidth")), -1);
  if (table.SWidth < 0 || table.SWidth > MaxClassWidth) throw EClassTable("The class timetable's SWidth is no width");
  table.Courses = Split(nodes.Options->Properties().Value("ClassTable"));
  // Day 0 is stored as Week1. The number of cells is not compared with the counts here;
  // ClassDayText evens out the difference.
  for (int day = 0; day < ClassDays; ++day)
    table.Days[size_t(day)] = Split(nodes.Weeks->Properties().Value("Week" + std::to_string(day + 1)));
  return table;
}

// Nodes comes first so that a document of the wrong shape raises before anything is changed. The
// counts and width are stored as given: the caller keeps them within the limits ReadClassTable
// checks, or the next read raises.
void WriteClassTable(xml::TXmlDocument& Doc, const TClassTable& Table) {
  const TNodes nodes = Nodes(Doc);
  std::vector<std::string> courses;
  for (const std::string& course : Table.Courses) courses.push_back(ClassText(course));
  SetAttribute(*nodes.Options, "ClassTable", Join(courses));
  SetAttribute(*nodes.Options, "AMs", IntToStr(Table.AMs));
  SetAttribute(*nodes.Options, "PMs", IntToStr(Table.PMs));
  SetAttribute(*nodes.Options, "NMs", IntToStr(Table.NMs));
  SetAttribute(*nodes.Options, "SWidth", IntToStr(Table.SWidth));
  const std::vector<xml::TXmlElem*> items = Items(Doc);
  for (int day = 0; day < ClassDays; ++day) {
    const TClassDayText text = ClassDayText(Table, day);
    SetAttribute(*nodes.Weeks, "Week" + std::to_string(day + 1), text.Week);
    // A document with fewer than seven items still gets all its Week attributes; only the missing
    // items' texts are skipped.
    if (size_t(day) >= items.size()) continue;
    if (xml::TXmlElem* title = Element(*items[size_t(day)], "title")) title->SetValue(text.Title);
    if (xml::TXmlElem* description = Element(*items[size_t(day)], "description"))
      description->SetValue(text.Description);
  }
}

void PrepareClassTableDocument(xml::TXmlDocument& Doc) {
  Doc.Options = {};
  // The descriptions separate their lines with CR, which an XML parser turns into LF unless it is
  // written as a character reference.
  Doc.Options.CharRefCR = true;
}
