#pragma once
// The main window's message table with its built-in English texts.
#include "platform/rtl/Classes.h"

// One "Name=Text" line per message, in table order; a line break in a text
// is written as "#13#10".
TStringList BuiltInMessages();
