/*
 * Writes rows of text to a one-sheet .xlsx through libxlsxwriter, which is loaded at run time.
 * Xlsx binds the functions once, and WriteTextWorkbook calls them through that table: create the
 * workbook, add the sheet, write cells until the first error, then close. Failures of the library
 * reach the caller as EWorkbookError, with the file name appended.
 */
#include "platform/xlsx/Workbook.h"

#include <xlsxwriter.h>

#include "platform/rtl/Files.h"
#include "platform/rtl/SharedLibrary.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace xlsx {

namespace {

constexpr const char* kXlsxLibrary = "libxlsxwriter.so.4";

struct XlsxApi {
  decltype(&::workbook_new) workbook_new;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet;
  decltype(&::workbook_close) workbook_close;
  decltype(&::worksheet_write_string) worksheet_write_string;
  decltype(&::lxw_strerror) lxw_strerror;
};

// libxlsxwriter's functions, bound on first use; nullptr when the library
// cannot be loaded.
const XlsxApi* Xlsx() {
  // The static runs the binding once, and concurrent first callers wait for it. A failure is
  // remembered too, so a missing library is not tried again in this run.
  static const XlsxApi* const api = []() -> const XlsxApi* {
    static const TSharedLibrary lib(kXlsxLibrary);
    static XlsxApi a;
#define BIND(name) lib.Bind(a.name, #name)
    const bool bound = BIND(workbook_new) && BIND(workbook_add_worksheet) && BIND(workbook_close) &&
                       BIND(worksheet_write_string) && BIND(lxw_strerror);
#undef BIND
    return bound ? &a : nullptr;
  }();
  return api;
}

// libxlsxwriter's message for error; only once the library is loaded.
[[noreturn]] void Fail(const std::string& fileName, lxw_error error) {
  throw EWorkbookError(std::string(Xlsx()->lxw_strerror(error)) + ": " + fileName);
}

}  // namespace

void WriteTextWorkbook(const std::string& fileName, const std::vector<std::vector<std::string>>& rows) {
  const XlsxApi* xlsx = Xlsx();
  if (!xlsx) throw EWorkbookError(std::string(kXlsxLibrary) + " cannot be loaded: " + fileName);
  // Refused before a workbook is created, so a file already under that name is left alone.
  if (rows.size() > LXW_ROW_MAX) Fail(fileName, LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
  lxw_workbook* workbook = xlsx->workbook_new(NativePath(fileName).c_str());
  if (!workbook) Fail(fileName, LXW_ERROR_MEMORY_MALLOC_FAILED);
  lxw_worksheet* sheet = xlsx->workbook_add_worksheet(workbook, nullptr);
  lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  for (size_t r = 0; r < rows.size() && error == LXW_NO_ERROR; ++r) {
    if (rows[r].size() > LXW_COL_MAX) error = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (size_t c = 0; c < rows[r].size() && error == LXW_NO_ERROR; ++c)
      if (!rows[r][c].empty())
        error = xlsx->worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                             GbkToUtf8(rows[r][c]).c_str(), nullptr);
  }
  // Closing writes the file and frees the workbook, also after an error.
  const lxw_error closed = xlsx->workbook_close(workbook);
  // The first cell error outranks the result of closing. Closing may have written a partial
  // workbook, which is removed before the error is raised.
  if (error != LXW_NO_ERROR) {
    DeleteFile(fileName);
    Fail(fileName, error);
  }
  if (closed != LXW_NO_ERROR) Fail(fileName, closed);
}

}  // namespace xlsx
