#pragma once
// The about box: a banner, the version and build, and links to the support
// mailbox and the web pages.
#include <QDialog>

class QLabel;
class QPushButton;
class TwkFormLangRes;

class TFrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmAbout(QWidget* parent = nullptr);
  ~TFrmAbout() override;

  QLabel* imgBanner;
  QLabel* lblVersion;
  QLabel* lblProgram;
  QLabel* lblInterface;
  QLabel* lblMail;
  QLabel* lblHomePage;
  QLabel* lblNotice;
  QPushButton* btnOK;
  TwkFormLangRes* LangFrm;

 protected:
  // A click on a link label opens its target.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
};

// The about box while it is open; nullptr otherwise.
extern TFrmAbout* FrmAbout;

// Shows the about box modally, or brings up the one already open.
void ShowAbout();
