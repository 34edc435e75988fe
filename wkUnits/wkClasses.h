#pragma once
// One value as the object of a string-list line (a combo-box item, a list line).
#include <cstdint>
#include <string>

#include "platform/rtl/Classes.h"

class TIntObject : public TObject {
 public:
  TIntObject() = default;
  int32_t Value = 0;
};

class TStringObject : public TObject {
 public:
  TStringObject() = default;
  std::string Value;
};
