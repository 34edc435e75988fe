#pragma once
// The SMS recipient picker: the account's contact tree (the user's
// "contact.xml") with check boxes, and the recipients chosen from it, kept
// in the user's "contact.txt" (one recipient entry a line) from one opening
// to the next. The picker is a side window of the panel that opened it: it
// exists at most once and does not keep its opener waiting.
#include <QWidget>
#include <string>

#include "wkUnits/wkGraphics.h"

class QLabel;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFlatImage;
class TwkFormLangRes;

class TFormSMSSelectContact : public QWidget {
  Q_OBJECT
 public:
  explicit TFormSMSSelectContact(QWidget* parent = nullptr);
  ~TFormSMSSelectContact() override;

  // The skin file of the panel that opened the picker.
  std::string SkinFile;

  // The shape and both list captions take Color.
  void SetTint(TColor Color);
  // The contact tree (downloaded first when the user has none) and the
  // recipients; errors are swallowed.
  void FormShow();
  // tvSMS rebuilt from the user's "contact.xml": groups, their contacts, and
  // each contact's numbers.
  void LoadContactTree();
  // lstSMS from the user's "contact.txt"; every number node that occurs in
  // the recipients' numbers is checked.
  void LoadRecipients();
  // lblAlready's caption ends in the number of recipients in parentheses.
  void UpdateRecipientCount();
  // Add: the recipients become the checked mobile numbers of the tree.
  void btn1Click();
  // Remove the selected recipients (also a double click on the list).
  void btn2Click();
  // Refresh: signs in, downloads the contact tree, shows it again.
  void btn3Click();
  // Clear the recipients.
  void btn4Click();

  QWidget* pnl7;
  QWidget* shp1;
  QLabel* lblSelContact;
  QTreeWidget* tvSMS;
  QLabel* lblAlready;
  QListWidget* lstSMS;
  QToolButton *btn1, *btn2, *btn3, *btn4;
  TFlatImage *img1, *img2, *img3;
  TwkFormLangRes* LangFrm;

 protected:
  // Saves the recipients as the user's "contact.txt".
  void closeEvent(QCloseEvent* event) override;
};

// The open picker, nullptr when there is none.
TFormSMSSelectContact* SMSContactPicker();
// Raises the open picker; otherwise opens one at (Left, Top) screen pixels
// tinted with Color for the panel of SkinFile. Returns at once.
void ShowSMSContactPicker(TColor Color, int Left, int Top, const std::string& SkinFile = {});
// Closes the open picker; with a SkinFile, only when that panel opened it.
void CloseSMSContactPicker(const std::string& SkinFile = {});
