#include "platform/win/Locale.h"

#include <cstdlib>
#include <string>

namespace win {

int GetSystemDefaultLangID() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (locale.rfind("zh", 0) != 0) return 1033;
  // zh_TW, zh_HK, zh_MO and the Hant script write traditional characters.
  for (const char* traditional : {"_TW", "_HK", "_MO", "Hant"})
    if (locale.find(traditional) != std::string::npos) return 1028;
  return 2052;
}

}  // namespace win
