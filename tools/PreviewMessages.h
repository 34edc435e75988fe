#pragma once
// The main window's messages of a language file, as the program has them,
// installed as the message table of a preview while the object lives.
#include <QWidget>
#include <string>

#include "platform/win/Profile.h"
#include "wkUnits/wkMsgLangRes.h"

class TPreviewMessages {
 public:
  explicit TPreviewMessages(const std::string& LangFile) : messages_(&owner_) {
    messages_.SetAutoCreateMode(false);
    messages_.SetLangFileName(LangFile);
    win::TIniFile(LangFile).ReadSectionValues("TFrmMain", messages_.MsgList);
    InstallMessageTable(&messages_);
  }
  ~TPreviewMessages() { InstallMessageTable(nullptr); }
  TPreviewMessages(const TPreviewMessages&) = delete;
  TPreviewMessages& operator=(const TPreviewMessages&) = delete;

 private:
  QWidget owner_;
  TwkMsgLangRes messages_;
};
