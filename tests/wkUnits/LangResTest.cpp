// The language file reading shared by every language component, and the
// message table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"
#include "tests/wkUnits/LangTestSupport.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMenuLangRes.h"
#include "wkUnits/wkMsgLangRes.h"

// A form class of its own: its class name is its section.
class TFrmLangMsg : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
};

namespace {

// Q_OBJECT on the form class makes its meta-object report this name; without the macro it would
// report QWidget and the section would not match.
const std::string kSection = "TFrmLangMsg";

// Copies the lines in list order, so one comparison checks content, order and count together.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// A message component on a form of its own, inactive, over lang.ini in a
// fresh folder.
class LangResTest : public ::testing::Test {
 protected:
  LangResTest() { res_->SetLangFileName(file_); }

  TempDir dir_;
  const std::string file_ = dir_ / "lang.ini";
  TFrmLangMsg form_;
  // Owned by the form, which deletes it; the fixture must not delete it as well.
  TwkMsgLangRes* res_ = new TwkMsgLangRes(&form_);
};

using Factory = std::function<void(QObject* owner)>;

TEST(LangResOwnerTest, OnlyAWidgetCanOwnALanguageComponent) {
  const std::vector<std::pair<const char*, Factory>> kinds = {
      {"form", [](QObject* o) { new TwkFormLangRes(o); }},
      {"menu", [](QObject* o) { new TwkMenuLangRes(o); }},
      {"messages", [](QObject* o) { new TwkMsgLangRes(o); }},
  };
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    QObject plain;
    QTimer timer;
    // The casts give the braced list one element type, QObject*, which the loop needs for a null
    // pointer, a plain object and a timer alike.
    for (QObject* owner : {static_cast<QObject*>(nullptr), &plain, static_cast<QObject*>(&timer)}) {
      try {
        make(owner);
        ADD_FAILURE() << "no exception for owner " << (owner ? owner->metaObject()->className() : "nullptr");
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Owner must be a Form or a DataModule!");
      }
      // A constructor that throws must not leave a half-built child behind. The null owner has no
      // child list to look at.
      if (owner) {
        EXPECT_TRUE(owner->children().isEmpty());
      }
    }
    QWidget widget;
    TFrmLangMsg form;
    EXPECT_NO_THROW(make(&widget));
    EXPECT_NO_THROW(make(&form));
    // A single child shows that the component attached itself to its owner, which then takes care
    // of deleting it.
    EXPECT_EQ(widget.children().size(), 1);
    EXPECT_EQ(form.children().size(), 1);
  }
}

// A component built active, and what it shows of one text.
struct BuiltActiveCase {
  // The callbacks hide the differences between the component kinds: make builds one on the given
  // form, shown fetches the one text it translates, wherever that text lives.
  const char* kind;
  std::function<TwkLangRes*(QWidget& form)> make;
  std::function<std::string(QWidget& form, TwkLangRes& res)> shown;
};

TEST(LangResOwnerTest, BuiltActiveTranslatesAtTheFirstChange) {
  TempDir dir;
  const std::string file = dir / "lang.ini";
  // One section serves all three kinds. The form's title is keyed by its object name, the message
  // by its own name and the menu item by its object name, so the names set below must match these
  // keys.
  WriteBytes(file, LangSection("TFrmLangMsg", {"FrmMsg_Caption=Titel", "Hello=Hallo", "miItem_Caption=Eintrag"}));
  const std::vector<BuiltActiveCase> cases = {
      {"form", [](QWidget& f) -> TwkLangRes* { return new TwkFormLangRes(&f, true); },
       [](QWidget& f, TwkLangRes&) { return f.windowTitle().toStdString(); }},
      {"messages",
       [](QWidget& f) -> TwkLangRes* {
         // This list is gone once the lambda returns, while the message is looked up later, so the
         // component has to hold the lines itself.
         TStringList messages;
         messages.Add("Hello=Hello");
         return new TwkMsgLangRes(&f, true, messages);
       },
       [](QWidget&, TwkLangRes& r) { return static_cast<TwkMsgLangRes&>(r).GetMsg("Hello"); }},
      {"menu",
       [](QWidget& f) -> TwkLangRes* {
         auto* menu = new QMenu(&f);
         menu->addAction("Item")->setObjectName("miItem");
         auto* res = new TwkMenuLangRes(&f, true);
         // Handing a menu to an active component translates nothing by itself, so the built-in
         // caption is still there for the first check.
         res->SetMenu(menu);
         return res;
       },
       [](QWidget& f, TwkLangRes&) { return f.findChild<QAction*>("miItem")->text().toStdString(); }},
  };
  // Both lists run parallel to cases by index; a new case needs an entry in each, in the same
  // position.
  const std::vector<std::string> builtIn = {"Title", "Hello", "Item"}, translated = {"Titel", "Hallo", "Eintrag"};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].kind);
    TFrmLangMsg form;
    form.setObjectName("FrmMsg");
    form.setWindowTitle("Title");
    TwkLangRes* res = cases[i].make(form);
    EXPECT_TRUE(res->Active());
    // Still the built-in text although the component is active: its default file name is not a
    // full path, so there is nothing to read. Setting the path is the first change that
    // translates.
    EXPECT_EQ(cases[i].shown(form, *res), builtIn[i]);
    res->SetLangFileName(file);
    EXPECT_EQ(cases[i].shown(form, *res), translated[i]);
  }
}

TEST(LangResOwnerTest, TheSectionIsTheOwnersClassName) {
  TempDir dir;
  const std::string file = dir / "lang.ini";
  QWidget plain;
  TFrmLangMsg form;
  form.setObjectName("FrmSomething");
  TwkMsgLangRes plainRes(&plain), formRes(&form);
  plainRes.SetLangFileName(file);
  formRes.SetLangFileName(file);
  plainRes.ReadMsg("Key", "plain");
  formRes.ReadMsg("Key", "form");
  // The exact bytes fix the layout: CRLF line ends, sections in the order they were written and an
  // empty line between them. The object name FrmSomething plays no part in the section name.
  EXPECT_EQ(ReadBytes(file), "[QWidget]\r\nKey=plain\r\n\r\n[TFrmLangMsg]\r\nKey=form\r\n");
}

// A component without a full path of its language file (the default
// "DefLang.ini") reads and writes nothing: it would be a file in whatever
// folder the program runs in.
TEST(LangResOwnerTest, NoFileIsUsedBeforeAFullPathIsSet) {
  TempDir dir;
  const std::filesystem::path cwd = std::filesystem::current_path();
  // A relative name would resolve against the current folder, so the test moves into its own
  // folder to catch a stray file there. The setting is program-wide and has to be put back before
  // the folder is removed.
  std::filesystem::current_path(dir.Path());
  {
    QWidget form;
    form.setObjectName("FrmSomething");
    auto* label = new QAction(QStringLiteral("Text"), &form);
    label->setObjectName("actSome");
    TwkMsgLangRes messages(&form, true);
    TwkFormLangRes texts(&form, true);
    texts.Refresh();
    EXPECT_EQ(messages.ReadMsg("Key", "built-in"), "");
    // Setting a name is not enough; a relative one is ignored just like the default.
    messages.SetLangFileName("relative.ini");
    EXPECT_EQ(messages.ReadMsg("Key", "built-in"), "");
  }
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(FileExists(dir / "DefLang.ini"));
  EXPECT_FALSE(FileExists(dir / "relative.ini"));
}

TEST(LangResOwnerTest, Defaults) {
  QWidget form;
  // Components on the stack must be declared after their form: they are then destroyed first and
  // leave its child list, so the form does not try to delete them.
  TwkMsgLangRes res(&form);
  EXPECT_EQ(res.LangFileName(), "DefLang.ini");
  EXPECT_FALSE(res.IgnoreEmptyString());
  EXPECT_TRUE(res.AutoCreateMode());
  EXPECT_FALSE(res.AddBracket);
  EXPECT_FALSE(res.Active());
  EXPECT_EQ(res.MsgList.Count(), 0);

  TwkFormLangRes formRes(&form);
  EXPECT_EQ(Lines(formRes.StringProperties), (std::vector<std::string>{"Caption"}));
  EXPECT_EQ(Lines(formRes.StringsProperties), (std::vector<std::string>{"Tabs", "Items"}));
  EXPECT_EQ(formRes.IgnoreControls.Count(), 0);
  EXPECT_FALSE(formRes.IgnoreFormCaption);
  EXPECT_FALSE(formRes.IncludeListViewItems);
  EXPECT_FALSE(formRes.IncludeListViewHead);
  EXPECT_FALSE(formRes.IncludeTreeViewItems);

  TwkMenuLangRes menuRes(&form);
  EXPECT_EQ(menuRes.Menu(), nullptr);
}

// stored is the raw text after "Key=" in the file, read is what ReadMsg makes of it.
struct StoredCase {
  const char* what;
  std::string stored, read;
};

TEST_F(LangResTest, StoredValueIsReadWithoutItsBracketsAndLeftInPlace) {
  // Brackets come off only as a pair around the whole value, and only once: "<<x>>" gives "<x>",
  // while "<text" stays as it is. They protect outer blanks, so "<  text  >" gives the text with
  // two blanks on each side.
  const std::vector<StoredCase> cases = {
      {"plain", "Hello", "Hello"},
      {"brackets keep the blanks", "<  text  >", "  text  "},
      {"opening bracket only", "<text", "<text"},
      {"closing bracket only", "text>", "text>"},
      {"one pair comes off", "<<x>>", "<x>"},
      {"brackets inside", "a<b>c", "a<b>c"},
      {"GBK", "中文文本", "中文文本"},
      {"GBK in brackets", "< 简体中文 >", " 简体中文 "},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = LangSection(kSection, {"Key=" + c.stored});
    WriteBytes(file_, content);
    EXPECT_EQ(res_->ReadMsg("Key", "Default"), c.read);
    // A value that is present is never written back, so its brackets survive in the file.
    EXPECT_EQ(ReadBytes(file_), content);
  }
}

// An empty built-in text, once written, is not written again at every
// translation: the file is left untouched (same inode, so no rewrite).
TEST_F(LangResTest, AnEmptyTextAlreadyWrittenIsNotWrittenAgain) {
  for (bool addBracket : {false, true}) {
    SCOPED_TRACE(addBracket);
    // The section exists but lacks the key, so the first read below has to add it. Rewriting the
    // file here also clears what the previous round stored.
    WriteBytes(file_, LangSection(kSection, {"Other=x"}));
    res_->AddBracket = addBracket;
    EXPECT_EQ(res_->ReadMsg("Empty", ""), "");
    const std::string once = ReadBytes(file_);
    EXPECT_NE(once.find(addBracket ? "Empty=<>" : "Empty="), std::string::npos);
    struct stat before, after;
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    // A stored empty value normally counts as missing, so this read could reach the writing step
    // again. With an empty default there is nothing new to store, and the file must be left alone.
    EXPECT_EQ(res_->ReadMsg("Empty", ""), "");
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadBytes(file_), once);
  }
}

TEST(LangMsgTableLifetimeTest, ATableThatGoesIsNoLongerInstalled) {
  QWidget owner;
  auto* table = new TwkMsgLangRes(&owner);
  InstallMessageTable(table);
  // The owner is still alive here, so it is the table's own destruction that has to clear the
  // program-wide pointer. Otherwise the lookup below would go through a deleted object.
  delete table;
  EXPECT_EQ(MessageTable(), nullptr);
  EXPECT_EQ(GetLangString("rsWarning"), "");
}

// The optional fields separate two outcomes: in written, nullopt means the key is absent, while an
// empty string means the key stands there with no value.
struct MissingCase {
  const char* what;
  std::optional<std::string> content;  // the file, when there is one
  bool autoCreate, ignoreEmpty, addBracket;
  std::string def;
  std::optional<std::string> written;  // the stored value afterwards
  std::string readNext;                // what the next read gives
};

TEST_F(LangResTest, MissingValueIsWrittenAsTheSettingsAllow) {
  // The same key in a foreign section must neither answer the read nor be overwritten by it.
  const std::string other = LangSection("Other", {"Key=other"});
  const std::vector<MissingCase> cases = {
      {"written", std::nullopt, true, false, false, "Text", "Text", "Text"},
      {"GBK written", std::nullopt, true, false, false, "中文", "中文", "中文"},
      {"empty written", std::nullopt, true, false, false, "", "", ""},
      {"empty left out", std::nullopt, true, true, false, "", std::nullopt, ""},
      {"text written despite ignoring empties", std::nullopt, true, true, false, "Text", "Text", "Text"},
      {"nothing without auto-create", std::nullopt, false, false, false, "Text", std::nullopt, ""},
      {"bracketed", std::nullopt, true, false, true, "  Text ", "<  Text >", "  Text "},
      {"empty bracketed", std::nullopt, true, false, true, "", "<>", ""},
      {"empty value counts as missing", LangSection(kSection, {"Key="}), true, false, false, "Text", "Text", "Text"},
      {"empty value stays without auto-create", LangSection(kSection, {"Key="}), false, false, false, "Text", "",
       ""},
      {"blank value counts as missing", LangSection(kSection, {"Key=   "}), true, false, false, "Text", "Text",
       "Text"},
      {"other section kept apart", other, true, false, false, "Text", "Text", "Text"},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases without content start with no file at all, so nothing from the case before can leak
    // in.
    if (c.content) WriteBytes(file_, *c.content);
    else DeleteFile(file_);
    res_->SetAutoCreateMode(c.autoCreate);
    res_->SetIgnoreEmptyString(c.ignoreEmpty);
    res_->AddBracket = c.addBracket;

    // The first read gives an empty string even when it has just written the default. Callers take
    // that as "no translation" and keep their own text.
    EXPECT_EQ(res_->ReadMsg("Key", c.def), "");
    EXPECT_EQ(LangValue(file_, kSection, "Key"), c.written);
    // Looks at the raw line, since the blanks inside the brackets have to reach the file
    // unchanged, as in "Key=<  Text >".
    if (c.written && c.addBracket) {
      EXPECT_NE(ReadBytes(file_).find("Key=" + *c.written + "\r\n"), std::string::npos);
    }
    if (c.content == other) {
      EXPECT_EQ(LangValue(file_, "Other", "Key"), "other");
    }
    // When nothing may be stored, not even an empty file may appear.
    if (!c.content && !c.written) {
      EXPECT_FALSE(FileExists(file_));
    }
    // The default differs from the first one, so the result shows whether it came from the file.
    // With "empty left out" the key is still missing: "Next" is written now, yet this read again
    // returns an empty string.
    EXPECT_EQ(res_->ReadMsg("Key", "Next"), c.readNext);
  }
}

TEST_F(LangResTest, EveryReadOpensTheFileAgain) {
  WriteBytes(file_, LangSection(kSection, {"Key=One"}));
  EXPECT_EQ(res_->ReadMsg("Key", "Default"), "One");
  WriteBytes(file_, LangSection(kSection, {"Key=Two"}));
  EXPECT_EQ(res_->ReadMsg("Key", "Default"), "Two");
  DeleteFile(file_);
  // With auto-create on, the read of the deleted file would bring it back.
  res_->SetAutoCreateMode(false);
  EXPECT_EQ(res_->ReadMsg("Key", "Default"), "");
}

TEST_F(LangResTest, MissingFolderIsNoError) {
  const std::string folder = dir_ / "missing";
  res_->SetLangFileName(folder + "/lang.ini");
  // Auto-create is on by default, but it covers the file and not its folder. The failed write
  // stays silent, and the second call shows that a repeated failure is just as harmless to the
  // caller.
  EXPECT_EQ(res_->ReadMsg("Key", "Text"), "");
  EXPECT_EQ(res_->ReadMsg("Key", "Text"), "");
  EXPECT_FALSE(DirectoryExists(folder));
}

TEST_F(LangResTest, GbkFileNameAndTextRoundTrip) {
  const std::string file = dir_ / "简体中文.ini";
  res_->SetLangFileName(file);
  EXPECT_EQ(res_->ReadMsg("标题", "你好，世界"), "");
  // The file holds the same bytes as the literals, so neither a conversion nor a byte order mark
  // gets in.
  EXPECT_EQ(ReadBytes(file), "[TFrmLangMsg]\r\n" + std::string("标题=你好，世界") + "\r\n");
  EXPECT_EQ(res_->ReadMsg("标题", "Other"), "你好，世界");
}

// A setter applied to a component with one built-in message.
struct SetterCase {
  // otherFile is used only by the file name setter; the shared signature lets one loop drive them
  // all.
  const char* what;
  std::function<void(TwkMsgLangRes&, const std::string& otherFile)> apply;
};

// Built at the first call and shared by the active and the inactive test, so a setter added here
// is checked in both states.
const std::vector<SetterCase>& Setters() {
  static const std::vector<SetterCase> setters = {
      {"Active", [](TwkMsgLangRes& r, const std::string&) { r.SetActive(true); }},
      {"LangFileName", [](TwkMsgLangRes& r, const std::string& other) { r.SetLangFileName(other); }},
      {"IgnoreEmptyString", [](TwkMsgLangRes& r, const std::string&) { r.SetIgnoreEmptyString(true); }},
      {"AutoCreateMode", [](TwkMsgLangRes& r, const std::string&) { r.SetAutoCreateMode(false); }},
      {"MsgList", [](TwkMsgLangRes& r, const std::string&) { r.MsgList.Add("Extra=Extra"); }},
  };
  return setters;
}

TEST_F(LangResTest, SettersOfAnActiveComponentTranslateAgain) {
  const std::string other = dir_ / "other.ini";
  for (const SetterCase& c : Setters()) {
    SCOPED_TRACE(c.what);
    // A new form and component for each setter, because a setting left over from one round, such
    // as auto-create switched off, would change the next.
    TFrmLangMsg form;
    TwkMsgLangRes res(&form);
    res.SetLangFileName(file_);
    res.MsgList.Add("Hello=Hello");
    WriteBytes(file_, LangSection(kSection, {"Hello=Hallo"}));
    res.SetActive(true);
    // Confirms the first translation, so that "Salut" further down can only come from a later
    // read. For the Active setter this means that switching on an already active component
    // translates again.
    ASSERT_EQ(res.GetMsg("Hello"), "Hallo");

    // Both files get the new text because the file name setter moves the component to the other
    // one while the remaining setters stay with this one.
    WriteBytes(file_, LangSection(kSection, {"Hello=Salut"}));
    WriteBytes(other, LangSection(kSection, {"Hello=Salut"}));
    c.apply(res, other);
    EXPECT_EQ(res.GetMsg("Hello"), "Salut");
  }
}

TEST_F(LangResTest, InactiveComponentReadsNothing) {
  const std::string other = dir_ / "other.ini";
  for (const SetterCase& c : Setters()) {
    // Left out because it would switch the component on, and this test is about the others having
    // no effect while it is off.
    if (std::string(c.what) == "Active") continue;
    SCOPED_TRACE(c.what);
    TFrmLangMsg form;
    TwkMsgLangRes res(&form);
    res.SetLangFileName(file_);
    res.MsgList.Add("Hello=Hello");
    c.apply(res, other);
    res.Refresh();
    res.AddBracket = true;
    EXPECT_EQ(res.GetMsg("Hello"), "Hello");
    // Auto-create is on for most of the setters, so a single stray translation would have created
    // one of these files.
    EXPECT_FALSE(FileExists(file_));
    EXPECT_FALSE(FileExists(other));
  }
  // Switching off stops the translations.
  res_->MsgList.Add("Hello=Hello");
  // Activation finds no file and writes "Hello=Hello". The file replaced below offers "Hallo",
  // which neither the refresh nor the setter may pick up once the component is off.
  res_->SetActive(true);
  res_->SetActive(false);
  WriteBytes(file_, LangSection(kSection, {"Hello=Hallo"}));
  res_->Refresh();
  res_->SetIgnoreEmptyString(true);
  EXPECT_EQ(res_->GetMsg("Hello"), "Hello");
}

// --- The message table ---

using LangMsgResTest = LangResTest;

// emptyWritten is the stored value of the built-in message that has no text: an empty string when
// it is written, nullopt when it is left out.
struct MsgTranslateCase {
  const char* what;
  bool ignoreEmpty;
  std::optional<std::string> emptyWritten;
};

TEST_F(LangMsgResTest, TranslateReplacesTheTextsTheFileHasAndCompletesTheFile) {
  const std::vector<MsgTranslateCase> cases = {
      {"empty texts written", false, ""},
      {"empty texts left out", true, std::nullopt},
  };
  for (const MsgTranslateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Covers a plain translation, one in brackets, a key without a value and a comment line, which
    // has to survive when missing keys are added.
    WriteBytes(file_, LangSection(kSection, {"; translated", "Hello=你好", "Gbk=<  简体  >", "Blank="}));
    TFrmLangMsg form;
    TwkMsgLangRes res(&form);
    res.SetLangFileName(file_);
    res.SetIgnoreEmptyString(c.ignoreEmpty);
    TStringList builtIn;
    for (const char* line : {"Hello=Hello", "Bye=Good bye", "Empty=", "Gbk=中文", "Blank=Blank", "Eq=a=b"})
      builtIn.Add(line);
    res.SetMsgList(builtIn);
    // While inactive, assigning the list takes the lines over as they are; the translation comes
    // with activation.
    EXPECT_EQ(Lines(res.MsgList), Lines(builtIn));
    res.SetActive(true);

    // "Blank=" in the file counts as missing, so the built-in text stays and is stored. "Eq=a=b"
    // is split at its first equals sign, giving the name Eq and the value "a=b".
    EXPECT_EQ(Lines(res.MsgList), (std::vector<std::string>{"Hello=你好", "Bye=Good bye", "Empty=", "Gbk=  简体  ",
                                                             "Blank=Blank", "Eq=a=b"}));
    EXPECT_EQ(LangValue(file_, kSection, "Hello"), "你好");
    EXPECT_EQ(LangValue(file_, kSection, "Bye"), "Good bye");
    EXPECT_EQ(LangValue(file_, kSection, "Blank"), "Blank");
    EXPECT_EQ(LangValue(file_, kSection, "Eq"), "a=b");
    EXPECT_EQ(LangValue(file_, kSection, "Empty"), c.emptyWritten);
    EXPECT_NE(ReadBytes(file_).find("; translated\r\n"), std::string::npos);
  }
}

TEST_F(LangMsgResTest, TranslatingTwicePicksUpTheChangedFile) {
  res_->MsgList.Add("Hello=Hello");
  res_->MsgList.Add("Bye=Bye");
  WriteBytes(file_, LangSection(kSection, {"Hello=Hallo"}));
  res_->SetActive(true);
  // "Bye" was not in the file, so it keeps its text here and is added to the file, which the test
  // then replaces as a whole.
  EXPECT_EQ(Lines(res_->MsgList), (std::vector<std::string>{"Hello=Hallo", "Bye=Bye"}));
  WriteBytes(file_, LangSection(kSection, {"Hello=Salut", "Bye=Tschuess"}));
  res_->Refresh();
  EXPECT_EQ(Lines(res_->MsgList), (std::vector<std::string>{"Hello=Salut", "Bye=Tschuess"}));
}

TEST_F(LangMsgResTest, ChangedListOfAnActiveComponentIsTranslated) {
  WriteBytes(file_, LangSection(kSection, {"Late=Spaeter"}));
  res_->SetActive(true);
  // Changing the list directly is enough, with no refresh: the component follows its list. "Late"
  // is found in the file, "New" is not and gets stored.
  res_->MsgList.Add("Late=Late");
  res_->MsgList.Add("New=Fresh");
  EXPECT_EQ(Lines(res_->MsgList), (std::vector<std::string>{"Late=Spaeter", "New=Fresh"}));
  EXPECT_EQ(LangValue(file_, kSection, "New"), "Fresh");
}

TEST_F(LangMsgResTest, AssignedListKeepsItsOwnLookupRules) {
  // The source list's sorting and case rule are not the table's.
  TStringList source;
  source.CaseSensitive = true;
  // Sorting puts Alpha before Zeta although Zeta is added first; the table takes over that order
  // but not the sorting itself.
  source.SetSorted(true);
  source.Add("Zeta=Last");
  source.Add("Alpha=First");
  WriteBytes(file_, LangSection(kSection, {"Zeta=Letzte"}));
  res_->SetActive(true);
  // Translating replaces the text of a line already in the list, and that has to work even though
  // the source list is sorted.
  ASSERT_NO_THROW(res_->SetMsgList(source));
  EXPECT_EQ(Lines(res_->MsgList), (std::vector<std::string>{"Alpha=First", "Zeta=Letzte"}));
  // The source tells case apart, the table must not: lower and upper case names both find their
  // line.
  EXPECT_EQ(res_->GetMsg("zeta"), "Letzte");
  EXPECT_EQ(res_->GetMsg("ALPHA"), "First");

  // The same for the lines a table is built with.
  TFrmLangMsg form;
  auto* built = new TwkMsgLangRes(&form, true, source);
  ASSERT_NO_THROW(built->SetLangFileName(file_));
  EXPECT_EQ(built->GetMsg("zeta"), "Letzte");
  EXPECT_EQ(built->GetMsg("alpha"), "First");
  built->MsgList.Add("Beta=Second");
  // "Beta" lands at the end instead of between the other two, which shows that the table did not
  // become a sorted list.
  EXPECT_EQ(Lines(built->MsgList), (std::vector<std::string>{"Alpha=First", "Zeta=Letzte", "Beta=Second"}));
}

TEST_F(LangMsgResTest, GetMsgFindsTheFirstLineOfTheNameIgnoringCase) {
  // Two lines share a name in different case, one has an empty text and one has no equals sign.
  // The lookups below also try "Hell", which must not match as the beginning of "Hello", and an
  // empty name.
  for (const char* line : {"Hello=First", "HELLO=Second", "Other=中文", "Empty=", "NoValue"}) res_->MsgList.Add(line);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello", "First"}, {"hello", "First"}, {"HELLO", "First"}, {"Other", "中文"},
      {"Empty", ""},      {"Hell", ""},       {"Missing", ""},    {"", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(res_->GetMsg(name), text);
  }
}

// The installed table is program-wide: each test removes its own.
class LangMsgTableTest : public LangResTest {
 protected:
  // Runs before the fixture's form deletes the table, and also when a failed assertion ends the
  // test early, so the next test starts with nothing installed.
  void TearDown() override { InstallMessageTable(nullptr); }
};

TEST_F(LangMsgTableTest, GetLangStringReadsTheInstalledTableWithLineBreaks) {
  // Both translations carry the break as the six characters "#13#10"; "rsThree" has two of them,
  // so replacing just the first would show.
  WriteBytes(file_, LangSection(kSection, {"rsTwo=第一行#13#10第二行", "rsThree=a#13#10b#13#10c"}));
  for (const char* line : {"rsTwo=Line one#13#10Line two", "rsThree=x", "rsPlain=纯文本", "rsHalf=a#13b#10c",
                           "rsEdge=#13#10"})
    res_->MsgList.Add(line);
  res_->SetActive(true);

  // An active, translated table is not enough; the global lookup answers from the installed one
  // only.
  EXPECT_EQ(GetLangString("rsTwo"), "");  // nothing installed yet
  InstallMessageTable(res_);
  EXPECT_EQ(MessageTable(), res_);
  // Only the complete sequence turns into a line break: "a#13b#10c" comes back unchanged, while a
  // text consisting of nothing but the sequence becomes a bare CRLF.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rsTwo", "第一行\r\n第二行"}, {"rstwo", "第一行\r\n第二行"}, {"rsThree", "a\r\nb\r\nc"},
      {"rsPlain", "纯文本"},         {"rsHalf", "a#13b#10c"},        {"rsEdge", "\r\n"},
      {"rsUnknown", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetLangString(name), text);
  }
  // The table itself keeps the six characters.
  EXPECT_EQ(res_->GetMsg("rsTwo"), "第一行#13#10第二行");

  InstallMessageTable(nullptr);
  EXPECT_EQ(MessageTable(), nullptr);
  EXPECT_EQ(GetLangString("rsPlain"), "");
}

// A translation is formatted only when its conversions fit the arguments;
// one that does not gives way to the built-in text and is logged once.
TEST_F(LangMsgTableTest, FormatLangStringFallsBackToTheBuiltInTextWhenATranslationDoesNotFit) {
  // The arguments are a number and a text. "rsBadKinds" asks for a text where the number stands,
  // "rsMore" has three conversions for two arguments, and "rsTwoLines" has the right kinds in the
  // wrong order. "rsFewer" leaves the second argument unused, which is allowed.
  WriteBytes(file_, LangSection(kSection, {"rsFits=%d 秒后%s", "rsFewer=%d 秒后", "rsBadKinds=%s%s%s%n",
                                           "rsMore=%d %s %s", "rsTwoLines=%s#13#10%d"}));
  for (const char* line : {"rsFits=In %d s: %s", "rsFewer=Later: %d", "rsBadKinds=In %d s: %s", "rsMore=In %d s: %s",
                           "rsTwoLines=In %d s: %s", "rsUntranslated=%d: %s"})
    res_->MsgList.Add(line);
  res_->SetActive(true);
  InstallMessageTable(res_);
  const std::string log = dir_ / "program.log";
  // The log settings are program-wide, so they are saved here and put back after the loop. The
  // checks in between do not end the test, so the restoring lines are reached.
  const auto autoLog = g_AutoLog;
  const std::string logFile = g_LogFile;
  g_AutoLog = true;
  g_LogFile = log;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rsFits", "15 秒后注销"},         {"rsFewer", "15 秒后"},  // fewer conversions than arguments fit
      {"rsBadKinds", "In 15 s: 注销"},   {"rsMore", "In 15 s: 注销"},
      {"rsTwoLines", "In 15 s: 注销"},   {"rsUntranslated", "15: 注销"},
  };
  // The second round fails on the same translations again, which is what puts "logged once" to the
  // test.
  for (int round = 0; round < 2; ++round)
    for (const auto& [name, text] : cases) {
      SCOPED_TRACE(name);
      EXPECT_EQ(FormatLangString(name, {15, "注销"}), text);
    }
  g_AutoLog = autoLog;
  g_LogFile = logFile;
  const std::string logged = ReadBytes(log);
  for (const char* name : {"rsBadKinds", "rsMore", "rsTwoLines"}) {
    SCOPED_TRACE(name);
    // The log entry is located by the message name followed by an equals sign; a second hit after
    // the first would mean that a round was logged again.
    const size_t first = logged.find(std::string(name) + "=");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(logged.find(std::string(name) + "=", first + 1), std::string::npos) << "logged once";
  }
  EXPECT_EQ(logged.find("rsFits"), std::string::npos);
  EXPECT_EQ(GetLangString("rsBadKinds"), "%s%s%s%n") << "the table keeps the translation";
}

}  // namespace

#include "LangResTest.moc"

// Stands after the anonymous namespace, whose fixture and helpers remain visible to the end of the
// same source file. The component stays inactive, so each answer below comes from the list alone.
TEST_F(LangMsgResTest, LookupsFollowEveryChangeOfTheList) {
  // The first line of a name wins; names are ASCII-case-blind, GBK trail bytes kept.
  TStringList lines;
  // A GBK trail byte can have the value of an ASCII letter, so folding case byte by byte could
  // turn one character into another.
  for (const char* line : {"Week=One", "WEEK=Two", "星期=周", "NoValue"}) lines.Add(line);
  res_->SetMsgList(lines);
  EXPECT_EQ(res_->GetMsg("week"), "One");
  EXPECT_EQ(res_->GetMsg("星期"), "周");
  EXPECT_EQ(res_->GetMsg("NoValue"), "");
  EXPECT_EQ(res_->GetMsg("Missing"), "");

  // With the first line gone, the next one of the same name, "WEEK=Two", becomes the answer; a
  // remembered position would now point at the wrong line.
  res_->MsgList.Delete(0);
  EXPECT_EQ(res_->GetMsg("Week"), "Two");
  // Index 0 is the former second line, so this changes the text of the line that is currently
  // found.
  res_->MsgList.SetString(0, "Week=Three");
  EXPECT_EQ(res_->GetMsg("Week"), "Three");
  // This name was looked up before without success, and that earlier miss must not hide the new
  // line.
  res_->MsgList.Add("Missing=Found");
  EXPECT_EQ(res_->GetMsg("missing"), "Found");
  res_->MsgList.Clear();
  EXPECT_EQ(res_->GetMsg("Week"), "");
}
