#pragma once
// Opening documents, folders and addresses with the desktop's opener
// (xdg-open semantics), and starting programs by their file. Nothing is ever
// run through a shell. Tests install recording ones, so no test starts an
// application.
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

// Receives the program file to start; true when it started.
using TProgramStarter = std::function<bool(const std::string& Program)>;
// An empty starter goes back to starting the program itself.
void InstallProgramStarter(TProgramStarter starter);

// Starts the program file Program (found through NativePath) without
// arguments, detached; false when it does not exist or does not start.
bool StartProgram(const std::string& Program);

}  // namespace win
