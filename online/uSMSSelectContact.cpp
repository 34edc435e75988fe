/*
 * Shows the contact tree with check boxes beside the list of chosen recipients, and carries the
 * choice between the user's two files and the widgets. Opening fills the tree, then the list, and
 * ticks the numbers that the list already holds; closing writes the list back. Only the list is
 * stored: the ticks are the source from which the add command rebuilds it. The tree has to be
 * filled before the recipients are loaded, since ticks can be set only on nodes that exist. One
 * global pointer stands for the single window.
 */
#include "online/uSMSSelectContact.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>

#include "online/Login.h"
#include "online/uSMS.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "platform/xml/Reply.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The window deletes itself on closing, and the QPointer then turns null by itself, so a test of
// g_Picker tells whether a picker exists.
QPointer<TFormSMSSelectContact> g_Picker;

// The pictures of the commands in the main window's glyph strip.
constexpr int kGlyphRefresh = 14, kGlyphAdd = 16, kGlyphClear = 17, kGlyphSize = 16;

// The depth of the nodes that hold a contact's phone numbers.
constexpr int kNumberLevel = 2;

std::string ContactTreeFile() { return UserDataPath() + "contact.xml"; }
std::string RecipientsFile() { return UserDataPath() + "contact.txt"; }

int Level(const QTreeWidgetItem* Node) {
  int level = 0;
  for (const QTreeWidgetItem* parent = Node->parent(); parent; parent = parent->parent()) ++level;
  return level;
}

QTreeWidgetItem* AddNode(QTreeWidget* Tree, QTreeWidgetItem* Parent, const pugi::xml_node& Item) {
  auto* node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
  node->setText(0, ToQ(Item.attribute("name").value()));
  // Auto-tristate carries a tick on a group or contact down to its numbers, and gives a parent a
  // partial mark when only some below it are ticked.
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  node->setCheckState(0, Qt::Unchecked);
  return node;
}

// The caption without its parts in parentheses.
std::string WithoutCount(std::string Caption) {
  for (size_t open; (open = Caption.find('(')) != std::string::npos;) {
    const size_t close = Caption.find(')', open);
    // A "(" that is never closed ends the loop, which would otherwise find it again without end.
    if (close == std::string::npos) break;
    Caption.erase(open, close - open + 1);
  }
  return Caption;
}

// A text colour that reads on Ground.
QColor TextOn(const QColor& Ground) { return Ground.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black); }

}  // namespace

// Members are built in the order the class declares them, so pnl7 has to stay first there: it is
// the parent of the labels, lists, buttons and pictures.
TFormSMSSelectContact::TFormSMSSelectContact(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      pnl7(vcl::Named(new QWidget(this), "pnl7", {0, 0, 386, 260})),
      shp1(vcl::Named(new QWidget(pnl7), "shp1", {0, 0, 386, 260})),
      lblSelContact(vcl::Label(pnl7, "lblSelContact", QStringLiteral("The contact person groups"), {6, 6, 184, 18})),
      tvSMS(vcl::Named(new QTreeWidget(pnl7), "tvSMS", {6, 26, 132, 228})),
      lblAlready(vcl::Label(pnl7, "lblAlready", QStringLiteral("Already some contact people"), {196, 6, 184, 18})),
      lstSMS(vcl::Named(new QListWidget(pnl7), "lstSMS", {260, 26, 120, 228})),
      btn1(vcl::Named(new QToolButton(pnl7), "btn1", {158, 96, 98, 24})),
      btn2(vcl::Named(new QToolButton(pnl7), "btn2", {158, 132, 98, 24})),
      btn3(vcl::Named(new QToolButton(pnl7), "btn3", {158, 60, 98, 24})),
      btn4(vcl::Named(new QToolButton(pnl7), "btn4", {158, 168, 98, 24})),
      img1(vcl::Named(new TFlatImage(pnl7), "img1", {141, 100, 16, 16})),
      img2(vcl::Named(new TFlatImage(pnl7), "img2", {141, 64, 16, 16})),
      img3(vcl::Named(new TFlatImage(pnl7), "img3", {141, 172, 16, 16})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FormSMSSelectContact"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(386, 260);
  // A size smaller than the desktop's, as fits the small window; given to
  // each control, as the lists and buttons do not take their window's.
  QFont small = font();
  // A font set in pixels reports a point size of -1, so the size is lowered in the unit the font
  // really uses.
  if (small.pointSizeF() > 0)
    small.setPointSizeF(small.pointSizeF() - 1);
  else
    small.setPixelSize(small.pixelSize() - 1);
  setFont(small);
  for (QWidget* control : findChildren<QWidget*>()) control->setFont(small);
  shp1->setAutoFillBackground(true);
  shp1->lower();
  tvSMS->setHeaderHidden(true);
  // The tree is shown expanded: its indentation alone shows the levels.
  tvSMS->setRootIsDecorated(false);
  tvSMS->setIndentation(8);
  tvSMS->setToolTip(QStringLiteral("Tick the contacts to choose them"));
  lstSMS->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (QLabel* label : {lblSelContact, lblAlready}) label->setAutoFillBackground(true);
  // The captions may reach over the buttons' column; the count stands over its list.
  lblAlready->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The pictures keep their soft edges over the tinted ground.
  const QPixmap glyphs(QString::fromStdString(NativePath(g_ResPath + "MainGlyphs.png")));
  // One row a command, from top to bottom of the window. A button and its picture call the same
  // method; Remove has no picture, so its -1 is not used.
  const struct {
    QToolButton* Button;
    TFlatImage* Image;
    const char* Text;
    int Glyph;
    void (TFormSMSSelectContact::*Click)();
  } commands[] = {{btn3, img2, "Refresh contacts", kGlyphRefresh, &TFormSMSSelectContact::btn3Click},
                  {btn1, img1, "Add to recipients", kGlyphAdd, &TFormSMSSelectContact::btn1Click},
                  {btn2, nullptr, "Remove selected", -1, &TFormSMSSelectContact::btn2Click},
                  {btn4, img3, "Clear recipients", kGlyphClear, &TFormSMSSelectContact::btn4Click}};
  for (const auto& command : commands) {
    command.Button->setText(QString::fromLatin1(command.Text));
    connect(command.Button, &QToolButton::clicked, this, command.Click);
    if (!command.Image) continue;
    command.Image->ImageMovePixel = 0;
    // The pictures lie side by side in the strip: number 14 is cut out at x = 14 * 16 = 224.
    command.Image->setPixmap(glyphs.copy(command.Glyph * kGlyphSize, 0, kGlyphSize, kGlyphSize));
    command.Image->setCursor(Qt::PointingHandCursor);
    command.Image->OnClick = [this, click = command.Click] { (this->*click)(); };
    LangFrm->IgnoreControls.Add(FromQ(command.Image->objectName()));  // a picture, no text
  }
  connect(lstSMS, &QListWidget::itemDoubleClicked, this, &TFormSMSSelectContact::btn2Click);

  LangFrm->StringProperties.Add("Hint");
  LangFrm->SetIgnoreEmptyString(true);  // only the tree has a hint
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFormSMSSelectContact::~TFormSMSSelectContact() = default;

void TFormSMSSelectContact::SetTint(TColor Color) {
  const QColor tint = ColorToQColor(Color);
  for (QWidget* part :
       {static_cast<QWidget*>(shp1), static_cast<QWidget*>(lblSelContact), static_cast<QWidget*>(lblAlready)}) {
    QPalette palette = part->palette();
    palette.setColor(QPalette::Window, tint);
    palette.setColor(QPalette::WindowText, TextOn(tint));
    part->setPalette(palette);
  }
}

void TFormSMSSelectContact::FormShow() {
  try {
    // A file that exists is shown however old it is; btn3Click fetches a newer one.
    if (!FileExists(ContactTreeFile())) DownloadContactTree();
    if (FileExists(ContactTreeFile())) LoadContactTree();
    LoadRecipients();
  } catch (const std::exception&) {
  }
}

void TFormSMSSelectContact::LoadContactTree() {
  // Emptied before the parse, so a file that does not read leaves an empty tree. The ticks go as
  // well; LoadRecipients sets them again.
  tvSMS->clear();
  xml::TReply reply;
  if (!reply.Parse(ReadFileBytes(ContactTreeFile()), xml::TReplyCharset::Gbk)) return;
  // The elements have the same name on all three levels; depth alone makes them group, contact or
  // number.
  for (pugi::xml_node group : reply.Root().children("menuItem")) {
    QTreeWidgetItem* groupNode = AddNode(tvSMS, nullptr, group);
    for (pugi::xml_node contact : group.children("menuItem")) {
      QTreeWidgetItem* contactNode = AddNode(tvSMS, groupNode, contact);
      for (pugi::xml_node number : contact.children("menuItem")) AddNode(tvSMS, contactNode, number);
    }
  }
  tvSMS->expandAll();  // every number and its check mark in sight
}

void TFormSMSSelectContact::LoadRecipients() {
  if (FileExists(RecipientsFile())) {
    TStringList entries;
    entries.LoadFromFile(RecipientsFile());
    lstSMS->clear();
    std::string numbers;
    for (int i = 0; i < entries.Count(); ++i) {
      lstSMS->addItem(ToQ(entries[i]));
      // The line break keeps a search from matching across the end of one number and the start of
      // the next.
      numbers += RecipientNumber(entries[i]) + "\n";
    }
    for (QTreeWidgetItem* node : vcl::TreeNodes(tvSMS))
      if (Level(node) == kNumberLevel && numbers.find(FromQ(node->text(0))) != std::string::npos)
        node->setCheckState(0, Qt::Checked);
  }
  UpdateRecipientCount();
}

void TFormSMSSelectContact::UpdateRecipientCount() {
  // The old count comes off first, so "(2)" becomes "(3)" rather than "(2)(3)". Starting from the
  // shown caption keeps a translated one.
  lblAlready->setText(ToQ(WithoutCount(FromQ(lblAlready->text())) + "(" + std::to_string(lstSMS->count()) + ")"));
}

void TFormSMSSelectContact::btn1Click() {
  // Built anew from the ticks: an entry whose number is not ticked in the tree falls out, and a
  // ticked number that is no mobile number is passed over.
  lstSMS->clear();
  for (QTreeWidgetItem* node : vcl::TreeNodes(tvSMS)) {
    const std::string number = FromQ(node->text(0));
    if (Level(node) != kNumberLevel || node->checkState(0) != Qt::Checked || !IsMobileNumber(number)) continue;
    // A contact filed in several groups is one recipient.
    const QString entry = ToQ("[" + FromQ(node->parent()->text(0)) + "]" + number);
    if (lstSMS->findItems(entry, Qt::MatchExactly).isEmpty()) lstSMS->addItem(entry);
  }
  UpdateRecipientCount();
}

void TFormSMSSelectContact::btn2Click() {
  // Deleting an item also takes it out of its list widget; selectedItems gives a separate list, so
  // the loop is not disturbed.
  qDeleteAll(lstSMS->selectedItems());
  UpdateRecipientCount();
}

void TFormSMSSelectContact::btn3Click() {
  try {
    if (!SignInToService(x(), y())) return;
    // A failed download leaves the earlier file, which is then shown again.
    DownloadContactTree();
    if (FileExists(ContactTreeFile())) LoadContactTree();
    LoadRecipients();
  } catch (const std::exception&) {
  }
}

void TFormSMSSelectContact::btn4Click() {
  lstSMS->clear();
  UpdateRecipientCount();
}

void TFormSMSSelectContact::closeEvent(QCloseEvent* event) {
  try {
    TStringList entries;
    for (int i = 0; i < lstSMS->count(); ++i) entries.Add(FromQ(lstSMS->item(i)->text()));
    if (ForceDirectories(UserDataPath())) entries.SaveToFile(RecipientsFile());
  } catch (const std::exception&) {
  }
  // An error in saving must not keep the window open, so the base class is called either way.
  QWidget::closeEvent(event);
}

TFormSMSSelectContact* SMSContactPicker() { return g_Picker; }

void ShowSMSContactPicker(TColor Color, int Left, int Top, const std::string& SkinFile) {
  // An open picker keeps its place, tint and owner; the new arguments are not used.
  if (g_Picker) {
    g_Picker->raise();
    return;
  }
  g_Picker = new TFormSMSSelectContact;
  g_Picker->SkinFile = SkinFile;
  g_Picker->move(Left, Top);
  g_Picker->SetTint(Color);
  g_Picker->show();
  // Filled after show, so the window is already up when a download has to be waited for.
  g_Picker->FormShow();
}

void CloseSMSContactPicker(const std::string& SkinFile) {
  if (g_Picker && (SkinFile.empty() || g_Picker->SkinFile == SkinFile)) g_Picker->close();
}
