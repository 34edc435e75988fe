#pragma once
// The program block: one instance per user; a second start hands its command
// to the running instance and ends.

inline constexpr const char* AppMutexName = "Tandrel";
inline constexpr const char* MainWindowClass = "TFrmMain";

// Reads [System] ifAutoOpenMainForm of the main settings file.
void ReadAutoOpenMainForm();

// The whole run of the process; its exit code.
int RunProgram(int argc, char** argv);
