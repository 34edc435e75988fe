// tdscript FILE: runs a script with the standard library, Write and WriteLn
// going to standard output. Errors go to standard error with their position.
#include <cstdio>
#include <iostream>

#include "platform/rtl/Files.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tdscript FILE\n";
    return 2;
  }
  std::string text;
  try {
    text = ReadFileBytes(argv[1]);
  } catch (const Exception& e) {
    std::cerr << argv[1] << ": " << e.Message << "\n";
    return 2;
  }
  script::RegisterStandardLibrary();
  script::Engine engine;
  engine.SetOutput([](const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); });
  if (!engine.Compile(text)) {
    const script::Error& e = engine.LastError();
    std::cerr << argv[1] << "(" << e.Position() << "): " << e.Message << "\n";
    return 1;
  }
  const bool ok = engine.Execute();
  std::fflush(stdout);
  if (!ok) {
    const script::Error& e = engine.LastError();
    std::cerr << argv[1] << "(" << e.Position() << "): " << e.ClassName << ": " << e.Message << "\n";
    return 1;
  }
  return 0;
}
