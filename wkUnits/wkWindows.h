#pragma once
// Messages to another program's window.
#include <string>

// Sends Text (with its zero byte) to the window of ClassName (and, unless
// WindowName is blank, of that title) as a copy-data message, and returns
// once the receiver has handled it. Nothing happens when no window is found.
void SendCopyData(int dwData, const std::string& Text, const std::string& ClassName, const std::string& WindowName);
