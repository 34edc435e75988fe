#pragma once
// Format with the runtime's rules: "%" [index ":"] ["-"] [width] ["." prec]
// type, types d u x e f g n p s (any case). An argument of the wrong kind,
// a missing argument or a malformed spec raises EConvertError: a format text
// that comes from a language file can never read past its arguments.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/rtl/Exceptions.h"

class TVarRec {
 public:
  enum class Kind { Integer, Int64, Boolean, Char, Float, String, Pointer };
  TVarRec(int v) : kind_(Kind::Integer), i_(v) {}
  TVarRec(unsigned v) : kind_(Kind::Int64), i_(v) {}
  TVarRec(long v) : kind_(Kind::Int64), i_(v) {}
  TVarRec(long long v) : kind_(Kind::Int64), i_(v) {}
  TVarRec(unsigned long v) : kind_(Kind::Int64), i_(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : kind_(Kind::Int64), i_(static_cast<int64_t>(v)) {}
  TVarRec(short v) : kind_(Kind::Integer), i_(v) {}
  TVarRec(unsigned short v) : kind_(Kind::Integer), i_(v) {}
  TVarRec(unsigned char v) : kind_(Kind::Integer), i_(v) {}
  TVarRec(bool v) : kind_(Kind::Boolean), i_(v) {}
  TVarRec(char v) : kind_(Kind::Char), s_(1, v) {}
  TVarRec(double v) : kind_(Kind::Float), f_(v) {}
  TVarRec(float v) : kind_(Kind::Float), f_(v) {}
  TVarRec(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
  TVarRec(std::string v) : kind_(Kind::String), s_(std::move(v)) {}
  TVarRec(const void* v) : kind_(Kind::Pointer), i_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}

  Kind kind() const { return kind_; }
  bool IsInteger() const { return kind_ == Kind::Integer || kind_ == Kind::Int64; }
  int64_t AsInteger() const { return i_; }
  double AsFloat() const { return f_; }
  const std::string& AsString() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double f_ = 0;
  std::string s_;
};

std::string Format(const std::string& format, std::span<const TVarRec> args);
inline std::string Format(const std::string& format, std::initializer_list<TVarRec> args) {
  return Format(format, std::span<const TVarRec>(args.begin(), args.size()));
}

// Floating-point texts shared with Format ("%.Nf", "%.Ne", "%g").
std::string FloatToStrF_Fixed(double value, int decimals, bool thousands = false);
std::string FloatToStrF_Exponent(double value, int precision);
std::string FloatToStrF_General(double value, int precision);

// A number by a picture: '0' a digit, '#' a digit when needed, '.' the
// decimal point, ',' thousands grouping, "E+00"/"E-00" an exponent, quoted
// text kept; up to three sections "positive;negative;zero". The last digit
// is rounded half away from zero.
std::string FormatFloat(const std::string& format, double value);
