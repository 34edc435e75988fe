#include "online/uSMSSelectContact.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>
#include <string_view>

#include "online/Login.h"
#include "online/uSMS.h"
#include "online/uWebService.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/FormControls.h"
#include "platform/vcl/ImageList.h"
#include "platform/xml/Reply.h"
#include "wkUnits/FlatImage.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

QPointer<TFormSMSSelectContact> g_Picker;

// The pictures of the commands in the main window's glyph strip.
constexpr int kGlyphRefresh = 14, kGlyphAdd = 16, kGlyphClear = 17;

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
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  node->setCheckState(0, Qt::Unchecked);
  return node;
}

// The caption without its parts in parentheses.
std::string WithoutCount(std::string Caption) {
  for (size_t open; (open = Caption.find('(')) != std::string::npos;) {
    const size_t close = Caption.find(')', open);
    if (close == std::string::npos) break;
    Caption.erase(open, close - open + 1);
  }
  return Caption;
}

// A text colour that reads on Ground.
QColor TextOn(const QColor& Ground) { return Ground.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black); }

}  // namespace

TFormSMSSelectContact::TFormSMSSelectContact(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      pnl7(vcl::Named(new QWidget(this), "pnl7", {0, 0, 386, 260})),
      shp1(vcl::Named(new QWidget(pnl7), "shp1", {0, 0, 386, 260})),
      lblSelContact(vcl::Label(pnl7, "lblSelContact", QStringLiteral("The contact person groups"), {6, 6, 124, 18})),
      tvSMS(vcl::Named(new QTreeWidget(pnl7), "tvSMS", {6, 26, 124, 228})),
      lblAlready(vcl::Label(pnl7, "lblAlready", QStringLiteral("Already some contact people"), {256, 6, 124, 18})),
      lstSMS(vcl::Named(new QListWidget(pnl7), "lstSMS", {256, 26, 124, 228})),
      btn1(vcl::Named(new QToolButton(pnl7), "btn1", {156, 96, 96, 24})),
      btn2(vcl::Named(new QToolButton(pnl7), "btn2", {156, 132, 96, 24})),
      btn3(vcl::Named(new QToolButton(pnl7), "btn3", {156, 60, 96, 24})),
      btn4(vcl::Named(new QToolButton(pnl7), "btn4", {156, 168, 96, 24})),
      img1(vcl::Named(new TFlatImage(pnl7), "img1", {136, 100, 16, 16})),
      img2(vcl::Named(new TFlatImage(pnl7), "img2", {136, 64, 16, 16})),
      img3(vcl::Named(new TFlatImage(pnl7), "img3", {136, 172, 16, 16})),
      LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FormSMSSelectContact"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(386, 260);
  shp1->setAutoFillBackground(true);
  shp1->lower();
  tvSMS->setHeaderHidden(true);
  tvSMS->setIndentation(12);
  tvSMS->setToolTip(ToQ("打对钩选择联系人"));
  lstSMS->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (QLabel* label : {lblSelContact, lblAlready}) label->setAutoFillBackground(true);

  vcl::TImageList glyphs(16, 16);
  LoadPngToImageList(g_ResPath + "MainGlyphs.png", &glyphs, clFuchsia);
  const struct {
    QToolButton* Button;
    TFlatImage* Image;
    const char* Text;
    int Glyph;
    void (TFormSMSSelectContact::*Click)();
  } commands[] = {{btn3, img2, "刷新联系人信息", kGlyphRefresh, &TFormSMSSelectContact::btn3Click},
                  {btn1, img1, "加入到短信接收人", kGlyphAdd, &TFormSMSSelectContact::btn1Click},
                  {btn2, nullptr, "删除所选的接收人", -1, &TFormSMSSelectContact::btn2Click},
                  {btn4, img3, "清除当前的接收人", kGlyphClear, &TFormSMSSelectContact::btn4Click}};
  for (const auto& command : commands) {
    command.Button->setText(ToQ(command.Text));
    connect(command.Button, &QToolButton::clicked, this, command.Click);
    if (!command.Image) continue;
    command.Image->ImageMovePixel = 0;
    command.Image->setPixmap(glyphs.Pixmap(command.Glyph));
    command.Image->setCursor(Qt::PointingHandCursor);
    command.Image->OnClick = [this, click = command.Click] { (this->*click)(); };
    LangFrm->IgnoreControls.Add(FromQ(command.Image->objectName()));  // a picture, no text
  }
  connect(lstSMS, &QListWidget::itemDoubleClicked, this, &TFormSMSSelectContact::btn2Click);

  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFormSMSSelectContact::~TFormSMSSelectContact() = default;

void TFormSMSSelectContact::SetTint(TColor Color) {
  const QColor tint = ColorToQColor(Color);
  for (QWidget* part : {static_cast<QWidget*>(shp1), static_cast<QWidget*>(lblSelContact),
                        static_cast<QWidget*>(lblAlready)}) {
    QPalette palette = part->palette();
    palette.setColor(QPalette::Window, tint);
    palette.setColor(QPalette::WindowText, TextOn(tint));
    part->setPalette(palette);
  }
}

void TFormSMSSelectContact::FormShow() {
  try {
    if (!FileExists(ContactTreeFile())) DownloadContactTree();
    if (FileExists(ContactTreeFile())) LoadContactTree();
    LoadRecipients();
  } catch (const std::exception&) {
  }
}

void TFormSMSSelectContact::LoadContactTree() {
  tvSMS->clear();
  xml::TReply reply;
  if (!reply.Parse(ReadFileBytes(ContactTreeFile()), xml::TReplyCharset::Gbk)) return;
  for (pugi::xml_node group : reply.Root().children("menuItem")) {
    QTreeWidgetItem* groupNode = AddNode(tvSMS, nullptr, group);
    for (pugi::xml_node contact : group.children("menuItem")) {
      QTreeWidgetItem* contactNode = AddNode(tvSMS, groupNode, contact);
      for (pugi::xml_node number : contact.children("menuItem")) AddNode(tvSMS, contactNode, number);
    }
  }
}

void TFormSMSSelectContact::LoadRecipients() {
  if (FileExists(RecipientsFile())) {
    TStringList entries;
    entries.LoadFromFile(RecipientsFile());
    lstSMS->clear();
    std::string numbers;
    for (int i = 0; i < entries.Count(); ++i) {
      lstSMS->addItem(ToQ(entries[i]));
      numbers += RecipientNumber(entries[i]) + "\n";
    }
    for (QTreeWidgetItem* node : vcl::TreeNodes(tvSMS))
      if (Level(node) == kNumberLevel && numbers.find(FromQ(node->text(0))) != std::string::npos)
        node->setCheckState(0, Qt::Checked);
  }
  UpdateRecipientCount();
}

void TFormSMSSelectContact::UpdateRecipientCount() {
  lblAlready->setText(ToQ(WithoutCount(FromQ(lblAlready->text())) + "(" + std::to_string(lstSMS->count()) + ")"));
}

void TFormSMSSelectContact::btn1Click() {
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
  qDeleteAll(lstSMS->selectedItems());
  UpdateRecipientCount();
}

void TFormSMSSelectContact::btn3Click() {
  try {
    if (!SignInToService(x(), y())) return;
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
  QWidget::closeEvent(event);
}

TFormSMSSelectContact* SMSContactPicker() { return g_Picker; }

void ShowSMSContactPicker(TColor Color, int Left, int Top, const std::string& SkinFile) {
  if (g_Picker) {
    g_Picker->raise();
    return;
  }
  g_Picker = new TFormSMSSelectContact;
  g_Picker->SkinFile = SkinFile;
  g_Picker->move(Left, Top);
  g_Picker->SetTint(Color);
  g_Picker->show();
  g_Picker->FormShow();
}

void CloseSMSContactPicker(const std::string& SkinFile) {
  if (g_Picker && (SkinFile.empty() || g_Picker->SkinFile == SkinFile)) g_Picker->close();
}
