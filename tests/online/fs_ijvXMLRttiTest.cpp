/*
 * Drives the XML document, element and attribute classes from Pascal scripts and checks the text
 * the scripts print. Most tests go through WithFeed, which loads kFeed into a document X, runs a
 * few statements and frees X; the others are whole programs. Much of it concerns ownership: the
 * tree owns its nodes, script variables merely refer to them, and an element the script creates
 * changes hands when it joins a tree. A broken rule has to surface as an exception that the script
 * can catch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/fs_ijvXMLRtti.h"
#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherScript.h"

namespace {

// The root has five children, which the tests address by index: title 0, count 1, fresh 2 and the
// two days 3 and 4. The second day's code is "x" so that reading it as a number fails. The text
// names GBK, yet the tests expect the Chinese back as written here, so a string that is loaded
// must not be decoded again. It is pasted into a Pascal literal and therefore may not contain a
// single quote.
const char* const kFeed =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>"
    "<forecast city=\"北京\" days=\"2\">"
    "<title>天气</title><count>2</count><fresh>True</fresh>"
    "<day date=\"2026-12-16\" code=\"3\"><desc>多云</desc></day>"
    "<day date=\"2026-12-17\" code=\"x\"/>"
    "</forecast>";

// A script that loads kFeed into X, runs the statements and frees X.
std::string WithFeed(const std::string& vars, const std::string& statements) {
  // X.Free follows the statements, so statements that free X themselves must also set it to nil;
  // Free on nil does nothing.
  return RunWeatherScript("var X: TJvSimpleXML; " + vars + " begin X := TJvSimpleXML.Create(nil); X.LoadFromString('" +
                          kFeed + "'); " + statements + "; X.Free; end.");
}

TEST(XmlRttiTest, AScriptWalksAFeedLoadedFromAString) {
  struct Case {
    std::string expression, expected;
  };
  // Names are found without regard to case: 'DAY' gives the first day. When nothing else is
  // passed, a missing value reads as an empty string, -1 or TRUE, and text that is no number, such
  // as code="x", gives the default passed, here 9. An unknown attribute name and an index past the
  // end, such as Items[9], give nil rather than an exception. The root's Parent is nil as well.
  const std::vector<Case> cases = {
      {"X.Root.Name", "forecast"},
      {"X.Root.ChildsCount", "5"},
      {"X.Root.Items.Count", "5"},
      {"X.Root.Items[3].Name", "day"},
      {"X.Root.Items.Item[1].IntValue", "2"},
      {"X.Root.Items.ItemNamed['DAY'].Properties.Value('date')", "2026-12-16"},
      {"X.Root.Items[4].Properties.Value('none', 'dflt')", "dflt"},
      {"X.Root.Items[4].Properties.Value('none')", ""},
      {"X.Root.Items[3].Properties.IntValue('code')", "3"},
      {"X.Root.Items[4].Properties.IntValue('code', 9)", "9"},
      {"X.Root.Items[3].Properties.IntValue('none')", "-1"},
      {"X.Root.Items[3].Properties.BoolValue('none')", "TRUE"},
      {"X.Root.Properties.Count", "2"},
      {"X.Root.Properties[0].Value", "北京"},
      {"X.Root.Properties.Item[1].IntValue", "2"},
      {"X.Root.Properties.ItemNamed['days'].FullName", "days"},
      {"X.Root.Properties.ItemNamed['days'].SaveToString", "days=\"2\""},
      {"X.Root.Properties.ItemNamed['days'].Parent.Count", "2"},
      {"X.Root.Properties.ItemNamed['nothing'] = nil", "TRUE"},
      {"X.Root.Items.Value('title')", "天气"},
      {"X.Root.Items.Value('none', 'dflt')", "dflt"},
      {"X.Root.Items.IntValue('count')", "2"},
      {"X.Root.Items.IntValue('none')", "-1"},
      {"X.Root.Items.BoolValue('fresh', False)", "TRUE"},
      {"X.Root.Items.BoolValue('none')", "TRUE"},
      {"X.Root.Items[3].Items.Value('desc')", "多云"},
      {"X.Root.Items[3].Parent.Name", "forecast"},
      {"X.Root.Items.Parent.Name", "forecast"},
      {"X.Root.Parent = nil", "TRUE"},
      {"X.Root.SimpleXML = X", "TRUE"},
      {"X.Root.Items[2].BoolValue", "TRUE"},
      {"FloatToStr(X.Root.Items[1].FloatValue)", "2"},
      {"FloatToStr(X.Root.Properties[1].FloatValue)", "2"},
      {"X.Root.Items[9] = nil", "TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(WithFeed("", "WriteLn(" + c.expression + ")"), c.expected + "\n");
  }
}

TEST(XmlRttiTest, NamesOfElementsAndAttributesAreReadAndAssigned) {
  // P and E refer to the live nodes, so the new names show when the tree is read again through X.
  // SaveToString ends its text with CR LF and WriteLn adds a line feed, which explains the
  // "\r\n\n".
  EXPECT_EQ(WithFeed("P: TJvSimpleXMLProp; E: TJvSimpleXMLElem;",
                     "E := X.Root.Items[4]; P := E.Properties.ItemNamed['code']; "
                     "WriteLn(E.Name, ' ', P.Name); "
                     "E.Name := 'night'; P.Name := 'kind'; P.Value := 'v'; "
                     "WriteLn(E.Name, ' ', P.Name, ' ', "
                     "X.Root.Items[4].Properties.Value('kind')); WriteLn(E.SaveToString)"),
            "day code\nnight kind v\n<night date=\"2026-12-17\" kind=\"v\"/>\r\n\n");
  // A name no tag can carry is refused.
  EXPECT_EQ(WithFeed("",
                     "try X.Root.Name := 'a b'; except WriteLn('refused'); "
                     "end; WriteLn(X.Root.Name)"),
            "refused\nforecast\n");
}

TEST(XmlRttiTest, AScriptBuildsADocument) {
  // Empty options switch the indenting off, so the document is printed on one line. After the adds
  // the children are first, e1, e2, e3, e4; Delete(1) takes e1 and DeleteByName takes e3, leaving
  // first, e2, e4. AddBool returns the new element, whose value is then overwritten with x.
  // Sorting by name puts e2 in front, with three children left. Once both lists are emptied the
  // root is written as <r/>.
  EXPECT_EQ(RunWeatherScript(R"(
var X: TJvSimpleXML; E: TJvSimpleXMLElem;
begin
  X := TJvSimpleXML.Create(nil);
  X.Options := [];
  X.Root.Name := 'r';
  X.Root.Properties.Add('a', '1');
  X.Root.Properties.AddInt('b', 2);
  X.Root.Properties.AddBool('c', True);
  X.Root.Items.Add('e1');
  X.Root.Items.AddStr('e2', 'text');
  X.Root.Items.AddInt('e3', 3);
  X.Root.Items.AddBool('e4', False).Value := 'x';
  E := X.Root.Items.AddFirstElemClassic('first');
  E.IntValue := 7;
  X.Root.Properties.DeleteByName('b');
  X.Root.Items.Delete(1);
  X.Root.Items.DeleteByName('e3');
  WriteLn(X.SaveToString);
  X.Root.Items.Sort;
  WriteLn(X.Root.Items[0].Name, ' ', X.Root.Items.Count);
  X.Root.Items.Clear;
  X.Root.Properties.Clear;
  X.Root.Properties.Add('z', 'last');
  X.Root.Properties.Delete(0);
  WriteLn(X.Root.SaveToString);
  X.Free;
end.)"),
            "<r a=\"1\" c=\"True\"><first>7</first><e2>text</e2><e4>x</e4></r>\ne2 "
            "3\n<r/>\n");
}

TEST(XmlRttiTest, OptionsAreReadAndChangeTheDocument) {
  // A new document indents but does not create on lookup, so 'made' is nil at first. With
  // sxoAutoCreate added, the lookup itself appends the element, and the count printed after it is
  // 6 instead of 5. Options is a set, so adding one member keeps the others.
  EXPECT_EQ(WithFeed("",
                     "WriteLn(sxoAutoIndent in X.Options, ' ', "
                     "sxoAutoCreate in X.Options); "
                     "WriteLn(X.Root.Items.ItemNamed['made'] = nil); "
                     "X.Options := X.Options + [sxoAutoCreate]; "
                     "WriteLn(X.Root.Items.ItemNamed['made'].Name, ' ', "
                     "X.Root.Items.Count, ' ', "
                     "sxoAutoCreate in X.Options)"),
            "TRUE FALSE\nTRUE\nmade 6 TRUE\n");
}

// A reference to a node the tree has freed, or to a freed document, raises
// in the script instead of reaching freed memory.
TEST(XmlRttiTest, ReferencesToFreedNodesRaise) {
  struct Case {
    std::string frees, use;
  };
  // R is the root, E the first day, P its date attribute and L its child list. Freeing a node also
  // ends the references to what lies below it, so clearing the root's items invalidates P, and
  // deleting item 3 invalidates L. Loading new text replaces the root as well, which is why R
  // fails after it. X is set to nil after X.Free because WithFeed frees it once more at the end.
  const std::vector<Case> cases = {
      {"X.Free; X := nil", "WriteLn(E.Name)"},
      {"X.Free; X := nil", "WriteLn(P.Name)"},
      {"X.Free; X := nil", "WriteLn(L.Count)"},
      {"X.Free; X := nil", "WriteLn(R.Name)"},
      {"X.LoadFromString('<other/>')", "WriteLn(E.Name)"},
      {"X.LoadFromString('<other/>')", "WriteLn(R.Name)"},
      {"R.Items.Clear", "WriteLn(E.Name)"},
      {"R.Items.Clear", "WriteLn(P.Value)"},
      {"R.Items.Delete(3)", "WriteLn(L.Count)"},
      {"R.Items.DeleteByName('day')", "WriteLn(E.Items.Count)"},
      {"R.Clear", "WriteLn(E.Name)"},
      {"R.LoadFromString('<n/>')", "WriteLn(P.Name)"},
      {"E.Properties.Clear", "WriteLn(P.Name)"},
      {"E.Properties.Delete(0)", "WriteLn(P.Name)"},
      {"E.Properties.DeleteByName('DATE')", "WriteLn(P.Name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frees + " / " + c.use);
    EXPECT_EQ(WithFeed("R, E: TJvSimpleXMLElem; P: TJvSimpleXMLProp; L: "
                       "TJvSimpleXMLElems;",
                       "R := X.Root; E := R.Items[3]; P := E.Properties[0]; L := "
                       "E.Items; " +
                           c.frees + "; try " + c.use + "; except on Ex: Exception do WriteLn(Ex.Message); end"),
              "Access violation: the object is nil or freed\n");
  }
  // What was not freed stays usable.
  EXPECT_EQ(WithFeed("R, E: TJvSimpleXMLElem;",
                     "R := X.Root; E := R.Items[4]; R.Items.Delete(3); "
                     "WriteLn(E.Name, ' ', "
                     "R.Name, ' ', R.Items.Count)"),
            "day forecast 4\n");
}

TEST(XmlRttiTest, AnElementMadeByAScriptJoinsOneTreeOnce) {
  // Passing X.Root to Create does not join the new element: F.Parent is nil until AddFirst. Once
  // joined, an element cannot be added a second time, nor can a tree be put below one of its own
  // nodes or an element into itself. Those failures leave F unowned, so it can still become the
  // root of Y. E.Free comes after E has joined X and leaves it there, since the tree owns it: two
  // children remain and 'kid' can still be read.
  EXPECT_EQ(RunWeatherScript(R"(
var X, Y: TJvSimpleXML; E, F: TJvSimpleXMLElem;
begin
  X := TJvSimpleXML.Create(nil);
  X.LoadFromString('<r/>');
  E := TJvSimpleXMLElem.Create(nil);
  E.Name := 'made';
  E.Items.AddStr('kid', 'k');
  X.Root.Items.AddElem(E);
  F := TJvSimpleXMLElem.Create(X.Root);
  F.Name := 'front';
  WriteLn(F.Parent = nil);
  X.Root.Items.AddFirst(F);
  WriteLn(X.Root.Items[0].Name, ' ', X.Root.Items[1].Name, ' ', E.Parent.Name, ' ', E.SimpleXML = X);
  try X.Root.Items.AddElem(E); except on Ex: Exception do WriteLn(Ex.Message); end;
  try E.Items.AddElem(X.Root); except on Ex: Exception do WriteLn(Ex.Message); end;
  F := TJvSimpleXMLElem.Create(nil);
  F.Name := 'self';
  try F.Items.AddElem(F); except on Ex: Exception do WriteLn(Ex.Message); end;
  Y := TJvSimpleXML.Create(nil);
  Y.Root := F;
  WriteLn(Y.SaveToString);
  E.Free;
  WriteLn(X.Root.Items.Count, ' ', X.Root.Items[1].Items.Value('kid'));
  X.Free;
  Y.Free;
end.)"),
            "TRUE\nfront made r TRUE\nThe element belongs to a document already\n"
            "An element cannot hold itself\nAn element cannot hold "
            "itself\n<self/>\r\n\n2 k\n");
}

TEST(XmlRttiTest, ObjectsAScriptLeavesAreFreedWithItsEngine) {
  // Left to the engine in every order of making and joining; the sanitizers
  // see a double free or a leak.
  EXPECT_EQ(RunWeatherScript(R"(
var X: TJvSimpleXML; E, Early: TJvSimpleXMLElem; L: TJvSimpleXMLElems; P: TJvSimpleXMLProps;
begin
  Early := TJvSimpleXMLElem.Create(nil);
  Early.Name := 'early';
  X := TJvSimpleXML.Create(nil);
  X.LoadFromString('<r><a/></r>');
  X.Root.Items.AddElem(Early);
  E := TJvSimpleXMLElem.Create(nil);
  E.Name := 'loose';
  L := TJvSimpleXMLElems.Create(nil);
  L.Add('in-list');
  P := TJvSimpleXMLProps.Create(nil);
  P.Add('k', 'v');
  WriteLn(X.Root.Items.Count, ' ', L.Count, ' ', L.Parent = nil, ' ', P.Value('k'));
end.)"),
            "2 1 TRUE v\n");
}

TEST(XmlRttiTest, FilesGoThroughTheFilePolicy) {
  TempDir dir;
  WriteBytes(dir / "feed.xml", kFeed);
  const std::string load =
      "var X: TJvSimpleXML; begin X := TJvSimpleXML.Create(nil); try "
      "X.LoadFromFile('" +
      dir / "feed.xml" + "'); X.SaveToFile('" + dir / "copy.xml" +
      "'); except on E: Exception do WriteLn(E.ClassName); end; "
      "WriteLn(X.Root.Name); X.Free; end.";
  // With everything refused the load raises, SaveToFile is skipped and the root stays without a
  // name, hence the empty second line. With reads allowed the load succeeds and the save raises,
  // so the root's name is printed after the error.
  EXPECT_EQ(RunWeatherScript(load, [](const std::string&, bool) { return false; }), "EFOpenError\n\n");
  EXPECT_EQ(RunWeatherScript(load, [](const std::string&, bool Write) { return !Write; }), "EFCreateError\nforecast\n");
  // This has to come before the next run, which has no policy and does create copy.xml.
  EXPECT_FALSE(FileExists(dir / "copy.xml"));
  EXPECT_EQ(RunWeatherScript(load), "forecast\n");
  EXPECT_NE(ReadBytes(dir / "copy.xml").find("<title>天气</title>"), std::string::npos);
}

TEST(XmlRttiTest, AnUnreadableFeedRaisesInTheScriptAndLeavesAnEmptyDocument) {
  // Not caught, it ends the run with its message.
  EXPECT_EQ(RunWeatherScript("var X: TJvSimpleXML; begin X := TJvSimpleXML.Create(nil); "
                             "X.LoadFromString('<a><b></a>'); "
                             "end.")
                .rfind("error: ", 0),
            0u);
  // A good document is loaded first. The failed load does not keep it: the root is left without a
  // name or children.
  EXPECT_EQ(WithFeed("",
                     "try X.LoadFromString('not xml'); except "
                     "WriteLn('raised'); end; WriteLn(X.Root.Name = '', ' ', "
                     "X.Root.Items.Count)"),
            "raised\nTRUE 0\n");
}

}  // namespace
