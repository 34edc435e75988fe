#include "wkUnits/wkMsgLangRes.h"

#include "platform/rtl/SysUtils.h"
#include "wkUnits/FReplace.h"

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

void TwkMsgLangRes::SetMsgList(const TStringList& lines) { CopyLines(MsgList, lines); }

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
    if (!answer.empty()) MsgList.SetString(i, name + "=" + answer);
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

void InstallMessageTable(const TwkMsgLangRes* table) { g_messageTable = table; }

const TwkMsgLangRes* MessageTable() { return g_messageTable; }

std::string GetLangString(const std::string& Name) {
  if (!g_messageTable) return "";
  return MbcsReplaceAll(g_messageTable->GetMsg(Name), "#13#10", "\r\n", true);
}
