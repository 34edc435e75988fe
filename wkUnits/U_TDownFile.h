#pragma once
// A component that downloads one address into a file and tells how it goes.
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

using TOnCompleteEvent = std::function<void(const std::string& Source_file, const std::string& Dest_file,
                                            bool blStatus, const std::string& ErrMessage)>;
using TOnProgressEvent =
    std::function<void(int ulProgress, int ulProgressMax, int ulStatusCode, const std::string& szStatusText)>;

// ulStatusCode of every progress notice: data is arriving.
constexpr int dsDownloadingData = 1;

// Shows a plain message box with Text and Caption; tests replace it.
extern std::function<void(const std::string& Text, const std::string& Caption)> g_DownFileMessageBox;

class TDownFile : public QObject {
 public:
  explicit TDownFile(QObject* AOwner = nullptr);

  // Downloads URL into FileName and returns when it has ended; meanwhile the
  // GUI thread's event loop runs and OnProgress gets the bytes so far, the
  // expected total (0 while unknown) and URL as status text. FileName is
  // replaced only by a complete download. Then OnComplete(URL, FileName,
  // success, '').
  void DownloadFile(const std::string& URL, const std::string& FileName);

  TOnCompleteEvent OnComplete;
  TOnProgressEvent OnProgress;
  std::chrono::milliseconds TimeLimit{std::chrono::minutes(5)};  // a longer download fails
  int64_t MaxBytes = 0;  // a longer body fails the download; 0 for no cap
};
