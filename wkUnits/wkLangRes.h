#pragma once
// Language components: each reads and writes its owner's section of a
// language file (an INI file), one key per text. A value in "<" ">" loses
// them when read; an empty value counts as missing. With AutoCreateMode a
// missing key is written with the built-in text, so running the program
// completes a language file.
#include <QObject>
#include <QString>
#include <string>

class TwkLangRes : public QObject {
  Q_OBJECT
 public:
  // The owner must be a form or a frame (a widget); anything else raises.
  // `active` is the state a form is built with: it translates nothing yet.
  explicit TwkLangRes(QObject* owner, bool active = false);

  const std::string& LangFileName() const { return langFileName_; }
  void SetLangFileName(const std::string& fileName);
  bool IgnoreEmptyString() const { return ignoreEmptyString_; }
  void SetIgnoreEmptyString(bool value);
  bool AutoCreateMode() const { return autoCreateMode_; }
  void SetAutoCreateMode(bool value);
  bool Active() const { return active_; }
  void SetActive(bool value);
  bool AddBracket = false;

  // Translates when Active and the language file is a full path: the
  // default name, or any relative one, would be a file in whatever folder the
  // program runs in, and is never read or written.
  void Refresh();
  virtual void Translate() = 0;

  // Key's text in the owner's section; when missing, Default is written (as
  // AutoCreateMode and IgnoreEmptyString allow) and '' returned. '' while the
  // language file is no full path.
  std::string ReadMsg(const std::string& Key, const std::string& Default);
  // The owner's font from Name_FontName, Name_FontSize, Name_FontCharset.
  void TranslateFont(QObject* control);
  // One entry: Key's text replaces `text` when the file has one; else the
  // current text is written back (as ReadMsg does).
  void TranslateText(const std::string& Key, QString& text);

 protected:
  QObject* Owner() const { return parent(); }
  // The owner's section: its class name.
  std::string Section() const;
  // Translation reads and writes only a language file named by a full path.
  bool UsesFile() const { return !langFileName_.empty() && langFileName_[0] == '/'; }

 private:
  std::string Encode(const std::string& text) const;
  std::string langFileName_ = "DefLang.ini";
  bool ignoreEmptyString_ = false;
  bool autoCreateMode_ = true;
  bool active_ = false;
};
