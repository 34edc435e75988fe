/*
 * Turns a download request into callbacks: byte counts while it runs, then one completion notice
 * that carries success or failure. An exception from the transfer is shown in a message box
 * instead of reaching the caller.
 */
#include "wkUnits/U_TDownFile.h"

#include <QMessageBox>
#include <algorithm>
#include <climits>

#include "platform/rtl/Text.h"
#include "wkUnits/uInet.h"

namespace {

void ShowPlainMessageBox(const std::string& Text, const std::string& Caption) {
  QMessageBox box(QMessageBox::NoIcon, ToQ(Caption), ToQ(Text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// The events take int while the counts are 64-bit, so 3000000000 is reported as 2147483647.
int ClampToInt(int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, 0, INT_MAX)); }

}  // namespace

std::function<void(const std::string&, const std::string&)> g_DownFileMessageBox = ShowPlainMessageBox;

TDownFile::TDownFile(QObject* AOwner) : QObject(AOwner) {}

void TDownFile::DownloadFile(const std::string& URL, const std::string& FileName) {
  net::THttpRequest request;
  request.Url = URL;
  request.UseSystemProxy = true;
  request.MaxReplyBytes = MaxBytes;
  THTTPProgress progress;
  if (OnProgress) {
    progress = [this, &URL](int64_t received, int64_t total) {
      OnProgress(ClampToInt(received), ClampToInt(total), dsDownloadingData, URL);
    };
  }
  bool ok = false;
  try {
    // A plain failure returns false without a box; after an exception ok is still false.
    ok = DownloadToFile(std::move(request), FileName, TimeLimit, progress);
  } catch (...) {
    g_DownFileMessageBox("下载失败！", "Tekoni&Vellora软件 提示");
  }
  if (OnComplete) OnComplete(URL, FileName, ok, "");
}
