#pragma once
// The message table: Name=Text lines with each message's built-in text,
// translated from the owner's section of the language file. GetLangString
// reads the table installed for the program.
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "wkUnits/wkLangRes.h"

class TwkMsgLangRes : public TwkLangRes {
  Q_OBJECT
 public:
  // `messages` are the built-in lines the table is built with.
  explicit TwkMsgLangRes(QObject* owner, bool active = false, const TStringList& messages = {});

  // Assigning copies the lines; a change refreshes unless a translation runs.
  TStringList MsgList;
  void SetMsgList(const TStringList& lines);

  ~TwkMsgLangRes() override;

  void Translate() override;
  // The text of the first line named Name (case ignored); '' when none.
  std::string GetMsg(const std::string& Name) const;
  // Name's text as the table was given it, before any translation.
  std::string BuiltInMsg(const std::string& Name) const;

 private:
  std::string Key(const std::string& name) const;

  // Each translated name's text before its first translation.
  std::unordered_map<std::string, std::string> builtIn_;

  bool translating_ = false;
  // Each name's text, from its first line; dropped at every change of MsgList.
  mutable std::unordered_map<std::string, std::string> index_;
  mutable bool indexed_ = false;
};

// The program's message table (the main window's); nullptr for none.
void InstallMessageTable(const TwkMsgLangRes* table);
const TwkMsgLangRes* MessageTable();

// The message's text with "#13#10" as a line break; '' when not in the table.
std::string GetLangString(const std::string& Name);
// The message's text formatted with Args. A translation whose conversions do
// not fit Args (a "%s" given a number, more conversions than arguments) is
// not used: the built-in text is, and the misfit is logged once per message.
std::string FormatLangString(const std::string& Name, std::initializer_list<TVarRec> Args);
