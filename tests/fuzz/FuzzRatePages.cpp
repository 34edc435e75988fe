// A finance portal's page as the rate page reads a download, the first byte
// choosing the page: the Shanghai or the Shenzhen stock list, the exchange
// rates, or the industry ranking.
#include "platform/rtl/Classes.h"
#include "shell/uRatePages.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TStringList lines;
  lines.SetText(RatePageText(fuzz::Text(data + 1, size - 1)));
  TRateList list;
  switch (data[0] % 4) {
    case 0:
    case 1:
      ParseRateHeader(lines, list, data[0] % 4 == 0);
      ParseRateRows(lines, list);
      break;
    case 2:
      ParseForexHeader(lines, list);
      ParseForexRows(lines, list);
      break;
    default:
      FillListFromHtmlTable(lines, list);
      break;
  }
  return 0;
}
