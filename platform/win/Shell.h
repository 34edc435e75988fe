#pragma once
// Opening documents, folders and addresses with the desktop's opener
// (xdg-open semantics). Nothing is ever run through a shell. Tests install a
// recording opener, so no test starts an application.
#include <functional>
#include <string>

namespace win {

// Receives what is to be opened, as the caller gave it (GBK); true when it
// could be opened.
using TShellOpener = std::function<bool(const std::string& Target)>;

// An empty opener goes back to the desktop's own.
void InstallShellOpener(TShellOpener opener);

// Opens Target: an address with a scheme ("http://...", "mailto:...") as it
// stands, anything else as a path (found through NativePath). False when a
// path does not exist or nothing opens it.
bool ShellOpen(const std::string& Target);

}  // namespace win
