/*
 * Runs a language component against a form with many kinds of widget and checks both directions:
 * texts in the ini file reach the widgets, and texts the file lacks are written to it from the
 * widgets. The fixture ties one form, one component and one file in a temporary folder together;
 * table-driven tests build a fresh form for each row. A test sets the file and the switches first,
 * then calls SetActive(true) for the first pass and Refresh() for another. The expected key lists
 * follow the order in which the form's constructor creates its children, so the two must change
 * together.
 */
#include "wkUnits/wkFormLangRes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Timer.h"
#include "tests/FileWrites.h"
#include "tests/TestSupport.h"
#include "tests/wkUnits/LangTestSupport.h"

// A form with one component of each kind the form component knows, created
// in the order of their declaration.
class TFrmLangForm : public QWidget {
  Q_OBJECT
 public:
  // Creation order matters here: the first test compares the stored keys as an ordered list. The
  // contents of a container follow it directly, so chkAuto comes between gbOptions and cbMode. A
  // component added or moved here needs the same change in the key lists below.
  TFrmLangForm() {
    // The object name is the prefix of the form's own keys, as in FrmLang_Caption, while the
    // section of the file is named after the class, TFrmLangForm.
    setObjectName("FrmLang");
    setWindowTitle("Test form");
    setToolTip("Form hint");
    btnOK = Named(new QPushButton("OK", this), "btnOK");
    btnOK->setToolTip("Confirm");
    lblName = Named(new QLabel("Name:", this), "lblName");
    gbOptions = Named(new QGroupBox("Options", this), "gbOptions");
    chkAuto = Named(new QCheckBox("Auto start", gbOptions), "chkAuto");
    cbMode = Named(new QComboBox(this), "cbMode");
    cbMode->addItems({"Fast", "Slow"});
    lbColors = Named(new QListWidget(this), "lbColors");
    lbColors->addItems({"Red", "Green"});
    pcPages = Named(new QTabWidget(this), "pcPages");
    // A page is made without a parent. addTab() below puts it into the tab widget, which then owns
    // it together with btnApply.
    tsGeneral = Named(new QWidget, "tsGeneral");
    btnApply = Named(new QPushButton("Apply", tsGeneral), "btnApply");
    pcPages->addTab(tsGeneral, "General");
    pcPages->addTab(Named(new QWidget, "tsAdvanced"), "Advanced");
    edName = Named(new QLineEdit("John", this), "edName");
    mmNotes = Named(new QPlainTextEdit("first\nsecond", this), "mmNotes");
    splMain = Named(new QSplitter(this), "splMain");
    splMain->setToolTip("Drag");
    // Neither timer is kept in a field, because no test reads one. They are here so that a key
    // starting with "tmr" would show up if the walk took timers for components.
    Named(new QTimer(this), "tmrTick");
    Named(new vcl::TTimer(this, 1000, false), "tmrSlow");
    actOpen = Named(new QAction("Open", this), "actOpen");
    pmPopup = Named(new QMenu(this), "pmPopup");
    pmPopup->setTitle("Popup");
    // This action belongs to the menu, while actOpen belongs to the form itself. That difference
    // decides which of the two is translated.
    miPopupItem = Named(pmPopup->addAction("Popup item"), "miPopupItem");
    miPopupItem->setToolTip("Item hint");

    // Column 0 of a row is its item caption and column 1 its first sub-item, so "1 KB" is stored
    // under lvFiles_SubItem[0]Caption[0].
    lvFiles = Named(new vcl::TListView(this), "lvFiles");
    lvFiles->setToolTip("Files");
    lvFiles->setHeaderLabels({"Name", "Size"});
    new QTreeWidgetItem(lvFiles, QStringList{"a.txt", "1 KB"});
    new QTreeWidgetItem(lvFiles, QStringList{"b.txt", "2 KB"});

    tvTree = Named(new vcl::TTreeView(this), "tvTree");
    tvTree->setToolTip("Tree");
    // Nodes are numbered depth first over the whole tree: Root 0, Child1 1, Grand 2, Child2 3,
    // Other 4. Grand comes before Child2 although it lies one level deeper.
    auto* root = new QTreeWidgetItem(tvTree, QStringList{"Root"});
    auto* child = new QTreeWidgetItem(root, QStringList{"Child1"});
    new QTreeWidgetItem(child, QStringList{"Grand"});
    new QTreeWidgetItem(root, QStringList{"Child2"});
    new QTreeWidgetItem(tvTree, QStringList{"Other"});

    // A header view shows the labels of its model and does not own that model, so the form is made
    // the parent. No rows are needed for three horizontal sections, and no columns for the two
    // vertical ones below.
    days = new QStandardItemModel(0, 3, this);
    days->setHorizontalHeaderLabels({"Mon", "Tue", "Wed"});
    hdrDays = Named(new QHeaderView(Qt::Horizontal, this), "hdrDays");
    hdrDays->setModel(days);
    hours = new QStandardItemModel(2, 0, this);
    hours->setVerticalHeaderLabels({"AM", "PM"});
    hdrHours = Named(new QHeaderView(Qt::Vertical, this), "hdrHours");
    hdrHours->setModel(hours);

    grid = new QStandardItemModel(1, 2, this);
    grid->setHorizontalHeaderLabels({"Code", "Title"});
    dbGrid = Named(new QTableView(this), "dbGrid");
    dbGrid->setModel(grid);
    dbGrid->setToolTip("Grid");
    // A table without a model has no columns to name. The walk has to get past its null model, and
    // no key of dbNoModel is expected in the file.
    Named(new QTableView(this), "dbNoModel");
  }

  // Returns the pointer it was given with its concrete type, so a widget can be created, named and
  // stored in one expression.
  template <typename T>
  static T* Named(T* object, const char* name) {
    object->setObjectName(name);
    return object;
  }

  // Every text the form shows, in one list.
  QStringList Texts() const {
    // The list also holds texts that the default settings leave alone, such as hints, the edit's
    // text and the menu title. Comparing it before and after a pass therefore shows unwanted
    // changes as well as missing ones.
    QStringList t{windowTitle(),       toolTip(),           btnOK->text(),       btnOK->toolTip(),
                  lblName->text(),     gbOptions->title(),  chkAuto->text(),     cbMode->itemText(0),
                  cbMode->itemText(1), lbColors->item(0)->text(), lbColors->item(1)->text(),
                  pcPages->tabText(0), pcPages->tabText(1), btnApply->text(),    edName->text(),
                  mmNotes->toPlainText(), splMain->toolTip(), actOpen->text(),   pmPopup->title(),
                  miPopupItem->text(), miPopupItem->toolTip()};
    t << ListViewTexts() << TreeTexts();
    // The counts 3, 2 and 2 are the section counts of the models built in the constructor. The
    // labels are read from the models, so a translated header has to arrive there.
    for (int i = 0; i < 3; ++i) t << days->headerData(i, Qt::Horizontal).toString();
    for (int i = 0; i < 2; ++i) t << hours->headerData(i, Qt::Vertical).toString();
    for (int i = 0; i < 2; ++i) t << grid->headerData(i, Qt::Horizontal).toString();
    return t;
  }
  // Gives the hint, the two column titles and then each row as caption and sub-item. The list view
  // test builds its expected list in the same order.
  QStringList ListViewTexts() const {
    QStringList t{lvFiles->toolTip(), lvFiles->headerItem()->text(0), lvFiles->headerItem()->text(1)};
    for (int i = 0; i < lvFiles->topLevelItemCount(); ++i)
      t << lvFiles->topLevelItem(i)->text(0) << lvFiles->topLevelItem(i)->text(1);
    return t;
  }
  // Puts the hint first, then the nodes of all levels in one flat list, so the text of node i
  // stands at index i + 1.
  QStringList TreeTexts() const {
    QStringList t{tvTree->toolTip()};
    for (QTreeWidgetItem* node : vcl::TreeNodes(tvTree)) t << node->text(0);
    return t;
  }

  // These pointers do not own anything. The objects live in the form's parent and child tree and
  // go away with it.
  QPushButton* btnOK;
  QLabel* lblName;
  QGroupBox* gbOptions;
  QCheckBox* chkAuto;
  QComboBox* cbMode;
  QListWidget* lbColors;
  QTabWidget* pcPages;
  QWidget* tsGeneral;
  QPushButton* btnApply;
  QLineEdit* edName;
  QPlainTextEdit* mmNotes;
  QSplitter* splMain;
  QAction* actOpen;
  QMenu* pmPopup;
  QAction* miPopupItem;
  vcl::TListView* lvFiles;
  vcl::TTreeView* tvTree;
  QStandardItemModel* days;
  QHeaderView* hdrDays;
  QStandardItemModel* hours;
  QHeaderView* hdrHours;
  QStandardItemModel* grid;
  QTableView* dbGrid;
};

namespace {

const std::string kSection = "TFrmLangForm";

using Keys = std::vector<std::string>;

// Keeps the order of the parts and drops no duplicates, so the result can be compared with the
// keys in file order. An empty part adds nothing, which lets a test leave out a group with Keys{}.
Keys Concat(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The form and its (inactive) language component over lang.ini in a fresh
// folder.
class LangFormResTest : public ::testing::Test {
 protected:
  // Only the file name is set here. The component stays inactive, so a test can still write the
  // file and set switches before the first pass.
  LangFormResTest() { res_->SetLangFileName(file_); }

  void WriteLang(std::initializer_list<std::string> lines) { WriteBytes(file_, LangSection(kSection, lines)); }
  // A missing key gives nullopt and a key with an empty value gives "". Tests on empty texts and
  // ignored components depend on that difference.
  std::optional<std::string> Stored(const std::string& key) const { return LangValue(file_, kSection, key); }
  Keys StoredKeys() const { return LangKeys(file_, kSection); }

  // The order of these members matters: file_ is built from dir_, and res_ takes the address of
  // form_. Destruction runs the other way, so the form is gone before the folder is.
  TempDir dir_;
  const std::string file_ = dir_ / "lang.ini";
  TFrmLangForm form_;
  TwkFormLangRes* res_ = new TwkFormLangRes(&form_);
};

const Keys kFontKeys = {"FrmLang_FontName", "FrmLang_FontSize", "FrmLang_FontCharset"};
const Keys kListViewHead = {"lvFiles_ColumnCaption[0]", "lvFiles_ColumnCaption[1]"};
// The first index is the row and the index after "Caption" is the sub-item, counted without the
// caption column. Row 1 of the form thus gives ItemCaption[1] = "b.txt" and SubItem[1]Caption[0] =
// "2 KB".
const Keys kListViewItems = {"lvFiles_ItemCaption[0]", "lvFiles_SubItem[0]Caption[0]", "lvFiles_ItemCaption[1]",
                             "lvFiles_SubItem[1]Caption[0]"};
const Keys kTreeItems = {"tvTree_ItemText[0]", "tvTree_ItemText[1]", "tvTree_ItemText[2]", "tvTree_ItemText[3]",
                         "tvTree_ItemText[4]"};
const Keys kHeaders = {"hdrDays_SectionsText[0]",  "hdrDays_SectionsText[1]",  "hdrDays_SectionsText[2]",
                       "hdrHours_SectionsText[0]", "hdrHours_SectionsText[1]", "dbGrid_ColumnsCaption[0]",
                       "dbGrid_ColumnsCaption[1]"};
// Every key of the form with the default settings, after the font keys.
const Keys kDefaultKeys = {"FrmLang_Caption", "btnOK_Caption",     "lblName_Caption",  "gbOptions_Caption",
                           "chkAuto_Caption", "cbMode_Items[0]",   "cbMode_Items[1]",  "lbColors_Items[0]",
                           "lbColors_Items[1]", "pcPages_Tabs[0]", "pcPages_Tabs[1]",  "btnApply_Caption",
                           "actOpen_Caption"};

// With no file at the start, each lookup falls back to the text the widget already shows, and that
// text is what gets written. The form must therefore look the same afterwards, font included.
TEST_F(LangFormResTest, NewFileGetsEveryBuiltInTextInCreationOrder) {
  const QStringList before = form_.Texts();
  const QFont font = form_.font();
  res_->SetActive(true);

  EXPECT_EQ(form_.Texts(), before);
  EXPECT_EQ(form_.font().family(), font.family());
  EXPECT_EQ(form_.font().pointSize(), font.pointSize());
  EXPECT_EQ(StoredKeys(), Concat({kFontKeys, kDefaultKeys, kHeaders}));
  EXPECT_EQ(Stored("FrmLang_FontName"), FromQ(font.family()));
  EXPECT_EQ(Stored("FrmLang_FontSize"), IntToStr(font.pointSize()));
  EXPECT_EQ(Stored("FrmLang_FontCharset"), "1");
  EXPECT_EQ(Stored("FrmLang_Caption"), "Test form");
  EXPECT_EQ(Stored("chkAuto_Caption"), "Auto start");
  EXPECT_EQ(Stored("cbMode_Items[1]"), "Slow");
  EXPECT_EQ(Stored("pcPages_Tabs[0]"), "General");
  EXPECT_EQ(Stored("pmPopup_Caption"), std::nullopt) << "a pop-up menu has no caption";
  EXPECT_EQ(Stored("hdrHours_SectionsText[1]"), "PM");
  EXPECT_EQ(Stored("dbGrid_ColumnsCaption[0]"), "Code");

  // Everything the walk reads is in the file now: a second pass adds nothing.
  const std::string content = ReadBytes(file_);
  res_->Refresh();
  EXPECT_EQ(ReadBytes(file_), content);
  EXPECT_EQ(form_.Texts(), before);
}

// Names are added to the property lists, not put in place of the defaults, so Caption and Items
// keys are still expected beside Hint, Text and Lines. Lines gives one key per line:
// "first\nsecond" becomes mmNotes_Lines[0] and mmNotes_Lines[1].
TEST_F(LangFormResTest, AllSwitchesOnReadEveryKindOfKey) {
  res_->StringProperties.Add("Hint");
  res_->StringProperties.Add("Text");
  res_->StringsProperties.Add("Lines");
  res_->IncludeListViewHead = true;
  res_->IncludeListViewItems = true;
  res_->IncludeTreeViewItems = true;
  res_->SetActive(true);

  // List views, trees, headers and grids have no hint. (A tab widget keeps
  // its current page last among its children, so the order is not checked.)
  Keys expected = Concat({kFontKeys,
                                {"FrmLang_Caption", "FrmLang_Hint", "btnOK_Caption", "btnOK_Hint", "lblName_Caption",
                                 "lblName_Hint", "gbOptions_Caption", "gbOptions_Hint", "chkAuto_Caption",
                                 "chkAuto_Hint", "cbMode_Hint", "cbMode_Items[0]", "cbMode_Items[1]", "lbColors_Hint",
                                 "lbColors_Items[0]", "lbColors_Items[1]", "pcPages_Hint", "pcPages_Tabs[0]",
                                 "pcPages_Tabs[1]", "tsGeneral_Hint", "btnApply_Caption", "btnApply_Hint",
                                 "tsAdvanced_Hint", "edName_Hint", "edName_Text", "mmNotes_Hint", "mmNotes_Lines[0]",
                                 "mmNotes_Lines[1]", "actOpen_Caption", "actOpen_Hint", "pmPopup_Hint"},
                                kListViewHead, kListViewItems, kTreeItems, kHeaders});
  Keys stored = StoredKeys();
  // Sorting removes the order from the comparison but not the counts: a key stored twice would
  // still make the two vectors differ.
  std::sort(stored.begin(), stored.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(stored, expected);
}

// One key of the file and the text it must reach.
struct KeyCase {
  // The raw value in the file and the text on the widget are kept apart because brackets around a
  // value are stripped on reading: "<  padded hint  >" is shown as "  padded hint  ", with its
  // blanks.
  std::string key, stored;
  QString shown;
  std::function<QString(const TFrmLangForm&)> text;
};

TEST_F(LangFormResTest, FileTextsReplaceTheBuiltInTexts) {
  const std::vector<KeyCase> cases = {
      {"FrmLang_Caption", "测试窗体", ToQ("测试窗体"), [](auto& f) { return f.windowTitle(); }},
      {"FrmLang_Hint", "Form tip", "Form tip", [](auto& f) { return f.toolTip(); }},
      {"btnOK_Caption", "确定", ToQ("确定"), [](auto& f) { return f.btnOK->text(); }},
      {"btnOK_Hint", "<  padded hint  >", "  padded hint  ", [](auto& f) { return f.btnOK->toolTip(); }},
      {"lblName_Caption", "姓名：", ToQ("姓名："), [](auto& f) { return f.lblName->text(); }},
      {"gbOptions_Caption", "Choices", "Choices", [](auto& f) { return f.gbOptions->title(); }},
      {"chkAuto_Caption", "Start itself", "Start itself", [](auto& f) { return f.chkAuto->text(); }},
      {"cbMode_Items[1]", "慢", ToQ("慢"), [](auto& f) { return f.cbMode->itemText(1); }},
      {"lbColors_Items[0]", "Rot", "Rot", [](auto& f) { return f.lbColors->item(0)->text(); }},
      {"pcPages_Tabs[1]", "高级", ToQ("高级"), [](auto& f) { return f.pcPages->tabText(1); }},
      {"btnApply_Caption", "应用", ToQ("应用"), [](auto& f) { return f.btnApply->text(); }},
      {"edName_Text", "Jane", "Jane", [](auto& f) { return f.edName->text(); }},
      {"mmNotes_Lines[1]", "zweite", "zweite", [](auto& f) { return f.mmNotes->toPlainText().split('\n').value(1); }},
      {"actOpen_Caption", "打开", ToQ("打开"), [](auto& f) { return f.actOpen->text(); }},
      {"hdrDays_SectionsText[2]", "周三", ToQ("周三"),
       [](auto& f) { return f.days->headerData(2, Qt::Horizontal).toString(); }},
      {"hdrHours_SectionsText[0]", "上午", ToQ("上午"),
       [](auto& f) { return f.hours->headerData(0, Qt::Vertical).toString(); }},
      {"dbGrid_ColumnsCaption[1]", "标题", ToQ("标题"),
       [](auto& f) { return f.grid->headerData(1, Qt::Horizontal).toString(); }},
  };
  // The section is put together by hand because the lines come from a vector built at run time,
  // while WriteLang() takes only a braced list.
  std::string content = "[" + kSection + "]\r\n";
  for (const KeyCase& c : cases) content += c.key + "=" + c.stored + "\r\n";
  WriteBytes(file_, content);
  res_->StringProperties.Add("Hint");
  res_->StringProperties.Add("Text");
  res_->StringsProperties.Add("Lines");
  res_->SetActive(true);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.text(form_), c.shown);
    // A value found in the file must stay as it was, brackets included, even though the same pass
    // adds other keys around it.
    EXPECT_EQ(Stored(c.key), c.stored);
  }
  // Texts the file does not have stay, and are written.
  EXPECT_EQ(form_.cbMode->itemText(0), "Fast");
  EXPECT_EQ(form_.mmNotes->toPlainText().split('\n').value(0), "first");
  EXPECT_EQ(Stored("cbMode_Items[0]"), "Fast");
  // The label has no tool tip, and an empty text is stored too as long as empty strings are not
  // ignored.
  EXPECT_EQ(Stored("lblName_Hint"), "");
}

TEST_F(LangFormResTest, MissingFolderLeavesTheFormAsItIs) {
  const QStringList before = form_.Texts();
  // Replaces the path set by the fixture with one whose folder does not exist. The pass can
  // neither read nor write there, and it must not throw or create the folder.
  res_->SetLangFileName(dir_ / "missing/lang.ini");
  res_->IncludeListViewHead = res_->IncludeListViewItems = res_->IncludeTreeViewItems = true;
  EXPECT_NO_THROW(res_->SetActive(true));
  EXPECT_EQ(form_.Texts(), before);
  EXPECT_FALSE(DirectoryExists(dir_ / "missing"));
}

// The file lacks nearly all keys, so a pass that wrote anything would change its bytes. Reading
// still works: btnOK takes "Go" from the file, and lblName falls back to its own text.
TEST_F(LangFormResTest, NoAutoCreateReadsButNeverWrites) {
  WriteLang({"btnOK_Caption=Go"});
  const std::string content = ReadBytes(file_);
  res_->SetAutoCreateMode(false);
  res_->SetActive(true);
  EXPECT_EQ(form_.btnOK->text(), "Go");
  EXPECT_EQ(form_.lblName->text(), "Name:");
  EXPECT_EQ(ReadBytes(file_), content);
}

struct FormCaptionCase {
  bool ignore;
  QString title;
  std::optional<std::string> stored;
};

TEST_F(LangFormResTest, IgnoreFormCaptionLeavesOnlyTheFormsOwnCaption) {
  for (const FormCaptionCase& c : std::vector<FormCaptionCase>{{false, "Translated", "Translated"},
                                                               {true, "Test form", std::nullopt}}) {
    SCOPED_TRACE(c.ignore);
    // Each row needs a new form, because a pass changes the texts that the next row would take for
    // the built-in ones. The fixture's own form stays inactive here.
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    // The rows share one file. Without this, the row that ignores the caption would find the
    // FrmLang_Caption left by the row before it.
    DeleteFile(file_);
    res->SetLangFileName(file_);
    res->IgnoreFormCaption = c.ignore;
    res->SetActive(true);  // a new file
    EXPECT_EQ(Stored("FrmLang_Caption").has_value(), !c.ignore);
    // Ignoring the caption does not ignore the form: its font keys are still written.
    EXPECT_EQ(Stored("FrmLang_FontName").has_value(), true);

    WriteLang({"FrmLang_Caption=Translated", "btnOK_Caption=Go", "gbOptions_Caption=Choices"});
    res->Refresh();
    EXPECT_EQ(form.windowTitle(), c.title);
    EXPECT_EQ(form.btnOK->text(), "Go");
    EXPECT_EQ(form.gbOptions->title(), "Choices");
    // An ignored caption is not removed from the file either; the line is there, but the title
    // does not take it.
    EXPECT_EQ(Stored("FrmLang_Caption"), "Translated");
  }
}

// The three flags state whether a component takes part at all. Each is checked twice: whether its
// key is written to a new file, and whether its text is taken from an existing one.
struct IgnoreCase {
  const char* what;
  std::vector<std::string> names;
  bool assign;  // filled by assigning another list, not by adding
  bool okTranslated, groupTranslated, checkTranslated;
};

// A name has to match in full and in case: "btnok", "btn" and "btnOK " with a trailing blank all
// leave btnOK translated. Ignoring gbOptions does not reach chkAuto inside it.
TEST_F(LangFormResTest, IgnoreControlsNamesExactlyTheComponentsLeftAlone) {
  const std::vector<IgnoreCase> cases = {
      {"exact name", {"btnOK"}, false, false, true, true},
      {"other case", {"btnok", "BTNOK"}, false, true, true, true},
      {"other case, assigned", {"btnok"}, true, true, true, true},
      {"exact name, assigned", {"btnOK"}, true, false, true, true},
      {"part of the name", {"btn", "OK", "btnOK "}, false, true, true, true},
      {"a container leaves its contents", {"gbOptions"}, false, true, false, true},
      {"several", {"chkAuto", "btnOK"}, false, false, true, false},
  };
  for (const IgnoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    // Both ways of filling the list are tried, since names must be compared by case even after the
    // contents of another list were assigned.
    if (c.assign) {
      TStringList names;
      for (const std::string& n : c.names) names.Add(n);
      res->IgnoreControls.Assign(names);
    } else {
      for (const std::string& n : c.names) res->IgnoreControls.Add(n);
    }
    DeleteFile(file_);
    res->SetActive(true);
    EXPECT_EQ(Stored("btnOK_Caption").has_value(), c.okTranslated);
    EXPECT_EQ(Stored("gbOptions_Caption").has_value(), c.groupTranslated);
    EXPECT_EQ(Stored("chkAuto_Caption").has_value(), c.checkTranslated);

    // The file now offers a translation for all three, so a text that stays built-in shows that
    // the component was skipped on reading, not that its key was missing.
    WriteLang({"btnOK_Caption=Go", "gbOptions_Caption=Choices", "chkAuto_Caption=By itself"});
    res->Refresh();
    EXPECT_EQ(form.btnOK->text(), c.okTranslated ? "Go" : "OK");
    EXPECT_EQ(form.gbOptions->title(), c.groupTranslated ? "Choices" : "Options");
    EXPECT_EQ(form.chkAuto->text(), c.checkTranslated ? "By itself" : "Auto start");
  }
}

TEST_F(LangFormResTest, SplittersTimersAndMenuItemsAreNotComponents) {
  res_->StringProperties.Add("Hint");
  res_->SetActive(true);  // a new file
  for (const std::string& key : StoredKeys()) {
    SCOPED_TRACE(key);
    // rfind() with position 0 can match only at the very start, so a prefix found later in the key
    // gives npos and passes.
    for (const char* prefix : {"spl", "tmr", "mi"}) EXPECT_NE(key.rfind(prefix, 0), 0u);
  }
  // An action of the form itself is one.
  EXPECT_TRUE(Stored("actOpen_Hint").has_value());

  // The keys exist and Hint is switched on, so only the kind and place of a component can keep its
  // text back. actOpen is a direct child of the form and is translated; miPopupItem sits in the
  // menu and is not.
  WriteLang({"splMain_Hint=X", "miPopupItem_Caption=X", "miPopupItem_Hint=X", "actOpen_Hint=Opens a file"});
  res_->Refresh();
  EXPECT_EQ(form_.splMain->toolTip(), "Drag");
  EXPECT_EQ(form_.miPopupItem->text(), "Popup item");
  EXPECT_EQ(form_.miPopupItem->toolTip(), "Item hint");
  EXPECT_EQ(form_.actOpen->toolTip(), "Opens a file");
}

struct ListViewCase {
  bool head, items;
};

TEST_F(LangFormResTest, ListViewGetsOnlyTheStepsSwitchedOn) {
  const QStringList builtIn = form_.ListViewTexts();
  for (const ListViewCase& c : std::vector<ListViewCase>{{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << "head " << c.head << ", items " << c.items);
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    // Hint is switched on to show that a list view has none for the walk: no lvFiles_Hint is
    // written, and "Dateien" below never replaces "Files".
    res->StringProperties.Add("Hint");
    res->IncludeListViewHead = c.head;
    res->IncludeListViewItems = c.items;
    DeleteFile(file_);
    res->SetActive(true);
    Keys lvKeys;
    // Only the list view's keys are kept, in file order, so the check also covers that the column
    // titles are written before the rows.
    for (const std::string& key : StoredKeys())
      if (key.rfind("lvFiles", 0) == 0) lvKeys.push_back(key);
    EXPECT_EQ(lvKeys, Concat({c.head ? kListViewHead : Keys{}, c.items ? kListViewItems : Keys{}}));
    EXPECT_EQ(form.ListViewTexts(), builtIn);

    WriteLang({"lvFiles_Hint=Dateien", "lvFiles_ColumnCaption[0]=名称", "lvFiles_ColumnCaption[1]=大小",
               "lvFiles_ItemCaption[0]=甲.txt", "lvFiles_SubItem[0]Caption[0]=<1 KB >", "lvFiles_ItemCaption[1]=乙.txt",
               "lvFiles_SubItem[1]Caption[0]=2 MB"});
    res->Refresh();
    // The file holds all the keys in every round, so only the switches decide. With head off and
    // items on, the titles stay "Name" and "Size" while the rows change; "<1 KB >" arrives as "1
    // KB " with its last blank.
    const QStringList expected{"Files",
                               c.head ? ToQ("名称") : "Name",
                               c.head ? ToQ("大小") : "Size",
                               c.items ? ToQ("甲.txt") : "a.txt",
                               c.items ? "1 KB " : "1 KB",
                               c.items ? ToQ("乙.txt") : "b.txt",
                               c.items ? "2 MB" : "2 KB"};
    EXPECT_EQ(form.ListViewTexts(), expected);
  }
}

TEST_F(LangFormResTest, TreeViewNodesInAbsoluteOrder) {
  const QStringList builtIn = form_.TreeTexts();
  for (bool include : {false, true}) {
    SCOPED_TRACE(include);
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    // As with the list view, the hint must stay out: "Tree" is expected in both rounds although
    // the file has tvTree_Hint.
    res->StringProperties.Add("Hint");
    res->IncludeTreeViewItems = include;
    DeleteFile(file_);
    res->SetActive(true);
    Keys treeKeys;
    for (const std::string& key : StoredKeys())
      if (key.rfind("tvTree", 0) == 0) treeKeys.push_back(key);
    EXPECT_EQ(treeKeys, include ? kTreeItems : Keys{});
    if (include) {
      EXPECT_EQ(Stored("tvTree_ItemText[2]"), "Grand");
    }
    if (include) {
      EXPECT_EQ(Stored("tvTree_ItemText[4]"), "Other");
    }

    WriteLang({"tvTree_Hint=Baum", "tvTree_ItemText[0]=根", "tvTree_ItemText[1]=子一", "tvTree_ItemText[2]=孙",
               "tvTree_ItemText[3]=子二", "tvTree_ItemText[4]=其他"});
    res->Refresh();
    // With the switch off, the whole list has to equal the built-in one, although the file has a
    // text for each node.
    EXPECT_EQ(form.TreeTexts(), include ? (QStringList{"Tree", ToQ("根"), ToQ("子一"), ToQ("孙"), ToQ("子二"),
                                                       ToQ("其他")})
                                        : builtIn);
  }
}

struct FontCase {
  const char* what;
  std::vector<std::string> lines;
  QString family;  // empty: the built-in one
  int size;        // 0: the built-in one
  std::string charset;
};

TEST_F(LangFormResTest, OwnerFontFromTheFile) {
  const QFont builtIn = form_.font();
  // pointSize() is -1 for a font whose size was set in pixels. The rows that keep the size need a
  // real point size to compare with.
  ASSERT_GT(builtIn.pointSize(), 0);
  const std::vector<FontCase> cases = {
      {"face and size", {"FrmLang_FontName=Serif", "FrmLang_FontSize=14", "FrmLang_FontCharset=134"}, "Serif", 14,
       "134"},
      {"bracketed face", {"FrmLang_FontName=<Monospace>", "FrmLang_FontSize=<11>"}, "Monospace", 11, "1"},
      {"empty face and zero size keep", {"FrmLang_FontName=", "FrmLang_FontSize=0"}, "", 0, "1"},
      {"unreadable size keeps", {"FrmLang_FontSize=big"}, "", 0, "1"},
      {"negative size keeps", {"FrmLang_FontSize=-3"}, "", 0, "1"},
      {"nothing in the file", {}, "", 0, "1"},
  };
  // A face or size is used only if it makes sense: an empty name, 0, -3 and "big" all leave the
  // built-in value. "<11>" loses its brackets before it is read as a number and gives 11. The
  // charset is kept if the file has one, 134 in the first row, and otherwise written as 1.
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    std::string content = "[" + kSection + "]\r\n";
    for (const std::string& line : c.lines) content += line + "\r\n";
    WriteBytes(file_, content);
    res->SetActive(true);
    EXPECT_EQ(form.font().family(), c.family.isEmpty() ? builtIn.family() : c.family);
    EXPECT_EQ(form.font().pointSize(), c.size ? c.size : builtIn.pointSize());
    EXPECT_EQ(Stored("FrmLang_FontCharset"), c.charset);
    // Only the owner's font is read.
    EXPECT_FALSE(Stored("btnOK_FontName").has_value());
  }
}

TEST_F(LangFormResTest, BracketsKeepBlanksBothWays) {
  WriteLang({"btnOK_Caption=<  Go  >"});
  // The switch affects only writing. The value already in the file is unwrapped for the button and
  // left as it stands, while the added texts get brackets, "Name:" becoming "<Name:>".
  res_->AddBracket = true;
  res_->SetActive(true);
  EXPECT_EQ(form_.btnOK->text(), "  Go  ");
  EXPECT_EQ(Stored("btnOK_Caption"), "<  Go  >");
  EXPECT_EQ(Stored("lblName_Caption"), "<Name:>");
  EXPECT_EQ(Stored("cbMode_Items[0]"), "<Fast>");
  EXPECT_EQ(form_.lblName->text(), "Name:");

  // Written in brackets, read back without them.
  TFrmLangForm other;
  auto* res = new TwkFormLangRes(&other);
  res->SetLangFileName(file_);
  // The label is changed first, so "Name:" can come only from the file. This component has
  // AddBracket at its default, which shows that stripping brackets does not depend on the switch.
  other.lblName->setText("changed");
  res->SetActive(true);
  EXPECT_EQ(other.lblName->text(), "Name:");
  EXPECT_EQ(other.btnOK->text(), "  Go  ");
}

struct EmptyCaptionCase {
  bool ignoreEmpty;
  std::optional<std::string> stored;
};

TEST_F(LangFormResTest, EmptyBuiltInTextIsWrittenUnlessIgnored) {
  for (const EmptyCaptionCase& c : std::vector<EmptyCaptionCase>{{false, ""}, {true, std::nullopt}}) {
    SCOPED_TRACE(c.ignoreEmpty);
    TFrmLangForm form;
    // A button without text is the one component here whose caption is empty. btnOK is checked
    // beside it to show that the switch leaves other captions alone.
    TFrmLangForm::Named(new QPushButton(&form), "btnBlank");
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    res->SetIgnoreEmptyString(c.ignoreEmpty);
    DeleteFile(file_);
    res->SetActive(true);
    EXPECT_EQ(Stored("btnBlank_Caption"), c.stored);
    EXPECT_EQ(Stored("btnOK_Caption"), "OK");
  }
}

TEST_F(LangFormResTest, GbkTextRoundTrip) {
  form_.btnOK->setText(ToQ("确定"));
  form_.cbMode->setItemText(0, ToQ("快速模式"));
  res_->SetActive(true);
  const std::string bytes = ReadBytes(file_);
  // The expected bytes are spelled out, two for each of the two characters, so this check does not
  // depend on how the compiler encodes narrow literals.
  EXPECT_NE(bytes.find("btnOK_Caption=\xC8\xB7\xB6\xA8\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("cbMode_Items[0]=快速模式\r\n"), std::string::npos);

  TFrmLangForm other;
  auto* res = new TwkFormLangRes(&other);
  res->SetLangFileName(file_);
  res->SetActive(true);
  // The UTF-16 literal goes around ToQ(), so a wrong conversion there could not cancel out the
  // same mistake in the file.
  EXPECT_EQ(other.btnOK->text(), QString::fromUtf16(u"确定"));
  EXPECT_EQ(other.cbMode->itemText(0), ToQ("快速模式"));
  EXPECT_EQ(ReadBytes(file_), bytes);
}

// The second pass has to read the file anew; values remembered from the first would leave "First"
// and "Eins" on the form.
TEST_F(LangFormResTest, TranslatingTwicePicksUpTheChangedFile) {
  WriteLang({"btnOK_Caption=First", "cbMode_Items[0]=Eins"});
  res_->SetActive(true);
  EXPECT_EQ(form_.btnOK->text(), "First");
  EXPECT_EQ(form_.cbMode->itemText(0), "Eins");
  WriteLang({"btnOK_Caption=Second", "cbMode_Items[0]=Zwei"});
  res_->Refresh();
  EXPECT_EQ(form_.btnOK->text(), "Second");
  EXPECT_EQ(form_.cbMode->itemText(0), "Zwei");
}

// A change to one of the lists of an active component.
struct ListChangeCase {
  const char* what;
  std::function<void(TwkFormLangRes&)> change;
  std::function<QString(const TFrmLangForm&)> text;
  QString expected;
};

// In each row the file changes after the first pass, and the change to a list is the only thing
// that can start another. A component that drops out keeps its last translation: with lblName
// ignored it still shows "First name", not the built-in "Name:". With StringProperties cleared,
// captions stay at "First" while the items, which belong to the other list, move on to "Zwei".
TEST_F(LangFormResTest, ChangedListsTranslateAgain) {
  const std::vector<ListChangeCase> cases = {
      {"StringProperties", [](TwkFormLangRes& r) { r.StringProperties.Add("Hint"); },
       [](auto& f) { return f.btnOK->toolTip(); }, "Bestaetigen"},
      {"StringsProperties", [](TwkFormLangRes& r) { r.StringsProperties.Add("Lines"); },
       [](auto& f) { return f.mmNotes->toPlainText(); }, "erste\nsecond"},
      {"IgnoreControls", [](TwkFormLangRes& r) { r.IgnoreControls.Add("lblName"); },
       [](auto& f) { return f.btnOK->text() + "|" + f.lblName->text(); }, "Second|First name"},
      {"StringProperties cleared", [](TwkFormLangRes& r) { r.StringProperties.Clear(); },
       [](auto& f) { return f.btnOK->text() + "|" + f.cbMode->itemText(0); }, "First|Zwei"},
  };
  for (const ListChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    res->SetLangFileName(file_);
    WriteLang({"btnOK_Caption=First", "lblName_Caption=First name", "cbMode_Items[0]=Eins"});
    res->SetActive(true);
    WriteLang({"btnOK_Caption=Second", "btnOK_Hint=Bestaetigen", "lblName_Caption=Second name",
               "mmNotes_Lines[0]=erste", "cbMode_Items[0]=Zwei"});
    // Refresh() is left out on purpose: the list itself has to start the new pass.
    c.change(*res);
    EXPECT_EQ(c.text(form), c.expected);
  }
}

TEST_F(LangFormResTest, APassCompletesTheFileInOneWrite) {
  WriteLang({"btnOK_Caption=Go"});
  {
    // The counter is made after WriteLang(), so the write that prepares the file is not counted.
    FileWrites writes(file_);
    res_->SetActive(true);
    EXPECT_EQ(writes.Count(), 1);
    // That is 3 + 13 + 7 = 23 keys. One was in the file before, so a single write has added the
    // other 22.
    EXPECT_EQ(StoredKeys().size(), kFontKeys.size() + kDefaultKeys.size() + kHeaders.size());
    EXPECT_EQ(form_.btnOK->text(), "Go");
  }
  {
    SCOPED_TRACE("components made later");
    auto* late = new QPushButton("Late", &form_);
    late->setObjectName("btnLate");
    auto* later = new QLabel("Later", &form_);
    later->setObjectName("lblLater");
    FileWrites writes(file_);
    // Both components are handed over in one call and have to share one write. They must have
    // their names by now, since the keys are built from them.
    res_->TranslateComponents({static_cast<QObject*>(late), later});
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(Stored("btnLate_Caption"), "Late");
    EXPECT_EQ(Stored("lblLater_Caption"), "Later");
  }
  {
    SCOPED_TRACE("inside another file's write buffer");
    TFrmLangForm form;
    auto* res = new TwkFormLangRes(&form);
    const std::string other = dir_ / "other.ini";
    res->SetLangFileName(dir_ / "fresh.ini");
    // The buffer has to exist before the write to other.ini, so that this write is held back. The
    // pass then works on a different file: it must write fresh.ini at once and must not push out
    // or swallow what the outer buffer holds.
    win::TProfileWriteBuffer buffer(other);
    win::WritePrivateProfileString("S", "K", "V", other);
    FileWrites writes(dir_ / "fresh.ini");
    res->SetActive(true);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(LangValue(dir_ / "fresh.ini", kSection, "btnOK_Caption"), "OK");
    EXPECT_FALSE(FileExists(other)) << "the other buffer still holds its write";
    EXPECT_TRUE(buffer.Flush());
    EXPECT_EQ(LangValue(other, "S", "K"), "V");
  }
}

// List changes start a pass only while the component is active. Here the file offers a caption and
// a hint and lacks many other keys, so a pass would be seen both on the button and in the bytes of
// the file.
TEST_F(LangFormResTest, InactiveComponentIgnoresListChanges) {
  WriteLang({"btnOK_Caption=Go", "btnOK_Hint=Tip"});
  const std::string content = ReadBytes(file_);
  res_->StringProperties.Add("Hint");
  res_->StringsProperties.Add("Lines");
  res_->IgnoreControls.Add("lblName");
  EXPECT_EQ(form_.btnOK->text(), "OK");
  EXPECT_EQ(form_.btnOK->toolTip(), "Confirm");
  EXPECT_EQ(ReadBytes(file_), content);
}

}  // namespace

#include "LangFormResTest.moc"
