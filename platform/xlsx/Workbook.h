#pragma once
// Spreadsheet files: a new .xlsx workbook of text cells, on libxlsxwriter.
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace xlsx {

class EWorkbookError : public Exception {
 public:
  using Exception::Exception;
};

// Writes a workbook of one worksheet, replacing any file of that name:
// rows[r][c] goes to row r + 1, column c + 1 as text (an empty text leaves
// the cell empty). Texts and the path are GBK. Raises EWorkbookError.
void WriteTextWorkbook(const std::string& fileName, const std::vector<std::vector<std::string>>& rows);

}  // namespace xlsx
