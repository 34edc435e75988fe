// The shell's public procedures: the export of report lists (the desktop's answers are played by fakes).
#include <QDir>
#include <QTreeWidgetItem>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/RowListView.h"
#include "platform/win/Shell.h"
#include "shell/PubLib.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"

namespace {

// --- List export ---

// A workbook's cells by reference ("A1"), read back from its archive.
std::map<std::string, std::string> ReadWorkbookCells(const std::string& fileName) {
  // Reads one archive entry whole. A missing entry, one that cannot be opened or one read short
  // gives an empty string, so a broken entry looks the same as an absent one.
  auto entry = [](zip_t* archive, const char* name) {
    std::string bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0) return bytes;
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) return bytes;
    bytes.resize(stat.size);
    if (zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    zip_fclose(file);
    return bytes;
  };
  int error = 0;
  zip_t* archive = zip_open(NativePath(fileName).c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    ADD_FAILURE() << "no zip archive: " << fileName;
    return {};
  }
  const std::string strings = entry(archive, "xl/sharedStrings.xml");
  const std::string sheet = entry(archive, "xl/worksheets/sheet1.xml");
  // Closes the archive without writing anything back. Both entries have been copied out by now.
  zip_discard(archive);
  EXPECT_FALSE(sheet.empty());

  std::vector<QString> shared;
  // A workbook keeps its texts in one table, and cells refer to them by position. An si element is
  // one entry, and its text may be split over several t elements, which are joined. The entry is
  // added at si, so an empty text still takes its place and later positions stay right.
  for (QXmlStreamReader xml(QByteArray::fromStdString(strings)); !xml.atEnd();) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"si") shared.emplace_back();
    else if (xml.isStartElement() && xml.name() == u"t" && !shared.empty()) shared.back() += xml.readElementText();
  }

  std::map<std::string, std::string> cells;
  QString ref, type;
  for (QXmlStreamReader xml(QByteArray::fromStdString(sheet)); !xml.atEnd();) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"c") {
      ref = xml.attributes().value(QStringLiteral("r")).toString();
      type = xml.attributes().value(QStringLiteral("t")).toString();
    } else if (xml.name() == u"v" || xml.name() == u"t") {
      QString value = xml.readElementText();
      // Type "s" means that the value is a position in the shared table; any other value is taken
      // as written. A position past the end gives a marker text, which makes the comparison fail
      // instead of reading outside the vector.
      if (type == u"s") {
        const auto index = static_cast<size_t>(value.toInt());
        value = index < shared.size() ? shared[index] : QStringLiteral("<bad index>");
      }
      // A cell without a value or text element is not entered, so a blank cell is missing from the
      // map and not an empty string.
      cells[ref.toStdString()] = value.toStdString();
    }
  }
  return cells;
}

// Literals marked u8 have their own character type, which does not convert to std::string. The
// workbook holds UTF-8, while the plain literals of this file are GBK, so expected Chinese cell
// texts have to come through here.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Runs the list exports with the desktop's three answers faked: which application opens workbooks,
// whether opening succeeds, and which file the save dialog returns. The first decides the path, a
// workbook in the temporary folder or a text file where the dialog says. What was asked and opened
// is recorded.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    savedDefaultApp = g_DefaultApplicationFor;
    savedAsk = g_AskSaveFileName;
    // The fakes read the fixture's members when called, so a test can change an answer at any time
    // before the export. They hold the fixture's address and must be taken out again in TearDown.
    g_DefaultApplicationFor = [this](const std::string& mimeType) {
      askedMimeTypes.push_back(mimeType);
      return spreadsheetApp;
    };
    win::InstallShellOpener([this](const std::string& fileName) {
      opened.push_back(fileName);
      return openSucceeds;
    });
    g_AskSaveFileName = [this](const TSaveDialogRequest& request) {
      requests.push_back(request);
      return dialogAnswer;
    };

    view.setHeaderLabels({ToQ("姓名"), ToQ("电话"), ToQ("备注")});
    // Items with four sub-items in three columns.
    new QTreeWidgetItem(&view, {ToQ("  张三 "), ToQ(" 138 0000 "), ToQ("\t午饭 "), ToQ(" 第三"), ToQ("第四 ")});
    // Five texts under three headers: the workbook drops the last two, the text file keeps them.
    new QTreeWidgetItem(&view, {ToQ("Li"), ToQ("139"), ToQ("x"), ToQ("y"), ToQ("z")});
    new QTreeWidgetItem(&view, {ToQ("王五"), ToQ("")});  // fewer sub-items than columns
  }
  void TearDown() override {
    // The installed clock may be this fixture's member, so it is taken out before the members are
    // destroyed.
    InstallClock(nullptr);
    g_DefaultApplicationFor = savedDefaultApp;
    win::InstallShellOpener(nullptr);
    g_AskSaveFileName = savedAsk;
  }

  // Gives the bare names in one folder, without descending. The order is not defined, so tests
  // should rely on the number of names and not on their sequence.
  std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(NativePath(folder)))
      names.push_back(e.path().filename().string());
    return names;
  }

  TempDir dir;
  // Kept apart from dir, so a workbook and a text file can be told apart by their folder. It must
  // be declared before tmpdir, which takes its path during construction.
  TempDir tmp;
  ScopedEnv tmpdir{"TMPDIR", tmp.Path().c_str()};
  vcl::TListView view;

  std::string spreadsheetApp;
  bool openSucceeds = true;
  std::string dialogAnswer;
  std::vector<std::string> askedMimeTypes, opened;
  std::vector<TSaveDialogRequest> requests;
  TFakeClock clock;
  std::function<std::string(const std::string&)> savedDefaultApp;
  std::function<std::string(const TSaveDialogRequest&)> savedAsk;
};

// The answer must end in .desktop, in any letter case and with blanks around it ignored, and
// something must stand before the ending. "calc" and ".desktop" alone are therefore refused, as is
// "calc.desktop.bak".
TEST_F(ExportTest, ExcelInstalledWhenTheDesktopNamesAnApplicationForWorkbooks) {
  struct Case {
    std::string answer;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"libreoffice-calc.desktop", true}, {"  gnumeric.desktop\n", true}, {"Calc.DESKTOP", true},
      {"", false},                        {".desktop", false},           {"calc", false},
      {"calc.desktop.bak", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    spreadsheetApp = c.answer;
    EXPECT_EQ(ExcelInstalled(), c.installed);
  }
  EXPECT_EQ(askedMimeTypes.back(), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

// The real question goes to xdg-mime, found on PATH and started with its
// arguments; a stand-in script plays it.
TEST_F(ExportTest, DefaultApplicationIsAskedOfTheDesktopsMimeDatabase) {
  struct Case {
    std::string name, script, answer;
  };
  const std::vector<Case> cases = {
      {"names an application", "printf 'calc.desktop\\nother.desktop\\n'", "calc.desktop"},
      {"names none", "exit 0", ""},
      {"fails", "echo calc.desktop; exit 3", ""},
      {"missing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir bin;
    if (!c.script.empty()) {
      // The script first notes its arguments, with a bar after each one, and then plays the case.
      // It gets by with the shell's built-in commands, because PATH holds nothing but this folder.
      WriteBytes(bin / "xdg-mime", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + bin.Path() + "args\"\n" + c.script + "\n");
      std::filesystem::permissions(NativePath(bin / "xdg-mime"), std::filesystem::perms::owner_all);
    }
    ScopedEnv path("PATH", bin.Path().c_str());
    // SetUp has put a fake into the global, so the real function is called through the saved copy.
    // It takes the first line of the output, and none of it when the program exits with an error.
    EXPECT_EQ(savedDefaultApp(XlsxMimeType), c.answer);
    if (!c.script.empty()) {
      EXPECT_EQ(ReadBytes(bin / "args"),
                "query|default|application/vnd.openxmlformats-officedocument.spreadsheetml.sheet|");
    }
  }
}

TEST_F(ExportTest, WorkbookHoldsCaptionsAndTrimmedTextsOfTheColumnsAndIsOpened) {
  spreadsheetApp = "calc.desktop";
  // Both exports must give the same workbook; they differ in the text file alone.
  for (void (*exportList)(vcl::TListView*) : {&ExportListView, &ExportExtListView}) {
    opened.clear();
    exportList(&view);
    EXPECT_TRUE(requests.empty()) << "no save dialog";
    ASSERT_EQ(opened.size(), 1u);
    const std::string& file = opened[0];
    EXPECT_EQ(ExtractFilePath(file), tmp.Path()) << "in the user's temporary folder";
    EXPECT_EQ(ExtractFileExt(file), ".xlsx");
    // The row with fewer texts has no B4, since blank cells do not appear in the map.
    const std::map<std::string, std::string> expected = {
        {"A1", Utf8(u8"姓名")},    {"B1", Utf8(u8"电话")},     {"C1", Utf8(u8"备注")},
        {"A2", Utf8(u8"张三")},    {"B2", "138 0000"},        {"C2", Utf8(u8"午饭")},
        {"A3", "Li"},              {"B3", "139"},             {"C3", "x"},
        {"A4", Utf8(u8"王五")},
    };
    EXPECT_EQ(ReadWorkbookCells(file), expected);
  }
  // Two exports leave two files, so the second does not overwrite the first and neither is removed
  // once opened.
  EXPECT_EQ(FilesIn(tmp.Path()).size(), 2u) << "a new file each time";
  EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(ExportTest, EmptyListGivesTheCaptionRowOnly) {
  spreadsheetApp = "calc.desktop";
  // Removes the rows but keeps the header, so A1, B1 and C1 are the three cells left.
  view.clear();
  ExportListView(&view);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(ReadWorkbookCells(opened[0]).size(), 3u);
}

TEST_F(ExportTest, WorkbookFailuresRaise) {
  spreadsheetApp = "calc.desktop";
  openSucceeds = false;
  EXPECT_THROW(ExportListView(&view), Exception) << "the opener refused";
  // The workbook had been written and handed to the opener before the error was raised.
  ASSERT_EQ(opened.size(), 1u);

  opened.clear();
  // Replaces the fixture's temporary folder with one that does not exist. The workbook then cannot
  // be written, and the opener must not be called.
  ScopedEnv missing("TMPDIR", (tmp / "missing").c_str());
  EXPECT_THROW(ExportListView(&view), Exception);
  EXPECT_TRUE(opened.empty());
}

TEST_F(ExportTest, WithoutExcelTheTextFileHoldsEveryTextAsItIs) {
  spreadsheetApp = "";
  // GBK bytes, "___" between fields, CR LF between lines, no trimming.
  const std::string expected =
      "姓名___电话___备注\r\n"
      "  张三 ___ 138 0000 ___\t午饭 ___ 第三___第四 \r\n"
      "Li___139___x___y___z\r\n"
      "王五___";
  // The time fixes the proposed name: 9 March 2024 becomes 20240309.TXT.
  clock.Set(EncodeDate(2024, 3, 9) + EncodeTime(23, 5, 0, 0));
  InstallClock(&clock);
  struct Case {
    void (*exportList)(vcl::TListView*);
    std::string file, filter, proposed;
  };
  // The two exports ask differently: the first passes no filter and no name, the second passes
  // both. The bytes written are the same, with no line break after the last row.
  const std::vector<Case> cases = {
      {&ExportListView, "列表.txt", "", ""},
      {&ExportExtListView, "ext.TXT", "文本文件 (*.TXT)", "20240309.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    requests.clear();
    dialogAnswer = dir / c.file;
    c.exportList(&view);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, "保存为");
    EXPECT_EQ(requests[0].Filter, c.filter);
    EXPECT_EQ(requests[0].FileName, c.proposed);
    EXPECT_EQ(requests[0].Parent, &view);
    EXPECT_EQ(ReadBytes(dir / c.file), expected);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(FilesIn(tmp.Path()).empty()) << "no workbook";
}

// A list that keeps no row objects exports the cells it shows.
TEST_F(ExportTest, ARowListExportsItsCellsAsShown) {
  // A list source that makes its cells on request. The second row has one text for two columns,
  // and CellText answers the missing one with an empty string.
  struct TRows : vcl::TListRows {
    std::vector<std::vector<std::string>> texts{{" 提醒 ", "2024-05-20"}, {"b"}};
    int RowCount() const override { return static_cast<int>(texts.size()); }
    std::string CellText(int Row, int Column) const override {
      return size_t(Column) < texts[size_t(Row)].size() ? texts[size_t(Row)][size_t(Column)] : "";
    }
    int RowImage(int) const override { return -1; }
    std::optional<QColor> RowColour(int) const override { return std::nullopt; }
  } rows;
  // Declared after the rows so that it is destroyed before them, since it is given a pointer to
  // them.
  vcl::TRowListView list;
  list.SetColumns({QStringLiteral("Caption"), ToQ("时间")});
  list.SetRows(&rows);

  spreadsheetApp = "";
  dialogAnswer = dir / "rows.txt";
  ExportListView(&list);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Parent, &list);
  // The missing cell still gets its separator, so the last row is "b___". In the workbook below
  // the same cell is simply absent.
  EXPECT_EQ(ReadBytes(dir / "rows.txt"), "Caption___时间\r\n 提醒 ___2024-05-20\r\nb___");

  spreadsheetApp = "calc.desktop";
  ExportListView(&list);
  ASSERT_EQ(opened.size(), 1u);
  const std::map<std::string, std::string> expected = {
      {"A1", "Caption"}, {"B1", Utf8(u8"时间")}, {"A2", Utf8(u8"提醒")}, {"B2", "2024-05-20"}, {"A3", "b"}};
  EXPECT_EQ(ReadWorkbookCells(opened[0]), expected);
}

// An empty answer stands for a cancelled dialog. Both exports must ask and then stop without an
// error, leaving no file in either folder.
TEST_F(ExportTest, CancellingTheDialogWritesNothing) {
  spreadsheetApp = "";
  dialogAnswer = "";
  ExportListView(&view);
  ExportExtListView(&view);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_TRUE(FilesIn(dir.Path()).empty());
  EXPECT_TRUE(FilesIn(tmp.Path()).empty());
  EXPECT_TRUE(opened.empty());
}

TEST_F(ExportTest, UnwritableTextFileRaises) {
  spreadsheetApp = "";
  // The folder in this path does not exist. The export has to raise and must not create it.
  dialogAnswer = dir / "missing/list.txt";
  EXPECT_THROW(ExportListView(&view), EOSError);
  EXPECT_FALSE(DirectoryExists(dir / "missing"));
}

}  // namespace
