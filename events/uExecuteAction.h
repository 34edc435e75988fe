#pragma once
// Runs a reminder's action when it fires: the power actions after a
// countdown the user can cancel, the clock set from the network, a program
// run, and any other text opened by the desktop as a document or address.
#include <string>

// Names compare exactly, case included; a text that names no action runs
// the program it names (no shell, no arguments) or is opened, and one that
// cannot be opened (a missing file) does nothing.
void ExecuteAction(const std::string& Action);
