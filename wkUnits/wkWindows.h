#pragma once
// Calls on the system for the rest of the program: the session and power
// requests, ending programs by name, and messages to another program's window.
#include <string>

// True: the system has the one family, with every call below.
bool IsWinNT();

// There is no per-process privilege to switch here: whether the user may end
// the session or power the computer down is decided by the login manager when
// it is asked. So "SeShutdownPrivilege" (any case) is accepted as it is, and
// every other name, which has no counterpart, gives False. Enable changes
// nothing.
bool EnablePrivilege(const std::string& Name, bool Enable);

// Mode 0 logs off, 1 powers off, 2 restarts, 3 suspends; Force as for
// ExitWindowsEx (platform/win/Power.h). True when the request was accepted.
bool ShutdownWindows(int Mode, bool Force);

// Ends, with SIGKILL, every process of this user (this one excepted) whose
// name equals ExeName without regard to case: its command name, its
// executable's file name or the executable's whole path. True when at least
// one was ended.
bool KillProcessByName(const std::string& ExeName);

// Nothing to do: each top-level window carries its own taskbar entry here,
// and there is no hidden owner window to hide.
void HideAppWindow();

// Sends Text (with its zero byte) to the window of ClassName (and, unless
// WindowName is blank, of that title) as a copy-data message, and returns
// once the receiver has handled it. Nothing happens when no window is found.
void SendCopyData(int dwData, const std::string& Text, const std::string& ClassName, const std::string& WindowName);
