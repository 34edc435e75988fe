#pragma once
// The common library's own exception: a message text only.
#include "platform/rtl/Exceptions.h"

class EwkError : public Exception {
 public:
  using Exception::Exception;
};
