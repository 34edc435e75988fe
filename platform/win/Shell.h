#pragma once
// Opening documents, folders and addresses with the desktop's opener
// (xdg-open semantics), and starting programs by their file. Nothing is ever
// run through a shell. Tests install recording ones, so no test starts an
// application.
#include <functional>
#include <string>
#include <vector>

namespace win {

// Receives what is to be opened, as the caller gave it (GBK); true when it
// could be opened.
using TShellOpener = std::function<bool(const std::string& Target)>;

// An empty opener goes back to the desktop's own.
void InstallShellOpener(TShellOpener opener);

// True when Target is an address with a scheme ("http://...", "mailto:..."),
// which ShellOpen hands on as it stands.
bool IsAddress(const std::string& Target);

// Opens Target: an address with a scheme ("http://...", "mailto:...") as it
// stands, anything else as a path (found through NativePath). False when a
// path does not exist or nothing opens it.
bool ShellOpen(const std::string& Target);

// Receives the program file to start and its arguments; true when it
// started.
using TProgramStarter = std::function<bool(const std::string& Program, const std::vector<std::string>& Args)>;
// An empty starter goes back to starting the program itself.
void InstallProgramStarter(TProgramStarter starter);

// True when Program names what StartProgram starts: an executable file, or a
// bare name found on the PATH.
bool IsProgram(const std::string& Program);

// Starts the program file Program (found through NativePath; a bare name is
// looked up on the PATH) detached, each of Args (GBK) handed to it as one
// argument as it stands; false when it does not exist or does not start.
bool StartProgram(const std::string& Program, const std::vector<std::string>& Args = {});

// Starts Target, without arguments, when it names a program (an address never
// does); opens it otherwise. True when it started or opened.
bool RunOrOpen(const std::string& Target);

}  // namespace win
