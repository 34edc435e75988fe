#pragma once
// The contact card: one contact of the local table ContactsList on a work
// card and a personal card, with links to the address book and the e-card
// page of the maker's site. Several cards may be open at once.
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TwkFormLangRes;

// How many values a card reads.
inline constexpr int ContactCardFieldCount = 22;

// The contact's values, in the order of the card's Memo1 (DISPLAYNAME,
// COMPANY, ... PersonBlog): from the data module's contact query when its
// rows hold the contact, else from ContactsList. Empty when there is no such
// contact. The id is compared whole: 12 never finds 123.
std::vector<std::string> LoadContactFields(int ContactID, const std::vector<std::string>& Columns);

// The "mailto:" address of a mail label's text: only a text of one plain
// address (one "@" with something on both sides; no blank, control
// character, "?", "&", "," or ";"); '' otherwise.
std::string MailAddressTarget(const std::string& Text);
// A web label's text when it is an http or https address; '' otherwise.
std::string WebAddressTarget(const std::string& Text);

class TFrmSelContact : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmSelContact(QWidget* parent = nullptr);
  ~TFrmSelContact() override;

  // Called with the card's id when it closes.
  std::function<void(int ContactID)> OnClosed;

  // The id as the card's text and Tag (the property "Tag").
  void SetContactID(int ContactID);
  int ContactID() const { return contactID_; }
  // Reads the card's contact and shows it (errors are swallowed), the card
  // centred on the screen at the size its values need.
  void FormShow();
  // The values on the labels, after clearing every value label; nothing
  // when Values is empty.
  void ShowContactFields(const std::vector<std::string>& Values);
  // The e-mail labels open their address with the mail handler, the web
  // labels theirs in the browser; a text that is no such address opens
  // nothing.
  void lblWorkEmailClick();
  void lblHomeEmailClick();
  void lblWorkWWWClick();
  void lblHomeWWWClick();

  QGroupBox *lalCard1, *lalCard2;
  QWidget *OpaquePanel1, *OpaquePanel2;
  QLabel *lblWorkName, *lblWorkCompany, *lblWorkJobTitle, *lblWorkAddress, *lblWorkPost, *lblWorkPhone, *lblWorkMobile,
      *lblWorkEmail, *lblWorkMSN, *lblWorkQQ, *lblWorkWWW;
  QLabel *lblHomeName, *lblHomeNick, *lblHomeBirthday, *lblHomeMobile, *lblHomeEmail, *lblHomeMSN, *lblHomeQQ,
      *lblHomeWWW, *lblHomePhone, *lblHomeBlog;
  QLabel *lblWorkMessage, *lblWorkMessage1, *lblwww, *lblSendCards;
  QPlainTextEdit* Memo1;  // the columns the card reads, one a line
  TwkFormLangRes* LangFrm;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A left press on either card drags the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int contactID_ = 0;
  bool dragging_ = false;
  QPoint dragOffset_;  // of the mouse from the window's corner while dragging
};

// Opens a new card of the contact, filled, then shown without waiting;
// OnClosed is told its id when it closes.
TFrmSelContact* ShowContactCard(int ContactID, std::function<void(int ContactID)> OnClosed = {});
