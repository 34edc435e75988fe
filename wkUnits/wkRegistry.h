#pragma once
// Registry strings, the program's autostart entry, its package file types on
// the desktop, and the session's proxy.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Registry.h"

// Value := the string Name of Key under RootKey, the key created when missing;
// '' on any failure.
void RegReadString(win::HKEY RootKey, const std::string& Key, const std::string& Name, std::string& Value);

// The user's autostart entry $XDG_CONFIG_HOME/autostart/<ValueName>.desktop,
// starting the running executable. A machine-wide entry (CurrentUser false)
// is never read or written: IsAutoRun is then false and SetAutoRun does
// nothing. ValueName must be a plain file name (no '/', '\', "." or "..").
// True when the entry starts the executable's path alone, compared without
// regard to case.
bool IsAutoRun(const std::string& ValueName, bool CurrentUser);
// Enable writes the entry, otherwise deletes it; failures are ignored.
void SetAutoRun(const std::string& ValueName, bool Enable, bool CurrentUser);

// The file type ProgId for the extension Ext (".tnk"): the MIME type
// application/x-<progid in lower case> in $XDG_DATA_HOME/mime/packages/<ProgId>.xml,
// its handler $XDG_DATA_HOME/applications/<ProgId>.desktop opening the file
// with ExeFile (icon IconFile, or ExeFile when empty), and the handler as the
// type's default in $XDG_CONFIG_HOME/mimeapps.list; an IconFile that exists
// (48x48) is also the type's icon in the user's icon theme. ProgId and the
// text after the '.' of Ext hold only letters, digits and "._+-".
//
// True when the handler's open command is the one for ExeFile, exactly.
bool IsFileAssociated(const std::string& Ext, const std::string& ProgId, const std::string& Description,
                      const std::string& ExeFile, const std::string& IconFile);
// Writes the files, then has the desktop rebuild its MIME and handler
// caches, on a worker it does not wait for; false when a name is not allowed
// or a write fails.
bool AssociateFile(const std::string& Ext, const std::string& ProgId, const std::string& Description,
                   const std::string& ExeFile, const std::string& IconFile);

// Runs a desktop tool, argv[0] looked up in PATH, to its end; a tool that is
// not installed is skipped. Arguments are file-system (UTF-8) texts. The
// replacement is called on the caller's thread.
using TCommandRunner = std::function<void(const std::vector<std::string>& argv)>;
// nullptr restores the real runner.
void SetCommandRunner(TCommandRunner runner);

// The session's HTTP proxy: http_proxy, else HTTP_PROXY, taken as host:port
// (a scheme, a user part and a path are left out). Enabled when it is set.
bool IsProxyEnabled();
// With a ':' in the proxy: Host := the text before the first ':', Port := the
// number after it (8080 when not a number), and true; without one false, and
// Host and Port stay as they are.
bool GetProxy(std::string& Host, int& Port);
