/*
 * Shows one contact's work and personal cards in a tool window of its own. ShowContactCard creates
 * the window, sets the contact's number, and lets FormShow load the values and place the window
 * before it is shown. The values travel as a plain list whose positions follow kCardColumns: a
 * hidden memo holds the column names, LoadContactFields reads them from the open contact list or
 * the database, and ShowContactFields puts them into labels by index. One event filter handles
 * both dragging the window by its panels and clicking its links. Closing reports the contact's
 * number and then deletes the window.
 */
#include "online/USelContact.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>
#include <utility>

#include "online/DM.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// The columns the card reads, in the order of its values.
const char* const kCardColumns[ContactCardFieldCount] = {
    "DISPLAYNAME",    "COMPANY",         "JOBTITLE",     "WORKSTREET",    "WorkZipCode", "WORKPHONE",
    "BUSINESSMOBILE", "BUSINESSEMAIL",   "BIZMSN",       "BIZQQ",         "BIZOTHERIM",  "BUSINESSWEBPAGE",
    "NICKNAME",       "BIRTHDAY",        "PERSONMOBILE", "PERSONALEMAIL", "MSN",         "QQ",
    "OTHERIM",        "PerSonalWebPage", "HOMEPHONE",    "PersonBlog"};

// Starts with a slash because it is joined directly to g_MakerSiteURL.
constexpr const char* kECardPath = "/ECARD/page/ecard.jsp";

// One value per column in the same order, so an index into Columns is also an index into the
// result.
std::vector<std::string> RowValues(const db::TQuery& Query, const std::vector<std::string>& Columns) {
  std::vector<std::string> values;
  for (const std::string& column : Columns) values.push_back(Query.FieldByName(column).AsString());
  return values;
}

// The bytes are read as unsigned: as signed char, those from 0x80 up would be negative and count
// as control characters. Empty text gives false.
bool HasBlankOrControl(const std::string& Text) {
  for (unsigned char ch : Text)
    if (ch <= ' ' || ch == 0x7F) return true;
  return false;
}

// A card: its title over an inner panel of caption and value rows. A row's
// caption label is named after its value label with "Title" added.
struct TCardRow {
  // The address of the form's label pointer, which Card sets to the label it creates.
  QLabel** Value;
  const char* Name;
  const char* Caption;
};

// Inner and the pointers in Rows are outputs, set before the function returns. The widgets belong
// to their Qt parents, so nobody frees them by hand.
QGroupBox* Card(QWidget* Parent, const char* Name, const char* Title, const char* InnerName, QWidget*& Inner,
                std::initializer_list<TCardRow> Rows) {
  auto* card = vcl::Named(new QGroupBox(QString::fromLatin1(Title), Parent), Name);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(4, 4, 4, 4);
  Inner = vcl::Named(new QWidget(card), InnerName);
  // A child widget does not paint its own background by default; without this the Base role below
  // would have no effect.
  Inner->setAutoFillBackground(true);
  Inner->setBackgroundRole(QPalette::Base);
  // Tells the user that the panel drags the window; eventFilter does the moving.
  Inner->setCursor(Qt::SizeAllCursor);
  auto* grid = new QGridLayout(Inner);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  int row = 0;
  for (const TCardRow& r : Rows) {
    // The joined name is a temporary that lives until Named has returned, so passing its c_str is
    // valid here.
    auto* caption =
        vcl::Named(new QLabel(QString::fromLatin1(r.Caption), Inner), (std::string(r.Name) + "Title").c_str());
    caption->setForegroundRole(QPalette::PlaceholderText);
    *r.Value = vcl::Named(new QLabel(Inner), r.Name);
    (*r.Value)->setTextFormat(Qt::PlainText);  // the service's texts, shown as they are
    (*r.Value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (*r.Value)->setMinimumWidth(150);
    (*r.Value)->setMaximumWidth(320);
    grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(*r.Value, row, 1, Qt::AlignLeft | Qt::AlignTop);
    ++row;
  }
  // The empty row after the last takes the spare height. The cards have 11 and 10 rows, and both
  // stay packed at the top.
  grid->setRowStretch(row, 1);
  layout->addWidget(Inner, 1);
  return card;
}

// Only looks like a link: the label holds plain text without an anchor, and its click is handled
// in eventFilter.
QLabel* Link(QWidget* Parent, const char* Name, const char* Caption) {
  auto* link = vcl::Named(new QLabel(QString::fromLatin1(Caption), Parent), Name);
  link->setCursor(Qt::PointingHandCursor);
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  link->setPalette(palette);
  QFont font = link->font();
  font.setUnderline(true);
  link->setFont(font);
  return link;
}

// An empty target is how the address functions refuse a text, so such a click does nothing.
void OpenTarget(const std::string& Target) {
  if (!Target.empty()) win::ShellOpen(Target);
}

}  // namespace

// Returns an empty list when there is no data module or no such contact. Exceptions from the
// queries pass to the caller.
std::vector<std::string> LoadContactFields(int ContactID, const std::vector<std::string>& Columns) {
  const std::string id = IntToStr(ContactID);
  if (!DataM) return {};
  // The shared query of the contact list is searched first, which saves a database read. The
  // search moves its cursor: it stays on the found row, or at the end when there is none.
  db::TQuery& shown = DataM->qryContactsList;
  if (shown.Active())
    for (shown.First(); !shown.Eof(); shown.Next())
      if (shown.FieldByName("CONTACTID").AsString() == id) return RowValues(shown, Columns);
  ConnectDatabase("ContactsList");
  db::TQuery query;
  // The number is bound as a parameter and not joined into the SQL text.
  RunQuery(query, "select distinct * from ContactsList where CONTACTID=:ContactID", false, "ContactsList",
           {{"ContactID", id}});
  // At the end right after running means that no row matched.
  return query.Eof() ? std::vector<std::string>{} : RowValues(query, Columns);
}

// Wants exactly one "@" with text on both sides: "a@b" gives "mailto:a@b", while "a@", "@b" and
// "a@b@c" give an empty target.
std::string MailAddressTarget(const std::string& Text) {
  const size_t at = Text.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == Text.size() || Text.find('@', at + 1) != std::string::npos)
    return {};
  // In a mailto address "?" and "&" introduce header fields, and "," or ";" can separate
  // recipients; the target is to be one address and nothing more.
  if (HasBlankOrControl(Text) || Text.find_first_of("?&,;") != std::string::npos) return {};
  return "mailto:" + Text;
}

// The scheme has to be written out: a bare host name parses with an empty scheme and is refused,
// as is empty text. What is returned is the text itself, not Qt's normalised form.
std::string WebAddressTarget(const std::string& Text) {
  if (HasBlankOrControl(Text)) return {};
  const QUrl url(ToQ(Text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return {};
  return Text;
}

// The cards come first because the later steps use their labels: the ignore list, the event
// filters and finally the language resource.
TFrmSelContact::TFrmSelContact(QWidget* parent)
    : QWidget(parent, Qt::Tool), Memo1(nullptr), LangFrm(new TwkFormLangRes(this)) {
  setObjectName(QStringLiteral("FrmSelContact"));
  // Close frees the window, so a pointer to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  auto* cards = new QHBoxLayout;
  cards->setSpacing(10);
  // Card receives the addresses of the label members and fills them in; until this call returns
  // they point nowhere useful.
  lalCard1 = Card(this, "lalCard1", "Work card", "OpaquePanel1", OpaquePanel1,
                  {{&lblWorkName, "lblWorkName", "Name:"},
                   {&lblWorkCompany, "lblWorkCompany", "Company:"},
                   {&lblWorkJobTitle, "lblWorkJobTitle", "Job title:"},
                   {&lblWorkAddress, "lblWorkAddress", "Address:"},
                   {&lblWorkPost, "lblWorkPost", "Zip code:"},
                   {&lblWorkPhone, "lblWorkPhone", "Phone:"},
                   {&lblWorkMobile, "lblWorkMobile", "Mobile:"},
                   {&lblWorkEmail, "lblWorkEmail", "E-mail:"},
                   {&lblWorkMSN, "lblWorkMSN", "MSN:"},
                   {&lblWorkQQ, "lblWorkQQ", "QQ:"},
                   {&lblWorkWWW, "lblWorkWWW", "Web page:"}});
  lalCard2 = Card(this, "lalCard2", "Personal card", "OpaquePanel2", OpaquePanel2,
                  {{&lblHomeName, "lblHomeName", "Name:"},
                   {&lblHomeNick, "lblHomeNick", "Nickname:"},
                   {&lblHomeBirthday, "lblHomeBirthday", "Birthday:"},
                   {&lblHomeMobile, "lblHomeMobile", "Mobile:"},
                   {&lblHomeEmail, "lblHomeEmail", "E-mail:"},
                   {&lblHomeMSN, "lblHomeMSN", "MSN:"},
                   {&lblHomeQQ, "lblHomeQQ", "QQ:"},
                   {&lblHomeWWW, "lblHomeWWW", "Web page:"},
                   {&lblHomePhone, "lblHomePhone", "Phone:"},
                   {&lblHomeBlog, "lblHomeBlog", "Blog:"}});
  cards->addWidget(lalCard1);
  cards->addWidget(lalCard2);
  layout->addLayout(cards, 1);

  auto* hint = new QHBoxLayout;
  hint->setSpacing(3);
  lblWorkMessage = vcl::Named(new QLabel(QStringLiteral("Cards are added and changed on"), this), "lblWorkMessage");
  lblwww = Link(this, "lblwww", "the Tekoni site");
  lblWorkMessage1 = vcl::Named(new QLabel(QStringLiteral("in its address book."), this), "lblWorkMessage1");
  lblSendCards = Link(this, "lblSendCards", "Send an e-card");
  hint->addWidget(lblWorkMessage);
  hint->addWidget(lblwww);
  hint->addWidget(lblWorkMessage1);
  hint->addStretch(1);
  hint->addWidget(lblSendCards);
  layout->addLayout(hint);

  // Holds the column names, one per line, for FormShow to read back. Their order must stay that of
  // kCardColumns, since ShowContactFields works with fixed positions.
  Memo1 = vcl::Named(new QPlainTextEdit(this), "Memo1");
  for (const char* column : kCardColumns) Memo1->appendPlainText(QString::fromLatin1(column));
  Memo1->hide();
  LangFrm->IgnoreControls.Add("Memo1");  // column names
  LangFrm->IgnoreFormCaption = true;     // none: the window bears the program's name

  // Card made every value selectable with the mouse; on these four a click opens the address
  // instead. Their texts are the contact's data, so they are kept from translation too.
  for (QLabel* link : {lblWorkEmail, lblHomeEmail, lblWorkWWW, lblHomeWWW}) {
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::NoTextInteraction);
    LangFrm->IgnoreControls.Add(FromQ(link->objectName()));
  }
  for (QLabel* value : {lblWorkName, lblWorkCompany, lblWorkJobTitle, lblWorkAddress, lblWorkPost, lblWorkPhone,
                        lblWorkMobile, lblWorkMSN, lblWorkQQ, lblHomeName, lblHomeNick, lblHomeBirthday, lblHomeMobile,
                        lblHomeMSN, lblHomeQQ, lblHomePhone, lblHomeBlog})
    LangFrm->IgnoreControls.Add(FromQ(value->objectName()));  // the contact's values
  // QLabel has no click signal for plain text, so the clicks are picked up by the filter.
  for (QObject* watched : std::initializer_list<QObject*>{OpaquePanel1, OpaquePanel2, lblWorkEmail, lblHomeEmail,
                                                          lblWorkWWW, lblHomeWWW, lblwww, lblSendCards})
    watched->installEventFilter(this);

  // Without a message table the English captions set above remain.
  if (const TwkMsgLangRes* table = MessageTable()) {
    LangFrm->SetLangFileName(table->LangFileName());
    LangFrm->SetActive(true);
  }
}

TFrmSelContact::~TFrmSelContact() = default;

// Must be called before FormShow, which loads the contact by this number; closeEvent reports the
// same number.
void TFrmSelContact::SetContactID(int ContactID) {
  contactID_ = ContactID;
  setProperty("Tag", ContactID);
}

// Called directly by ShowContactCard and not by Qt's show event. When loading throws, the
// exception is dropped and the card opens with empty values.
void TFrmSelContact::FormShow() {
  try {
    std::vector<std::string> columns;
    // Splitting at the line breaks gives back the 22 names that the constructor appended.
    for (const QString& line : Memo1->toPlainText().split(u'\n')) columns.push_back(FromQ(line));
    ShowContactFields(LoadContactFields(contactID_, columns));
  } catch (const std::exception&) {
  }
  // Centred on the screen, as large as its values need.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Done after the values are set, because the size hint depends on their texts; it is cut to
    // the screen's usable area.
    resize(sizeHint().boundedTo(area.size()));
    // For an area of 1920 x 1040 at (0, 0) and a card of 600 x 400 the centres are (959, 519) and
    // (299, 199), so the window goes to (660, 320).
    move(area.center() - rect().center());
  }
}

void TFrmSelContact::ShowContactFields(const std::vector<std::string>& Values) {
  // The empty list of a contact not found ends here, before any index is used; the labels stay as
  // they are.
  if (Values.size() < ContactCardFieldCount) return;
  // Each number is a position in kCardColumns. The display name at 0 serves both cards, while 10
  // and 18, the columns BIZOTHERIM and OTHERIM, are loaded but have no label.
  const std::pair<QLabel*, int> shown[] = {
      {lblWorkName, 0},   {lblWorkCompany, 1}, {lblWorkJobTitle, 2}, {lblWorkAddress, 3},   {lblWorkPost, 4},
      {lblWorkPhone, 5},  {lblWorkMobile, 6},  {lblWorkEmail, 7},    {lblWorkMSN, 8},       {lblWorkQQ, 9},
      {lblWorkWWW, 11},   {lblHomeName, 0},    {lblHomeNick, 12},    {lblHomeBirthday, 13}, {lblHomeMobile, 14},
      {lblHomeEmail, 15}, {lblHomeMSN, 16},    {lblHomeQQ, 17},      {lblHomeWWW, 19},      {lblHomePhone, 20},
      {lblHomeBlog, 21}};
  for (const auto& [label, index] : shown) label->setText(ToQ(Values[index]));
}

// The target is built from the label's text at the click, so it follows what is shown; text that
// is no address opens nothing.
void TFrmSelContact::lblWorkEmailClick() { OpenTarget(MailAddressTarget(FromQ(lblWorkEmail->text()))); }
void TFrmSelContact::lblHomeEmailClick() { OpenTarget(MailAddressTarget(FromQ(lblHomeEmail->text()))); }
void TFrmSelContact::lblWorkWWWClick() { OpenTarget(WebAddressTarget(FromQ(lblWorkWWW->text()))); }
void TFrmSelContact::lblHomeWWWClick() { OpenTarget(WebAddressTarget(FromQ(lblHomeWWW->text()))); }

// Returns true only for the press and the moves of a drag. Clicks on links return false, so the
// labels still get their events.
bool TFrmSelContact::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Tested before the cast below, which is valid only for mouse events.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == OpaquePanel1 || watched == OpaquePanel2) {
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      // The window manager moves the window; where it cannot, the card follows the mouse.
      dragging_ = !(windowHandle() && windowHandle()->startSystemMove());
      // The distance from the window's corner to the mouse stays constant during a drag: pressed
      // at (500, 300) with the window at (460, 280) it is (40, 20), so a move to (510, 305) puts
      // the window at (470, 285).
      dragOffset_ = mouse->globalPosition().toPoint() - pos();
      return true;
    }
    if (type == QEvent::MouseMove && dragging_) {
      move(mouse->globalPosition().toPoint() - dragOffset_);
      return true;
    }
    // Ends the drag on the release of whichever button; without it the window would go on
    // following later moves.
    if (type == QEvent::MouseButtonRelease) dragging_ = false;
    return false;
  }
  // A link acts when the left button is released; presses and other buttons do nothing.
  if (type != QEvent::MouseButtonRelease || mouse->button() != Qt::LeftButton) return false;
  if (watched == lblWorkEmail)
    lblWorkEmailClick();
  else if (watched == lblHomeEmail)
    lblHomeEmailClick();
  else if (watched == lblWorkWWW)
    lblWorkWWWClick();
  else if (watched == lblHomeWWW)
    lblHomeWWWClick();
  else if (watched == lblwww)
    OpenTarget(g_MakerSiteURL);
  else if (watched == lblSendCards)
    OpenTarget(g_MakerSiteURL + kECardPath);
  return false;
}

// The callback runs while the window still exists; deletion follows the close. OnClosed may be
// empty.
void TFrmSelContact::closeEvent(QCloseEvent* event) {
  if (OnClosed) OnClosed(contactID_);
  QWidget::closeEvent(event);
}

// The window has no parent and frees itself on closing, so a caller who keeps the pointer should
// drop it when OnClosed is called. Loading and placing come before show, so the card appears
// already filled and centred.
TFrmSelContact* ShowContactCard(int ContactID, std::function<void(int ContactID)> OnClosed) {
  auto* card = new TFrmSelContact;
  card->SetContactID(ContactID);
  card->OnClosed = std::move(OnClosed);
  card->FormShow();
  card->show();
  return card;
}
