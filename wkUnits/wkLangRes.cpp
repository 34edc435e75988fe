/*
 * Fills a form's texts and fonts from its section of a language file and writes missing entries
 * back. Each setter calls Refresh, which runs the subclass's Translate; TranslateText and
 * TranslateFont are there for it and both rest on ReadMsg. As a setter can translate at once, set
 * the options before the component has both a full path and the active state.
 */
#include "wkUnits/wkLangRes.h"

#include <QFont>
#include <QWidget>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"

namespace {

std::string Decode(const std::string& value) {
  if (value.size() >= 2 && value.front() == '<' && value.back() == '>') return value.substr(1, value.size() - 2);
  return value;
}

// Qt has no character set per font; the key is kept for the language files.
constexpr int kDefaultCharset = 1;

}  // namespace

TwkLangRes::TwkLangRes(QObject* owner, bool active) : QObject(owner), active_(active) {
  if (!qobject_cast<QWidget*>(owner)) throw Exception("Owner must be a Form or a DataModule!");
}

void TwkLangRes::SetLangFileName(const std::string& fileName) {
  langFileName_ = fileName;
  Refresh();
}

void TwkLangRes::SetIgnoreEmptyString(bool value) {
  ignoreEmptyString_ = value;
  Refresh();
}

void TwkLangRes::SetAutoCreateMode(bool value) {
  autoCreateMode_ = value;
  Refresh();
}

void TwkLangRes::SetActive(bool value) {
  active_ = value;
  Refresh();
}

void TwkLangRes::Refresh() {
  if (!active_ || !UsesFile()) return;
  const win::TProfileWriteBatch batch(langFileName_);
  Translate();
}

std::string TwkLangRes::Section() const { return Owner()->metaObject()->className(); }

std::string TwkLangRes::Encode(const std::string& text) const { return AddBracket ? "<" + text + ">" : text; }

std::string TwkLangRes::ReadMsg(const std::string& Key, const std::string& Default) {
  if (!UsesFile()) return "";
  const std::string raw = win::GetPrivateProfileString(Section(), Key, "", langFileName_);
  const std::string value = Decode(raw);
  if (!value.empty()) return value;
  if (autoCreateMode_ && (!Default.empty() || !ignoreEmptyString_)) {
    // An empty text already written as it would be written again stays as it is.
    const std::string encoded = Encode(Default);
    // An empty raw can mean a missing key or one stored empty, and ValueExists tells them apart;
    // without it an empty text would be written again on each translation.
    const bool written = raw == encoded && (!raw.empty() || win::TIniFile(langFileName_).ValueExists(Section(), Key));
    if (!written) win::WritePrivateProfileString(Section(), Key, encoded, langFileName_);
  }
  // Empty even after Default was written, which tells the caller to keep the text it has.
  return "";
}

void TwkLangRes::TranslateFont(QObject* control) {
  auto* widget = qobject_cast<QWidget*>(control);
  if (!widget) return;
  const std::string name = FromQ(widget->objectName());
  QFont font = widget->font();
  const std::string face = ReadMsg(name + "_FontName", FromQ(font.family()));
  if (!face.empty()) font.setFamily(ToQ(face));
  // A missing or non-numeric size becomes 0 and leaves the font's size alone.
  const int size = StrToIntDef(ReadMsg(name + "_FontSize", IntToStr(font.pointSize())), 0);
  if (size > 0) font.setPointSize(size);
  // Called just so that a missing key gets written; the result is not used.
  ReadMsg(name + "_FontCharset", IntToStr(kDefaultCharset));
  widget->setFont(font);
}

void TwkLangRes::TranslateText(const std::string& Key, QString& text) {
  const std::string value = ReadMsg(Key, FromQ(text));
  if (!value.empty()) text = ToQ(value);
}
