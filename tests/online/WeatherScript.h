#pragma once
// Runs a script against the global unit with the weather API joined, and
// gives what it wrote, or "error: " and the message when it failed.
#include <functional>
#include <string>

#include "online/fs_iPubLibRtti.h"
#include "platform/script/Script.h"

inline std::string RunWeatherScript(const std::string& text,
                                    std::function<bool(const std::string&, bool)> fileAccess = nullptr) {
  RegisterWeatherScriptApi();
  script::Engine engine;
  std::string out;
  engine.SetOutput([&out](const std::string& s) { out += s; });
  if (fileAccess) engine.SetFileAccess(std::move(fileAccess));
  if (!engine.Compile(text) || !engine.Execute()) return "error: " + engine.LastError().Message;
  return out;
}
