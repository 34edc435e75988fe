#pragma once
// The standard library's classes: TStrings/TStringList, TIniFile, TTimer.
#include "platform/script/Script.h"

namespace script {

void AddStandardClasses(Library& lib);

}  // namespace script
