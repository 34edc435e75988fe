#pragma once
// The process's command line and executable, as the system sees them (GBK).
#include <string>

// Keeps the arguments as given, before any toolkit takes its options out.
void SetCommandLine(int argc, char** argv);
int ParamCount();
// 0 is the executable's full name; '' past the last argument.
std::string ParamStr(int index);
// The executable's full path, from the running process.
std::string ExecutableFileName();
