/*
 * Expands a format text in one pass from left to right, copying plain characters and turning each
 * directive into converted, padded text. Parsing and conversion share one cursor into the
 * arguments, so a "*" uses up its argument before the value it applies to. A bad directive or a
 * missing argument raises EConvertError, and the output built so far is dropped.
 */
#include "rtl/format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "rtl/exception.h"
#include "rtl/number_format.h"

namespace tarvel {

namespace {

// Widths and precisions beyond this are refused as an invalid format, so a
// format text cannot ask for an absurd amount of padding.
constexpr int kMaxWidth = 1 << 16;

// A width or precision of -1 means none was given; each conversion then picks its own default.
struct Directive {
  bool left = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

std::string ZeroPadded(std::string digits, int precision) {
  if (int(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
  return digits;
}

std::string UnsignedText(unsigned long long value, bool hex, int precision) {
  // Room for the longest case, the 20 decimal digits of a 64-bit value and the terminator.
  char buf[24];
  std::snprintf(buf, sizeof buf, hex ? "%llX" : "%llu", value);
  return ZeroPadded(buf, precision);
}

class Formatter {
public:
  Formatter(std::string_view fmt, const std::vector<TFormatArg>& args, const TFormatSettings& fs)
      : fmt_(fmt), args_(args), fs_(fs) {}

  std::string Run() {
    for (size_t i = 0; i < fmt_.size();) {
      if (fmt_[i] != '%')
        out_ += fmt_[i++];
      else if (i + 1 < fmt_.size() && fmt_[i + 1] == '%')
        out_ += '%', i += 2;
      else
        AppendDirective(++i);
    }
    // Moves the text out and leaves next_ where it ended, so a Formatter serves one Run.
    return std::move(out_);
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(fmt_) + "' invalid or incompatible with argument");
  }
  const TFormatArg& NextArg() {
    if (next_ >= args_.size())
      throw EConvertError("No argument for format '" + std::string(fmt_) + "'");
    return args_[next_++];
  }
  bool IsInteger(const TFormatArg& arg) const {
    return arg.kind == TFormatArg::Kind::Integer || arg.kind == TFormatArg::Kind::Int64;
  }

  int ReadNumber(size_t& i);
  Directive ReadDirective(size_t& i);
  void AppendDirective(size_t& i);
  std::string Convert(const Directive& d, const TFormatArg& arg);
  std::string IntegerText(char type, const TFormatArg& arg, int precision);
  std::string FloatText(char type, long double value, int precision);

  std::string_view fmt_;
  const std::vector<TFormatArg>& args_;
  const TFormatSettings& fs_;
  size_t next_ = 0;
  std::string out_;
};

// Digits or "*" (taken from the next argument, which must be an integer);
// -1 when there is neither.
int Formatter::ReadNumber(size_t& i) {
  if (i < fmt_.size() && fmt_[i] == '*') {
    ++i;
    const TFormatArg& arg = NextArg();
    if (!IsInteger(arg) || arg.i > kMaxWidth) Invalid();
    // A negative "*" counts as no number; it does not switch on left alignment.
    return arg.i < 0 ? -1 : int(arg.i);
  }
  int n = -1;
  for (; i < fmt_.size() && fmt_[i] >= '0' && fmt_[i] <= '9'; ++i) {
    n = (n < 0 ? 0 : n) * 10 + (fmt_[i] - '0');
    // Checked after each digit, so n cannot overflow however long the run is.
    if (n > kMaxWidth) Invalid();
  }
  return n;
}

// [index ":"] ["-"] [width] ["." precision] type
Directive Formatter::ReadDirective(size_t& i) {
  Directive d;
  // This number may be an index or a width; only a following ":" tells. "%1:5d" reads 1, moves the
  // cursor to argument 1, then reads 5 as the width.
  int n = ReadNumber(i);
  if (i < fmt_.size() && fmt_[i] == ':') {
    next_ = n < 0 ? 0 : size_t(n);
    n = -1;
    ++i;
  }
  if (n < 0) {
    if (i < fmt_.size() && fmt_[i] == '-') d.left = true, ++i;
    n = ReadNumber(i);
  }
  d.width = n;
  // A bare "." yields -1, raised here to 0, so "%.f" writes no decimals instead of the default
  // two.
  if (i < fmt_.size() && fmt_[i] == '.') d.precision = std::max(0, ReadNumber(++i));
  if (i >= fmt_.size()) Invalid();
  char type = fmt_[i++];
  d.type = (type >= 'A' && type <= 'Z') ? char(type - 'A' + 'a') : type;
  return d;
}

void Formatter::AppendDirective(size_t& i) {
  // Parsing must finish before NextArg: "%*d" with 5 and 42 takes 5 as width, then writes 42 after
  // three blanks.
  Directive d = ReadDirective(i);
  std::string text = Convert(d, NextArg());
  if (int(text.size()) < d.width) {
    std::string pad(d.width - text.size(), ' ');
    text = d.left ? text + pad : pad + text;
  }
  out_ += text;
}

std::string Formatter::IntegerText(char type, const TFormatArg& arg, int precision) {
  bool narrow = arg.kind == TFormatArg::Kind::Integer;
  if (type == 'd') {
    std::string digits =
        ZeroPadded(std::to_string(arg.i < 0 ? 0 - uint64_t(arg.i) : uint64_t(arg.i)), precision);
    return arg.i < 0 ? "-" + digits : digits;
  }
  // A 32-bit -1 is held sign-extended; cutting it to 32 bits gives FFFFFFFF, not sixteen Fs.
  unsigned long long u = narrow ? uint32_t(arg.i) : uint64_t(arg.i);
  return UnsignedText(u, type == 'x', precision);
}

std::string Formatter::FloatText(char type, long double value, int precision) {
  switch (type) {
    case 'e':
      return FloatToStrF(value, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, fs_);
    case 'g':
      return FloatToStrF(value, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, fs_);
    case 'f':
      // Here the directive's precision means decimals, and 18 caps the significant digits. Whole
      // parts longer than that come out in the general layout.
      return FloatToStrF(value, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, fs_);
    case 'n':
      return FloatToStrF(value, TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, fs_);
    default:
      return FloatToStrF(value, TFloatFormat::ffCurrency, 18,
                         precision < 0 ? fs_.CurrencyDecimals : precision, fs_);
  }
}

std::string Formatter::Convert(const Directive& d, const TFormatArg& arg) {
  switch (d.type) {
    case 'd':
    case 'u':
    case 'x':
      if (!IsInteger(arg)) Invalid();
      return IntegerText(d.type, arg, d.precision);
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm':
      // Integers are not widened: "%f" with an integer argument is refused.
      if (arg.kind != TFormatArg::Kind::Float) Invalid();
      return FloatText(d.type, arg.f, d.precision);
    case 'p':
      if (arg.kind != TFormatArg::Kind::Pointer) Invalid();
      // Zero-padded to the full pointer size, 16 digits for 8 bytes; the directive's precision is
      // ignored.
      return UnsignedText(reinterpret_cast<uintptr_t>(arg.p), true, int(sizeof(void*) * 2));
    case 's':
      if (arg.kind != TFormatArg::Kind::String) Invalid();
      return d.precision >= 0 ? arg.s.substr(0, d.precision) : arg.s;
    default: Invalid();
  }
}

}  // namespace

std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args,
                   const TFormatSettings& settings) {
  return Formatter(fmt, args, settings).Run();
}

}  // namespace tarvel
