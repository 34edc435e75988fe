#include "wkUnits/wkMsgLangRes.h"

#include <mutex>
#include <set>

#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"
#include "wkUnits/wkGlobals.h"

namespace {
const TwkMsgLangRes* g_messageTable = nullptr;

// The lines alone: the table keeps its own order and its case-blind names.
void CopyLines(TStringList& to, const TStringList& from) {
  to.BeginUpdate();
  to.Clear();
  for (int i = 0; i < from.Count(); ++i) to.Add(from[i]);
  to.EndUpdate();
}
}  // namespace

TwkMsgLangRes::TwkMsgLangRes(QObject* owner, bool active, const TStringList& messages)
    : TwkLangRes(owner, active) {
  CopyLines(MsgList, messages);
  MsgList.OnChange = [this](TStringList&) {
    indexed_ = false;
    if (!translating_) Refresh();
  };
}

void TwkMsgLangRes::SetMsgList(const TStringList& lines) {
  builtIn_.clear();
  CopyLines(MsgList, lines);
}

TwkMsgLangRes::~TwkMsgLangRes() {
  if (g_messageTable == this) g_messageTable = nullptr;
}

void TwkMsgLangRes::Translate() {
  translating_ = true;
  for (int i = 0; i < MsgList.Count(); ++i) {
    const std::string line = MsgList[i];
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    const std::string text = eq == std::string::npos ? "" : line.substr(eq + 1);
    const std::string answer = ReadMsg(name, text);
    if (answer.empty()) continue;
    builtIn_.emplace(Key(name), text);  // the first translation replaces it
    MsgList.SetString(i, name + "=" + answer);
  }
  translating_ = false;
}

std::string TwkMsgLangRes::Key(const std::string& name) const {
  return MsgList.CaseSensitive ? name : UpperCase(name);
}

// Panels ask for month and weekday names at every paint: look them up by hash.
std::string TwkMsgLangRes::GetMsg(const std::string& Name) const {
  if (!indexed_) {
    index_.clear();
    for (int i = 0; i < MsgList.Count(); ++i) {
      const std::string& line = MsgList[i];
      const size_t eq = line.find('=');
      if (eq != std::string::npos) index_.emplace(Key(line.substr(0, eq)), line.substr(eq + 1));
    }
    indexed_ = true;
  }
  const auto found = index_.find(Key(Name));
  return found == index_.end() ? "" : found->second;
}

std::string TwkMsgLangRes::BuiltInMsg(const std::string& Name) const {
  const auto found = builtIn_.find(Key(Name));
  return found == builtIn_.end() ? GetMsg(Name) : found->second;
}

void InstallMessageTable(const TwkMsgLangRes* table) { g_messageTable = table; }

const TwkMsgLangRes* MessageTable() { return g_messageTable; }

namespace {

std::string WithLineBreaks(const std::string& Text) { return MbcsReplaceAll(Text, "#13#10", "\r\n", true); }

// Whether Name's misfit is logged for the first time in this run.
bool FirstMisfit(const std::string& Name) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  const std::lock_guard lock(mutex);
  return logged.insert(UpperCase(Name)).second;
}

}  // namespace

std::string GetLangString(const std::string& Name) {
  if (!g_messageTable) return "";
  return WithLineBreaks(g_messageTable->GetMsg(Name));
}

std::string FormatLangString(const std::string& Name, std::initializer_list<TVarRec> Args) {
  const std::string text = GetLangString(Name);
  try {
    return Format(text, Args);
  } catch (const EConvertError& e) {
    if (FirstMisfit(Name))
      WriteLog("Language text " + Name + "=" + text + " does not fit its arguments (" + e.Message +
                  "): the built-in text is used");
    return Format(WithLineBreaks(g_messageTable->BuiltInMsg(Name)), Args);
  }
}
