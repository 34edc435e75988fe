#pragma once
// The standard library of scripts: the runtime's string, number, date and
// file routines, and the classes TStrings/TStringList, TIniFile and TTimer.
#include <functional>
#include <memory>
#include <string>

#include "platform/script/Script.h"

namespace script {

// The library itself, made once.
std::shared_ptr<const Library> StandardLibrary();
// Adds the standard library to the global unit (once, however often called).
void RegisterStandardLibrary();
// What ShowMessage shows; it does nothing without a hook or off the GUI thread.
void SetShowMessageHook(std::function<void(const std::string&)> hook);

}  // namespace script
