#include "wkUnits/wkRegistry.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"
#include "platform/win/SystemRoots.h"
#include "platform/xml/SimpleXml.h"

extern char** environ;

namespace {

// ---- names that become file names

// No folder part and no path step.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByte(name[i])) ++i;
    else if (name[i] == '/' || name[i] == '\\' || static_cast<unsigned char>(name[i]) < ' ') return false;
  }
  return true;
}

// Letters, digits and "._+-": valid in a file name and in a MIME subtype.
bool IsTypeName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  return true;
}

// ---- desktop entry files (UTF-8)

// A string value: '\', line breaks and tabs escaped.
std::string EscapeValue(const std::string& text) {
  std::string r;
  for (char c : text) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default: r += c;
    }
  }
  return r;
}

std::string UnescapeValue(const std::string& raw) {
  std::string r;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      r += raw[i];
      continue;
    }
    switch (const char e = raw[++i]) {
      case 's': r += ' '; break;
      case 'n': r += '\n'; break;
      case 'r': r += '\r'; break;
      case 't': r += '\t'; break;
      default: r += e;
    }
  }
  return r;
}

// One argument of an Exec line, '%' doubled so that it is no field code.
// Only one with a reserved character goes in double quotes, with '"', '`',
// '$' and '\' escaped: some openers (xdg-open) take a quoted program's quotes
// for part of its name.
std::string ExecArgument(const std::string& text) {
  const bool quoted = text.empty() || text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string r = quoted ? "\"" : "";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') r += '\\';
    r += c;
    if (c == '%') r += '%';
  }
  return quoted ? r + "\"" : r;
}

// The arguments of an Exec line (field codes other than "%%" kept as written).
std::vector<std::string> ExecArguments(const std::string& exec) {
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < exec.size()) arg += exec[++i];
      else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') arg += exec[i++];
      else arg += c;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inArg) args.push_back(arg);
      arg.clear();
      inArg = false;
    } else {
      inArg = true;
      if (c == '"') quoted = true;
      else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') arg += exec[i++];
      else arg += c;
    }
  }
  if (inArg) args.push_back(arg);
  return args;
}

std::string GroupLine(const std::string& group) { return "[" + group + "]"; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The key of a "Key=Value" line ('' for any other line), blanks around '=' left out.
std::string KeyOf(const std::string& line, std::string* value = nullptr) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos || line[0] == '#' || line[0] == '[') return "";
  if (value) *value = Trim(line.substr(eq + 1));
  return Trim(line.substr(0, eq));
}

// The unescaped value of Key in [Group].
std::optional<std::string> KeyFileValue(const std::string& text, const std::string& group, const std::string& key) {
  bool inGroup = false;
  for (const std::string& line : Lines(text)) {
    if (!line.empty() && line[0] == '[') {
      inGroup = line == GroupLine(group);
      continue;
    }
    std::string value;
    if (inGroup && KeyOf(line, &value) == key) return UnescapeValue(value);
  }
  return std::nullopt;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string r;
  for (const std::string& line : lines) r += line + "\n";
  return r;
}

// Text with "Key=Value" in [Group]: the key's line replaced, else added after
// the group's last line (the group added when missing); other lines kept.
std::string WithKeyValue(const std::string& text, const std::string& group, const std::string& key,
                         const std::string& value) {
  const std::string entry = key + "=" + value;
  std::vector<std::string> lines = Lines(text);
  size_t line = 0;
  while (line < lines.size() && lines[line] != GroupLine(group)) ++line;
  if (line == lines.size()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(GroupLine(group));
    lines.push_back(entry);
    return Joined(lines);
  }
  size_t after = line + 1;  // past the group's last line that is not blank
  for (++line; line < lines.size() && (lines[line].empty() || lines[line][0] != '['); ++line) {
    if (KeyOf(lines[line]) == key) {
      lines[line] = entry;
      return Joined(lines);
    }
    if (!Trim(lines[line]).empty()) after = line + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), entry);
  return Joined(lines);
}

std::optional<std::string> ReadText(const std::string& fileName) {
  try {
    return ReadFileBytes(fileName);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

bool WriteText(const std::string& fileName, const std::string& text) {
  if (!ForceDirectories(ExtractFileDir(fileName))) return false;
  try {
    WriteFileAtomic(fileName, text, 0644);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// ---- autostart

std::string AutostartFile(const std::string& valueName) {
  return win::ConfigHome() + "/autostart/" + valueName + ".desktop";
}

// ---- file types

std::string MimeType(const std::string& progId) { return "application/x-" + LowerCase(progId); }
std::string MimePackageFile(const std::string& progId) {
  return win::DataHome() + "/mime/packages/" + progId + ".xml";
}
std::string HandlerFile(const std::string& progId) { return win::DataHome() + "/applications/" + progId + ".desktop"; }
std::string DefaultsFile() { return win::ConfigHome() + "/mimeapps.list"; }
// The type's icon in the user's icon theme, named as the desktop looks it up.
std::string TypeIconFile(const std::string& progId, const std::string& iconFile) {
  return win::DataHome() + "/icons/hicolor/48x48/mimetypes/application-x-" + LowerCase(progId) +
         LowerCase(ExtractFileExt(iconFile));
}

// The path exactly as given: the command compares with case.
std::string OpenCommand(const std::string& exeFile) { return ExecArgument(GbkToUtf8(exeFile)) + " %f"; }

std::string XmlEscape(const std::string& text) {
  std::string r;
  xml::AppendEscaped(r, text, false);
  return r;
}

bool IsExtension(const std::string& ext) { return ext.size() > 1 && ext[0] == '.' && IsTypeName(ext.substr(1)); }

void SpawnAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return;
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

TCommandRunner g_commandRunner;

// The tools run one after the other on a worker that nobody waits for: a
// cache rebuilt a moment later holds up no window. Runs of two calls do not
// overlap.
void RunCommands(std::vector<std::vector<std::string>> commands) {
  if (g_commandRunner) {
    for (const std::vector<std::string>& argv : commands) g_commandRunner(argv);
    return;
  }
  static std::mutex running;
  std::thread([commands = std::move(commands)] {
    const std::lock_guard<std::mutex> lock(running);
    for (const std::vector<std::string>& argv : commands) SpawnAndWait(argv);
  }).detach();
}

// ---- proxy

// "scheme://user:password@host:port/path" -> "host:port".
std::string SessionProxy() {
  const char* value = std::getenv("http_proxy");
  if (!value || !*value) value = std::getenv("HTTP_PROXY");
  std::string server = value ? value : "";
  if (const size_t scheme = server.find("://"); scheme != std::string::npos) server.erase(0, scheme + 3);
  server = server.substr(0, server.find('/'));
  if (const size_t user = server.rfind('@'); user != std::string::npos) server.erase(0, user + 1);
  return Utf8ToGbk(server);
}

}  // namespace

void RegReadString(win::HKEY RootKey, const std::string& Key, const std::string& Name, std::string& Value) {
  win::TRegistry reg;
  reg.RootKey = RootKey;
  Value = reg.OpenKey(Key, true) ? reg.ReadString(Name) : "";
}

bool IsAutoRun(const std::string& ValueName, bool CurrentUser) {
  if (!CurrentUser || !IsPlainFileName(ValueName)) return false;
  const std::optional<std::string> entry = ReadText(AutostartFile(ValueName));
  if (!entry || KeyFileValue(*entry, "Desktop Entry", "Hidden") == "true") return false;
  const std::vector<std::string> args = ExecArguments(KeyFileValue(*entry, "Desktop Entry", "Exec").value_or(""));
  return args.size() == 1 && SameText(Utf8ToGbk(args[0]), ExecutableFileName());
}

void SetAutoRun(const std::string& ValueName, bool Enable, bool CurrentUser) {
  if (!CurrentUser || !IsPlainFileName(ValueName)) return;
  const std::string file = AutostartFile(ValueName);
  if (!Enable) {
    DeleteFile(file);
    return;
  }
  WriteText(file, "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=" + EscapeValue(GbkToUtf8(ValueName)) + "\n"
                  "Exec=" + EscapeValue(ExecArgument(GbkToUtf8(ExecutableFileName()))) + "\n");
}

bool IsFileAssociated(const std::string& /*Ext*/, const std::string& ProgId, const std::string& /*Description*/,
                      const std::string& ExeFile, const std::string& /*IconFile*/) {
  if (!IsTypeName(ProgId)) return false;
  const std::optional<std::string> handler = ReadText(HandlerFile(ProgId));
  return handler && KeyFileValue(*handler, "Desktop Entry", "Exec") == OpenCommand(ExeFile);
}

bool AssociateFile(const std::string& Ext, const std::string& ProgId, const std::string& Description,
                   const std::string& ExeFile, const std::string& IconFile) {
  if (!IsExtension(Ext) || !IsTypeName(ProgId)) return false;
  const std::string type = MimeType(ProgId), description = GbkToUtf8(Description);
  const std::string package =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + type + "\">\n"
      "    <comment>" + XmlEscape(description) + "</comment>\n"
      "    <glob pattern=\"*" + Ext + "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  const std::string handler = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" + EscapeValue(description) + "\n"
                              "Exec=" + EscapeValue(OpenCommand(ExeFile)) + "\n"
                              "Icon=" + EscapeValue(NativePath(IconFile.empty() ? ExeFile : IconFile)) + "\n"
                              "MimeType=" + type + ";\n"
                              "NoDisplay=true\n";
  const std::string defaults = WithKeyValue(ReadText(DefaultsFile()).value_or(""), "Default Applications", type,
                                            ProgId + ".desktop;");
  if (!WriteText(MimePackageFile(ProgId), package) || !WriteText(HandlerFile(ProgId), handler) ||
      !WriteText(DefaultsFile(), defaults))
    return false;
  if (!IconFile.empty() && FileExists(IconFile)) {
    const std::string icon = TypeIconFile(ProgId, IconFile);
    if (!ForceDirectories(ExtractFileDir(icon)) || !CopyFile(IconFile, icon, false)) return false;
  }
  RunCommands({{"update-mime-database", NativePath(win::DataHome() + "/mime")},
               {"update-desktop-database", NativePath(win::DataHome() + "/applications")}});
  return true;
}

void SetCommandRunner(TCommandRunner runner) { g_commandRunner = std::move(runner); }

bool IsProxyEnabled() { return !SessionProxy().empty(); }

bool GetProxy(std::string& Host, int& Port) {
  const std::string server = SessionProxy();
  const size_t colon = server.find(':');
  if (colon == std::string::npos) return false;
  Host = server.substr(0, colon);
  Port = StrToIntDef(server.substr(colon + 1), 8080);
  return true;
}
