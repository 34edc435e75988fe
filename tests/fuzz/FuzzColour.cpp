// The colour texts of skins and settings: every line of the input is read
// as a colour, as it stands and trimmed as an INI value reads; a colour's
// own texts (its name or "$" form, and "#RRGGBB" for an RGB colour) read
// back as that colour.
#include <QColor>
#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzSupport.h"
#include "wkUnits/wkGraphics.h"

namespace {

constexpr TColor kDefault = 0x123456;

void Check(TColor colour) {
  if (StrToColor(ColorToString(colour), ~colour) != colour) std::abort();
  if (colour >= 0 && colour <= 0xFFFFFF && StrToColor(ColorToHtmlStr(colour), ~colour) != colour) std::abort();
  const TColor rgb = ColorToRGB(colour);
  if (colour < 0 && (rgb < 0 || rgb > 0xFFFFFF)) std::abort();
  if (!ColorToQColor(colour).isValid() || !SkinColorToQColor(colour).isValid()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  size_t start = 0;
  for (int line = 0; line < 256 && start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string value = text.substr(start, end - start);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    Check(StrToColor(value, kDefault));
    Check(StrToColor(Trim(value), clWindowText));
    start = end + 1;
  }
  return 0;
}
