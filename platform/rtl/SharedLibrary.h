#pragma once
// A shared library opened by name when a facility first needs it, so that the
// library and everything it pulls in cost no memory or start-up time before.
#include <string>

class TSharedLibrary {
 public:
  // Opens FileName as the dynamic loader finds it: a soname ("libcurl.so.4")
  // or one of the program's own modules, found through its run path. The
  // library stays open for the life of the process.
  explicit TSharedLibrary(const char* FileName);

  bool Loaded() const { return handle_ != nullptr; }
  // Why opening failed; '' when it did not.
  const std::string& Error() const { return error_; }

  // Points Function at the library's symbol Name; false (and nullptr) when the
  // library is not loaded or lacks the symbol.
  template <class F>
  bool Bind(F& Function, const char* Name) const {
    Function = reinterpret_cast<F>(Symbol(Name));
    return Function != nullptr;
  }

 private:
  void* Symbol(const char* Name) const;

  void* handle_ = nullptr;
  std::string error_;
};
