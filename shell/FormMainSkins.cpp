// The desktop panels from the main window: the skins menu and tree, the
// preview panel, the skins page's file actions, and opening, closing and
// temporarily closing the panels. Every open and close goes through
// OpenSkin, SwitchSkinForm and CloseSkin.
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "online/uSMSSelectContact.h"
#include "online/uWebService.h"
#include "online/uWeatherMacros.h"
#include "panels/FormSidebar.h"
#include "panels/FormSkin.h"
#include "panels/UQuickShowVellora.h"
#include "panels/USelectWMP.h"
#include "panels/uEditSMS.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinsLib.h"
#include "panels/uSkinsList.h"
#include "panels/uXmlRss.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "shell/SkinFolders.h"
#include "wkUnits/wkFileUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

namespace {

// The folders met before the skins folder is read on a worker instead.
constexpr size_t kSkinFoldersReadAtOnce = 500;

// The separator goes in only once something has been joined, so {"Notes", "Yellow"} with "\\"
// gives "Notes\Yellow", one part stays as it is and an empty list gives "".
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
  return joined;
}

// The name without its extension, whichever delimiter it uses.
std::string WithoutExtension(const std::string& name) { return ChangeFileExt(name, ""); }

// The parts of a panel's name, split at '\' (or '/'), double-byte aware.
std::vector<std::string> NameParts(const std::string& name) {
  // Starting with one empty part means the result is never empty, so callers may use back()
  // without a test: "" gives {""} and "Notes\Yellow" gives {"Notes", "Yellow"}.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    // In a double-byte code page the second byte of a character can have the value of '\'. Both
    // bytes are copied together, and i++ steps over the second, so such a character never splits a
    // name.
    if (IsLeadByte(name[i]) && i + 1 < name.size()) {
      parts.back() += name.substr(i++, 2);
    } else if (name[i] == '\\' || name[i] == '/') {
      parts.emplace_back();
    } else {
      parts.back() += name[i];
    }
  }
  return parts;
}

// The picture number doubles as the kind of the node: NewNode stores 0 for a folder and 1 for a
// skin. A null node counts as no skin, so currentItem() can be passed in unchecked.
bool IsSkinNode(const QTreeWidgetItem* node) { return node && node->data(0, SkinImageRole).toInt() != 0; }

// The node's folder nodes and its own text, from the top.
std::vector<std::string> NodeParts(const QTreeWidgetItem* node) {
  std::vector<std::string> parts;
  // The climb goes from the node up to the top level and inserts at the front, so the node's own
  // text ends up last. A null node gives an empty list.
  for (; node; node = node->parent()) parts.insert(parts.begin(), FromQ(node->text(0)));
  return parts;
}

QTreeWidgetItem* NewNode(const std::string& caption, bool isFolder) {
  auto* node = new QTreeWidgetItem(QStringList{ToQ(caption)});
  // IsSkinNode reads this value back, so a folder must keep 0 and a skin must keep a number other
  // than 0, whatever pictures are used.
  node->setData(0, SkinImageRole, isFolder ? 0 : 1);
  node->setData(0, SkinSelectedImageRole, isFolder ? 0 : 38);
  return node;
}

// The folder's nodes: its folders, then its skins.
QList<QTreeWidgetItem*> TreeNodes(const TSkinFolder& folder) {
  QList<QTreeWidgetItem*> nodes;
  // Each subfolder's children are built by recursion before its node joins the list. The nodes
  // belong to no tree yet: the caller must add them to a parent or a tree, which then owns them.
  for (const TSkinFolder& sub : folder.Folders) {
    QTreeWidgetItem* node = NewNode(sub.Name, true);
    node->addChildren(TreeNodes(sub));
    nodes.push_back(node);
  }
  for (const std::string& skin : folder.Skins) nodes.push_back(NewNode(skin, false));
  return nodes;
}

// The submenu of menu captioned caption (without case), or nullptr.
QMenu* FindSubMenu(const QMenu* menu, const std::string& caption) {
  for (QAction* item : menu->actions())
    if (item->menu() && SameText(FromQ(item->text()), caption)) return item->menu();
  return nullptr;
}

// The entry of the skins menu for a panel's name, or nullptr.
QAction* FindSkinEntry(QMenu* menu, const std::string& skinName) {
  const std::vector<std::string> parts = NameParts(WithoutExtension(skinName));
  // All parts but the last name submenus. For "Notes\Yellow.ini" the walk enters "Notes" and the
  // loop below looks for "Yellow"; a submenu that isn't there makes menu null and ends the walk.
  for (size_t i = 0; menu && i + 1 < parts.size(); ++i) menu = FindSubMenu(menu, parts[i]);
  if (!menu) return nullptr;
  for (QAction* item : menu->actions())
    if (!item->menu() && !item->isSeparator() && SameText(FromQ(item->text()), parts.back())) return item;
  return nullptr;
}

std::vector<std::string> OpenSkinNames() {
  // The names are copied out of the list, so callers can open and close panels while they walk the
  // result. Without a list the result is empty.
  std::vector<std::string> names;
  for (int i = 0; g_SkinsList && i < g_SkinsList->Count(); ++i) names.push_back(g_SkinsList->GetKey(i));
  return names;
}

// Deletes folder with its contents when it lies inside the skins folder.
// A link is removed, never followed.
bool DeleteSkinFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path target(NativePath(folder));
  const auto root = std::filesystem::canonical(NativePath(g_SkinsPath), error);
  if (error) return false;
  // The parent is resolved, not the target itself. If the target is a link, resolving it would
  // lead to the place it points to, and the test below would then judge the wrong folder.
  const auto parent = std::filesystem::canonical(target.parent_path(), error);
  if (error) return false;
  // The paths are compared component by component, and the parent is inside when every component
  // of root was matched. With root /s/Skins, the parents /s/Skins and /s/Skins/Notes pass, while
  // /s/SkinsOld and /s do not.
  const auto inside = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
  const std::string name = target.filename().string();
  // The last component was not resolved, so "." and ".." are refused here: ".." would climb out of
  // the parent just checked. An empty name comes from a path that ends in a delimiter.
  if (inside.first != root.end() || name.empty() || name == "." || name == "..") return false;
  // remove_all returns the largest value of its type on failure and otherwise the number of
  // entries removed. A folder that is already gone counts 0 and therefore still gives true.
  return std::filesystem::remove_all(target, error) != static_cast<std::uintmax_t>(-1) && !error;
}

}  // namespace

void TFrmMain::CreateSkinsActions() {
  auto action = [this](const char* name, const QString& text, void (TFrmMain::*handler)()) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    // The lambda drops the checked flag that triggered carries, so the handlers can be plain
    // methods without parameters.
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  actSkin_Add = action("actSkin_Add", QStringLiteral("Add Skin"), &TFrmMain::actSkin_AddExecute);
  actSkin_Copy = action("actSkin_Copy", QStringLiteral("Copy Skin"), &TFrmMain::actSkin_CopyExecute);
  actSkin_Del = action("actSkin_Del", QStringLiteral("Delete Skin"), &TFrmMain::actSkin_DelExecute);
  actSkin_GeneratePackage = action("actSkin_GeneratePackage", QStringLiteral("Generate Skin Package"),
                                   &TFrmMain::actSkin_GeneratePackageExecute);
  actSkin_apply = action("actSkin_apply", QStringLiteral("Skin Apply"), &TFrmMain::actSkin_applyExecute);
  actSkin_Find = action("actSkin_Find", QStringLiteral("Find Skin"), &TFrmMain::actSkin_FindExecute);
  actSkin_Expand = action("actSkin_Expand", QStringLiteral("Expand All"), &TFrmMain::actSkin_ExpandExecute);
  actSkin_Collapse = action("actSkin_Collapse", QStringLiteral("Collapse All"), &TFrmMain::actSkin_CollapseExecute);
  // This caption is also the state of the action: actTempCloseSkinFormExecute compares it with the
  // language text to learn whether to close the panels or bring them back.
  actTempCloseSkinForm = action("actTempCloseSkinForm", ToQ(GetLangString("rsTempHideSkinForm1")),
                                &TFrmMain::actTempCloseSkinFormExecute);
  actCloseAllSkinform =
      action("actCloseAllSkinform", QStringLiteral("Close &All Skins"), &TFrmMain::actCloseAllSkinformExecute);
  actQuickShowVellora =
      action("actQuickShowVellora", QStringLiteral("&Quick Show"), &TFrmMain::actQuickShowVelloraExecute);

  tvSkins = new QTreeWidget(this);
  tvSkins->setObjectName(QStringLiteral("tvSkins"));
  tvSkins->setHeaderHidden(true);
  // A tree receives its mouse presses on its viewport, so a filter on tvSkins itself would not see
  // them.
  tvSkins->viewport()->installEventFilter(this);
  connect(tvSkins, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { tvSkinsChange(current); });
  // Called once by hand to set the enabled states before anything is selected. It has to follow
  // the creation of the actions, because it uses five of them.
  tvSkinsChange(nullptr);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  // tvSkins is dereferenced for every filtered event, whichever object it came from, so the tree
  // must exist before any other object installs this filter.
  if (watched == tvSkins->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    tvSkinsMouseDown(press->button(), press->position().toPoint());
  } else if (watched == bsSkinURLEdit1 && event->type() == QEvent::FocusIn) {
    bsSkinURLEdit1Enter();
  } else if (watched == bsSkinURLEdit1 && event->type() == QEvent::FocusOut) {
    bsSkinURLEdit1Exit();
  } else if (watched == ImgAdvertisement && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ImgAdvertisementClick();
  }
  // The event is always passed on, so the handlers above add to what the widgets do themselves and
  // never replace it.
  return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::CreateSkinsList() {
  delete g_SkinsList;
  g_SkinsList = new TSkinsList;
  // Marks that this window created the list and set the hooks, so that FreeSkinsList undoes both
  // exactly once.
  ownsSkinsList_ = true;
  // The hooks are how panels reach the main window. Many of them capture this, so FreeSkinsList
  // has to clear them before the window goes.
  g_PanelHooks.SkinOpened = [this](TFrmSkin* panel) { SkinOpened(panel); };
  g_PanelHooks.SkinClosed = [this](const std::string& name) { SkinClosed(name); };
  // A panel that added a skin (a new note) has it shown in both.
  g_PanelHooks.RebuildSkinsMenu = [this] {
    RebuildSkinsMenu();
    RebuildSkinTree();
  };
  g_PanelHooks.TrimMemory = TrimMemory;
  g_PanelHooks.TakeSMSEditorText = [](const std::string& Section, const std::string& Key, std::string& Text) {
    if (!FormEditSMS) return false;
    // The text is read before CloseEditSMS, since the editor may not be used after it. It then
    // goes both to the caller and into the panel's file; with no editor open the hook returns
    // false and leaves Text alone.
    Text = FormEditSMS->StoredText();
    CloseEditSMS(true);
    win::WritePrivateProfileString(Section, Key, Text, g_EditPanelSkinFile);
    return true;
  };
  g_PanelHooks.RunCommand = RunCommand;
  g_PanelHooks.MediaPlayerCommand = MediaPlayerCommand;
  g_PanelHooks.CDDoor = [](bool Open) { CDDoor(Open); };
  g_PanelHooks.SendSMS = [](TFrmSkin* Panel, const std::string& Message, int X, int Y) {
    SendSMSFromPanel(*Panel, Message, X, Y);
  };
  g_PanelHooks.ToggleContactChooser = ToggleSMSContactChooser;
  g_PanelHooks.MoveContactChooser = [](const std::string& SkinFile, int X, int Y) {
    // The chooser moves only with the panel it was opened for; panels with another skin file leave
    // it where it is.
    if (SMSContactPicker() && SMSContactPicker()->SkinFile == SkinFile) SMSContactPicker()->move(X, Y);
  };
  g_PanelHooks.CloseContactChooser = [](const std::string& SkinFile) { CloseSMSContactPicker(SkinFile); };
  g_CityCoordinates = GetCityCoordinates;
  g_PanelHooks.ShowSkinsPage = [this] {
    // A hidden main window is brought up first, so that the page selected next can be seen.
    if (!isVisible()) actTray_ShowMainFormExecute();
    SelectPage(1);
  };
  g_PanelHooks.SidebarHidden = [this] { c1->setChecked(false); };
  InstallSideWindowHooks();
  InstallRadioHooks(this);
  g_ShellHooks.RefreshAllPanels = [this] { RefreshAllPanels(); };
  g_ShellHooks.ReopenEmbeddedPanels = [this] { ReopenEmbeddedPanels(); };
  // Panel texts and the tray hint show the weather of the program's city.
  g_ExpandWeatherMacros = [](const std::string& text) { return ReplaceWeatherMacros(text, g_WeatherInfo); };
  g_ShellHooks.ExpandTrayHint = [](const std::string& text) {
    // The general macros are expanded first and the weather pass runs on their result, so weather
    // macros that the first pass brings in are replaced as well.
    return ReplaceWeatherMacros(ReplaceMacros(text, 0), g_WeatherInfo);
  };
}

void TFrmMain::FreeSkinsList() {
  // Feeds still arriving are given up before the panels they would refresh go.
  StopRssDownloads();
  // A second call, or a call without CreateSkinsList before it, stops here and leaves the hooks
  // and the list as they are.
  if (!ownsSkinsList_) return;
  ownsSkinsList_ = false;
  // The hooks go before the list does. Panels closing during the delete below would otherwise call
  // back into the menus and the tree of a window that is being taken down.
  g_PanelHooks.SkinOpened = nullptr;
  g_PanelHooks.SkinClosed = nullptr;
  g_PanelHooks.RebuildSkinsMenu = nullptr;
  g_PanelHooks.TrimMemory = nullptr;
  g_PanelHooks.TakeSMSEditorText = nullptr;
  g_PanelHooks.RunCommand = nullptr;
  g_PanelHooks.MediaPlayerCommand = nullptr;
  g_PanelHooks.CDDoor = nullptr;
  g_PanelHooks.SendSMS = nullptr;
  g_PanelHooks.ToggleContactChooser = nullptr;
  g_PanelHooks.MoveContactChooser = nullptr;
  g_PanelHooks.CloseContactChooser = nullptr;
  // This one, like g_ExpandWeatherMacros below, gets a harmless function in place of nullptr, so a
  // later call still has something to run.
  g_CityCoordinates = [](double&, double&, const std::string&) {};
  g_PanelHooks.ShowSkinsPage = nullptr;
  g_PanelHooks.SidebarHidden = nullptr;
  g_ShellHooks.RefreshAllPanels = nullptr;
  g_ShellHooks.ReopenEmbeddedPanels = nullptr;
  g_ShellHooks.ExpandTrayHint = nullptr;
  g_ExpandWeatherMacros = [](const std::string& text) { return text; };
  // The panels close with "Enable" kept, so they open again at the next start.
  delete g_SkinsList;
  // The loops and tests on g_SkinsList in this window take null as "no panels open", so the
  // pointer must not keep its old value.
  g_SkinsList = nullptr;
  FreeSidebar();
}

void TFrmMain::SkinOpened(TFrmSkin* Panel) {
  if (QAction* entry = FindSkinEntry(miSkins, Panel->SkinName)) entry->setChecked(true);
  const std::string caption = WithoutExtension(Panel->SkinName);
  // At its first opening in this run an SMS panel signs the stored account
  // in, and then shows the credit.
  if (!FindSubMenu(miUseSkins, caption) && Panel->ItemKinds.Contains(ikSMSEdit) && !g_IsLogin &&
      !g_NickName.empty()) {
    // The panel may be gone by the time ServiceLogin returns. QPointer then reads null, and the
    // method ends before it touches Panel again.
    const QPointer<TFrmSkin> alive(Panel);
    g_IsLogin = ServiceLogin(g_NickName, g_Password);
    if (!alive) return;
    if (g_IsLogin) Panel->RefreshSkin(true);
  }
  QMenu* menu = FindSubMenu(miUseSkins, caption);
  if (!menu) {
    menu = new QMenu(ToQ(caption), miUseSkins);
    miUseSkins->addMenu(menu);
  }
  // A panel opened again in this run brings new actions: the old ones went
  // with the panel that was closed.
  menu->clear();
  // The actions belong to the panel, and the menu only lists them. They vanish from the menu when
  // the panel is deleted, which leaves the submenu itself behind.
  menu->addActions({Panel->actMoveFormEnable, Panel->actMousePenetrate});
  menu->addSeparator();
  menu->addActions({Panel->actNormal, Panel->actEmbedDesktop, Panel->actStayOnTop});
  menu->addSeparator();
  menu->addActions({Panel->actFormSetting, Panel->actCloseSkin});
}

void TFrmMain::SkinClosed(const std::string& SkinName) {
  // Only the tick goes. The submenu in miUseSkins stays, because SkinOpened takes its presence as
  // the sign that the panel was opened before.
  if (QAction* entry = FindSkinEntry(miSkins, SkinName)) entry->setChecked(false);
}

void TFrmMain::RefreshAllPanels() {
  if (g_SkinsList) g_SkinsList->RefreshKind(-1, ikAny);
}

void TFrmMain::ReopenEmbeddedPanels() {
  std::vector<std::string> embedded;
  // The names are collected before anything is closed, as closing changes the list being indexed.
  // The walk runs from the last panel to the first, so embedded A, B and C close as C, B, A and
  // open again in that same order. Without a list it starts at -1 and does nothing.
  for (int i = g_SkinsList ? g_SkinsList->Count() - 1 : -1; i >= 0; --i)
    if (g_SkinsList->GetItem(i)->FormShowStyle == 1) embedded.push_back(g_SkinsList->GetKey(i));
  for (const std::string& name : embedded) CloseSkin(name);
  for (const std::string& name : embedded) OpenSkin(name, false);
}

void TFrmMain::RebuildSkinsMenu() {
  // An earlier scan still under way is dropped first, so its older result cannot replace the one
  // read now.
  skinScan_.reset();
  TSkinFolder folders;
  if (ReadSkinFolders(g_SkinsPath, folders, kSkinFoldersReadAtOnce)) {
    // Only the menu is renewed on this path, and callers that need the tree rebuild it themselves.
    // The worker's callback does both, because the caller has long returned by then.
    ShowSkinFolders(folders);
    return;
  }
  // A large skins folder is read on a worker; the menu and the tree follow.
  skinScan_ = std::make_unique<TSkinFolderScan>(g_SkinsPath, [this](TSkinFolder& read) {
    ShowSkinFolders(read);
    RebuildSkinTree();
  });
}

void TFrmMain::ShowSkinFolders(TSkinFolder& Folders) {
  // The folders are moved, so the caller's object must not be read afterwards. skinFolders_ is the
  // common source of the menu and the tree, which is why RebuildSkinTree must come after this.
  skinFolders_ = std::move(Folders);
  ClearSkinsMenu(miSkins);
  BuildSkinsMenu(miSkins, skinFolders_, "");
}

void TFrmMain::BuildSkinsMenu(QMenu* Parent, const TSkinFolder& Folder, const std::string& SubDir) {
  const std::vector<std::string> open = OpenSkinNames();
  for (const TSkinFolder& sub : Folder.Folders) {
    auto* menu = new QMenu(ToQ(sub.Name), Parent);
    Parent->addMenu(menu);
    BuildSkinsMenu(menu, sub, SubDir.empty() ? sub.Name : SubDir + "/" + sub.Name);
  }
  for (const std::string& skin : Folder.Skins) {
    // The parent has to be the menu that holds the entry: actSetSkinExecute climbs these parents
    // to put the skin's path together.
    auto* item = new QAction(ToQ(skin), Parent);
    item->setCheckable(true);
    // Splitting makes the two delimiters equal: "Notes/Yellow" here and the open name
    // "notes\yellow.ini" both become {"notes", "yellow"}. Only this side is lowered, so an open
    // name matches when it is in lower case.
    const std::vector<std::string> parts = NameParts(LowerCase(SubDir.empty() ? skin : SubDir + "/" + skin));
    for (const std::string& name : open)
      if (NameParts(WithoutExtension(name)) == parts) item->setChecked(true);
    // triggered is sent for a user's click and not for setChecked, so ticking an entry from code
    // never opens or closes a panel.
    connect(item, &QAction::triggered, this, [this, item] { actSetSkinExecute(item); });
    Parent->addAction(item);
  }
}

void TFrmMain::ClearSkinsMenu(QMenu* Item) {
  for (QAction* entry : Item->actions()) {
    Item->removeAction(entry);
    // A submenu owns the action that stands for it in the parent menu, so deleting the submenu
    // deletes that action too. Only plain entries are deleted directly; doing both would free the
    // same action twice.
    if (QMenu* sub = entry->menu()) {
      ClearSkinsMenu(sub);
      delete sub;
    } else {
      delete entry;
    }
  }
}

void TFrmMain::RebuildSkinTree() {
  tvSkins->setUpdatesEnabled(false);
  {
    // With signals on, clearing the tree could report a change of the current node in the middle
    // of the rebuild and start a preview. They are blocked here, and tvSkinsChange is called by
    // hand once the tree is complete.
    const QSignalBlocker blocker(tvSkins);
    tvSkins->clear();
    tvSkins->addTopLevelItems(TreeNodes(skinFolders_));
  }
  tvSkins->setUpdatesEnabled(true);
  tvSkinsChange(tvSkins->currentItem());
}

void TFrmMain::actSetSkinExecute(QAction* Item) {
  std::vector<std::string> parts{FromQ(Item->text())};
  // The climb stops at miSkins, whose own title is not part of the path. The entry "Yellow" in the
  // submenu "Notes" gives "Notes\Yellow.ini".
  for (auto* menu = qobject_cast<QMenu*>(Item->parent()); menu && menu != miSkins;
       menu = qobject_cast<QMenu*>(menu->parent()))
    parts.insert(parts.begin(), FromQ(menu->title()));
  const std::string path = Join(parts, "\\") + ".ini";
  // Qt toggles a checkable action before it sends triggered, so the tick already shows the state
  // the user wants.
  if (Item->isChecked()) OpenSkin(path, false);
  else CloseSkin(path);
}

void TFrmMain::tvSkinsChange(QTreeWidgetItem* Node) {
  const bool skin = IsSkinNode(Node);
  // Copying and deleting work on folders too, so they follow the Add action and not the kind of
  // node. Packaging and applying need a skin.
  actSkin_Copy->setEnabled(actSkin_Add->isEnabled());
  actSkin_Del->setEnabled(actSkin_Add->isEnabled());
  actSkin_GeneratePackage->setEnabled(skin);
  actSkin_apply->setEnabled(skin);
  if (skin) PreviewSelectedSkin();
}

void TFrmMain::tvSkinsMouseDown(Qt::MouseButton Button, const QPoint& Pos) {
  if (Button != Qt::RightButton) return;
  // The skin actions work on the current node, so a right press first makes the node under the
  // pointer current. A press beside the nodes keeps the old choice.
  if (QTreeWidgetItem* node = tvSkins->itemAt(Pos)) tvSkins->setCurrentItem(node);
}

void TFrmMain::PreviewSelectedSkin() {
  const QTreeWidgetItem* node = tvSkins->currentItem();
  if (!IsSkinNode(node)) return;
  const std::string path = Join(NodeParts(node), "\\") + ".ini";
  // The result is -1 when nothing is being previewed, when there is no list, or when the previewed
  // panel has been closed since; each of these leads to a fresh opening.
  const int previewed = PreviewedSkin.empty() || !g_SkinsList ? -1 : g_SkinsList->IndexOf(PreviewedSkin);
  if (previewed < 0) OpenSkin(path, true);
  else if (g_SkinsList->GetItem(previewed)->Docked) OpenSkin(path, false);
  else SwitchSkinForm(PreviewedSkin, path);
  // The next choice starts from this name. Choosing A opens a panel; choosing B then turns A's
  // panel into B, unless it is docked, in which case B opens beside it.
  PreviewedSkin = path;
  if (!isActiveWindow()) BringToFront();
}

// Forgetting the name is all that applying takes: the panel stays open, and the next preview opens
// one of its own in place of switching this one.
void TFrmMain::actSkin_applyExecute() { PreviewedSkin.clear(); }

void TFrmMain::actSkin_AddExecute() {
  std::string file;
  if (!ExecuteOpenDialog(file)) return;
  std::string installed;
  InstallSkinPackage(file, installed);
  if (!installed.empty()) RebuildSkinTree();
}

void TFrmMain::actSkin_CopyExecute() {
  QTreeWidgetItem* node = tvSkins->currentItem();
  if (!node) return;
  std::vector<std::string> parts = NodeParts(node);
  const std::string text = parts.back();
  parts.pop_back();
  // For a node at the top level this is g_SkinsPath itself, so that path must end with a
  // delimiter.
  const std::string folder = g_SkinsPath + Join(parts, "/") + (parts.empty() ? "" : "/");

  // The first number whose name no node from the first sibling on holds.
  QTreeWidgetItem* first = node->parent() ? node->parent()->child(0) : tvSkins->topLevelItem(0);
  std::string name;
  for (int n = 1; name.empty(); ++n) {
    // The number is appended to the whole text: "Yellow" becomes "Yellow1", or "Yellow2" if that
    // is taken, and "Clock1" becomes "Clock11". A name found in use is cleared again, which keeps
    // the outer loop going.
    name = text + IntToStr(n);
    for (QTreeWidgetItemIterator it(first); *it; ++it)
      if (FromQ((*it)->text(0)) == name) {
        name.clear();
        break;
      }
  }

  if (IsSkinNode(node)) {
    if (!CopyFile(folder + text + ".ini", folder + name + ".ini", false)) {
      SkinMessageBox(GetLangString("rsCopySkinFailed"), GetLangString("rsWarning"), false);
      return;
    }
    QTreeWidgetItem* copy = NewNode(name, false);
    // The copy is put right below its source by hand, so the tree keeps its opened branches and
    // its current node. Only the menu is read anew.
    if (QTreeWidgetItem* parent = node->parent()) parent->insertChild(parent->indexOfChild(node) + 1, copy);
    else tvSkins->insertTopLevelItem(tvSkins->indexOfTopLevelItem(node) + 1, copy);
    RebuildSkinsMenu();
    return;
  }
  if (!CopyFilesByMask(folder + text + "/*.*", folder + name + "/")) {
    SkinMessageBox(GetLangString("rsCopySkinFailed"), GetLangString("rsWarning"), false);
    return;
  }
  // A copied folder brings a whole branch, so the tree is rebuilt too. The menu comes first,
  // because the tree is drawn from the folders it reads.
  RebuildSkinsMenu();
  RebuildSkinTree();
}

void TFrmMain::actSkin_DelExecute() {
  QTreeWidgetItem* node = tvSkins->currentItem();
  if (!node) return;
  const std::vector<std::string> parts = NodeParts(node);
  // The same node has two spellings: path with '\' for the panels and the messages, and file with
  // '/' for the disk.
  const std::string path = Join(parts, "\\");
  const std::string file = g_SkinsPath + Join(parts, "/");
  if (IsSkinNode(node)) {
    if (SkinMessageBox(FormatLangString("rsAreYouSureDelThisSkin", {path}), GetLangString("rsWarning"), true) !=
        1)
      return;
    // The previewed panel closes before its file is deleted. Comparing lowered parts makes case
    // and the kind of delimiter irrelevant.
    if (!PreviewedSkin.empty() && NameParts(LowerCase(PreviewedSkin)) == NameParts(LowerCase(path + ".ini")))
      CloseSkin(PreviewedSkin);
    if (!DeleteFile(file + ".ini")) {
      SkinMessageBox(GetLangString("rsDelSkinFailed"), GetLangString("rsWarning"), false);
      return;
    }
  } else {
    if (SkinMessageBox(FormatLangString("rsAreYouSureDelSkinPath", {g_SkinsPath + path}),
                       GetLangString("rsWarning"), true) != 1)
      return;
    // The panels of skins inside the folder, last first.
    const std::vector<std::string> folder = NameParts(LowerCase(path));
    const std::vector<std::string> names = OpenSkinNames();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      const std::vector<std::string> skin = NameParts(LowerCase(*name));
      // The folder's parts must be the leading parts of the panel's name: {"notes"} takes in
      // {"notes", "yellow.ini"} but not {"notes2", "a.ini"}. The size test has to come first,
      // because std::equal reads as many parts of skin as folder has.
      if (skin.size() > folder.size() && std::equal(folder.begin(), folder.end(), skin.begin())) CloseSkin(*name);
    }
    if (!DeleteSkinFolder(file)) {
      SkinMessageBox(GetLangString("rsDelSkinFailed"), GetLangString("rsWarning"), false);
      return;
    }
  }
  // Reached only after the disk has followed. Deleting a node removes it and its children from the
  // tree, so the tree needs no rebuild.
  delete node;
  RebuildSkinsMenu();
}

void TFrmMain::actSkin_GeneratePackageExecute() {
  const QTreeWidgetItem* node = tvSkins->currentItem();
  if (!IsSkinNode(node)) return;
  std::string package;
  if (!ExecuteSaveDialog(package)) return;
  std::string error;
  bool built = false;
  try {
    // built stays false if this throws, so an exception shows the failure text with its message on
    // a second line. A plain false shows the failure text alone.
    built = BuildSkinPackage(Join(NodeParts(node), "\\") + ".ini", package);
  } catch (const std::exception& e) {
    error = e.what();
  }
  SkinMessageBox(GetLangString(built ? "rsCreateSkinPackageSucc" : "rsCreateSkinPackageFail") +
                     (error.empty() ? "" : "\n" + error),
                 GetLangString("rsWarning"), false);
}

void TFrmMain::actSkin_FindExecute() {
  std::string text;
  // Cancelling and confirming an empty text both leave the choice as it is; an empty text would be
  // found in every caption.
  if (!InputQuery("请输入皮肤名称", "皮肤名称", text) || text.empty()) return;
  for (QTreeWidgetItemIterator it(tvSkins); *it; ++it)
    if (FromQ((*it)->text(0)).find(text) != std::string::npos) tvSkins->setCurrentItem(*it);
}

void TFrmMain::actSkin_ExpandExecute() { tvSkins->expandAll(); }

void TFrmMain::actSkin_CollapseExecute() { tvSkins->collapseAll(); }

void TFrmMain::OpenEnabledSkins(const std::string& ListFile) {
  if (!FileExists(ListFile)) return;
  const win::TIniFile ini(ListFile);
  TStringList sections;
  ini.ReadSections(sections);
  // A section without "Enable" counts as enabled, so only an explicit false keeps a panel closed
  // at the start.
  for (int i = 0; i < sections.Count(); ++i)
    if (ini.ReadBool(sections[i], "Enable", true)) OpenSkin(sections[i], true);
}

void TFrmMain::ReopenAllSkins() {
  for (const std::string& name : OpenSkinNames()) OpenSkin(name, true);
}

// The desktop's icons have no portable hiding on X11: the veil covers them.
void TFrmMain::actQuickShowVelloraExecute() {
  try {
    // Minimised is hidden here, and hidden at once: a minimising that the
    // window manager finished after the hide would map the window again,
    // unpainted.
    if (isVisible()) hide();
    // The pointer returned by new is not kept: FrmQuickShowVellora is used right below, so
    // creating the form has to set it.
    if (!FrmQuickShowVellora) new TFrmQuickShowVellora;
    ReopenAllSkins();
    FrmQuickShowVellora->show();
    // Lowering the veil after showing it puts it beneath the panels, which would otherwise be
    // covered along with the icons.
    FrmQuickShowVellora->lower();
  } catch (const std::exception& e) {
    LogMessage(std::string("The quick show failed: ") + e.what(), 2);
  }
}

void TFrmMain::actCloseAllSkinformExecute() {
  for (const std::string& name : OpenSkinNames()) CloseSkin(name);
}

void TFrmMain::actTempCloseSkinFormExecute() {
  // The caption tells which way to go, so it must be in the language now in use.
  // UpdateTempCloseCaption sets it again for that reason.
  const bool close = FromQ(actTempCloseSkinForm->text()) == GetLangString("rsTempHideSkinForm1");
  actTempCloseSkinForm->setText(ToQ(GetLangString(close ? "rsTempHideSkinForm2" : "rsTempHideSkinForm1")));
  TempCloseSkins(g_SkinIniFile, close);
}

void TFrmMain::TempCloseSkins(const std::string& ListFile, bool Close) {
  const win::TIniFile ini(ListFile);
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string& section = sections[i];
    if (Close) {
      // Panels that are already disabled get no mark, so bringing the panels back does not open
      // ones the user had closed before.
      if (!ini.ReadBool(section, "Enable", true)) continue;
      ini.WriteBool(section, "temporalClose", true);
      CloseSkin(section);
    } else if (ini.ValueExists(section, "temporalClose") && !ini.ReadBool(section, "Enable", false) &&
               ini.ReadBool(section, "temporalClose", true)) {
      // Only a marked panel that is still disabled comes back; one enabled again in the meantime
      // is passed over. The mark is removed before the opening, so the next round starts without
      // it.
      ini.DeleteKey(section, "temporalClose");
      OpenSkin(section, true);
    }
  }
}

void TFrmMain::UpdateTempCloseCaption() {
  // The caption in the language now in use, unless the file says otherwise.
  actTempCloseSkinForm->setText(ToQ(GetLangString("rsTempHideSkinForm1")));
  if (!FileExists(g_SkinIniFile)) return;
  const win::TIniFile ini(g_SkinIniFile);
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    if (!ini.ValueExists(sections[i], "temporalClose")) continue;
    // This is the test by which TempCloseSkins decides on reopening, so the caption offers what
    // that method would do. Each marked section sets the caption again, and the last one decides.
    const bool closed = !ini.ReadBool(sections[i], "Enable", false) && ini.ReadBool(sections[i], "temporalClose", true);
    actTempCloseSkinForm->setText(ToQ(GetLangString(closed ? "rsTempHideSkinForm2" : "rsTempHideSkinForm1")));
  }
}

void TFrmMain::ListClockHandStyles(TStringList& Names) {
  const std::string folder = g_AppPath + "Res/ClockHand/";
  TStringList names;
  // The folder's listing is split into one name per line. Names is added to and not cleared,
  // "Round.ini" goes in as "Round", and a folder whose name ends in ".ini" is left out.
  names.SetText(GetPathList(folder));
  for (int i = 0; i < names.Count(); ++i)
    if (ExtractFileExt(names[i]) == ".ini" && !DirectoryExists(folder + names[i]))
      Names.Add(ChangeFileExt(names[i], ""));
}

bool TFrmMain::ExecuteOpenDialog(std::string& FileName) {
  const QString file = QFileDialog::getOpenFileName(this, {}, {}, QStringLiteral("*.tnk"));
  // Cancelling gives an empty name, so FileName is overwritten either way and the result tells the
  // two cases apart.
  FileName = FromQ(file);
  return !file.isEmpty();
}

bool TFrmMain::ExecuteSaveDialog(std::string& FileName) {
  QFileDialog dialog(this, {}, {}, QStringLiteral("*.tnk"));
  dialog.setObjectName(QStringLiteral("dlgSave"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets this one, so "clock" is saved as "clock.tnk". On cancel
  // the method returns before it touches FileName.
  dialog.setDefaultSuffix(QStringLiteral("tnk"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = FromQ(dialog.selectedFiles().first());
  return true;
}

bool TFrmMain::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  bool ok = false;
  const QString text = QInputDialog::getText(this, ToQ(Caption), ToQ(Prompt), QLineEdit::Normal, ToQ(Value), &ok);
  // Value is both the text first shown and the answer, and cancelling leaves it unchanged.
  if (ok) Value = FromQ(text);
  return ok;
}
