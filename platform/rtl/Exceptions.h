#pragma once
// The runtime's exception classes: an exception carries a message text (GBK).
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// A conversion or a format that does not fit its argument.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A failed system call; Code is the errno value.
class EOSError : public Exception {
 public:
  EOSError(int code, std::string message) : Exception(std::move(message)), ErrorCode(code) {}
  int ErrorCode;
};

// A broken assertion: a programming error, named after its unit.
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

// Raises EOSError for errno `code` with the runtime's message layout.
[[noreturn]] void RaiseLastOSError(int code);
