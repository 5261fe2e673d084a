// fuzz/fuzz_check.h — what every fuzz target asserts about the end of a run:
// a documented exit code and, on standard error, one well-formed report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "textio/errors.h"

namespace fuzzcheck {

// What the target is looking at, shown with a broken property.
inline std::string& context() {
  static std::string text;
  return text;
}

// Shows `bytes` with everything but printable ASCII escaped.
inline std::string escaped(std::string_view bytes) {
  std::string shown;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "property broken: %s (%s:%d)\n%s\n", what, file, line, context().c_str());
  std::abort();
}

}  // namespace fuzzcheck

// A broken property is a crash, so that the fuzzer keeps the input.
#define FUZZ_CHECK(condition, what) \
  do {                              \
    if (!(condition)) fuzzcheck::broken(what, __FILE__, __LINE__); \
  } while (false)

namespace fuzzcheck {

struct IoReport {
  int code = 0;  // the F-number
  std::string statement;  // READ, WRITE, OPEN or CLOSE
  std::string unit;
};

// `text` is exactly one run-time error report of the I/O layer: CR LF,
// "run-time error F" and four digits, ": ", the statement, "(", the unit name,
// ")", CR LF, then either "- " and a message and CR LF, or CR LF alone.
inline std::optional<IoReport> parseIoReport(std::string_view text) {
  constexpr std::string_view HEAD = "\r\nrun-time error F";
  if (text.substr(0, HEAD.size()) != HEAD) return std::nullopt;
  text.remove_prefix(HEAD.size());
  IoReport report;
  if (text.size() < 6) return std::nullopt;
  for (int i = 0; i < 4; ++i) {
    char c = text[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return std::nullopt;
    report.code = report.code * 10 + (c - '0');
  }
  text.remove_prefix(4);
  if (text.substr(0, 2) != ": ") return std::nullopt;
  text.remove_prefix(2);
  std::size_t open = text.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  report.statement = std::string(text.substr(0, open));
  if (report.statement != "READ" && report.statement != "WRITE" && report.statement != "OPEN" &&
      report.statement != "CLOSE")
    return std::nullopt;
  text.remove_prefix(open + 1);
  std::size_t close = text.find(")\r\n");
  if (close == std::string_view::npos) return std::nullopt;
  report.unit = std::string(text.substr(0, close));
  if (report.unit.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  text.remove_prefix(close + 3);
  if (text == "\r\n") {
    const textio::ErrorEntry* entry = textio::findError('F', report.code);
    return entry != nullptr && entry->text.empty() ? std::optional<IoReport>(report) : std::nullopt;
  }
  if (text.size() < 5 || text.substr(0, 2) != "- " || text.substr(text.size() - 2) != "\r\n")
    return std::nullopt;
  // The message is the list's text of the number, and only a number the
  // list has no text for has none.
  std::string_view message = text.substr(2, text.size() - 4);
  const textio::ErrorEntry* entry = textio::findError('F', report.code);
  if (entry == nullptr || message != entry->text) return std::nullopt;
  return report;
}

// The reports of an error end whose units then failed to close: one report of
// any statement, then one CLOSE report per unit that could not be written out.
inline std::optional<IoReport> parseErrorEnd(std::string_view text) {
  constexpr std::string_view HEAD = "\r\nrun-time error F";
  std::size_t next = text.find(HEAD, HEAD.size());
  std::optional<IoReport> first = parseIoReport(text.substr(0, next));
  while (first && next != std::string_view::npos) {
    std::size_t after = text.find(HEAD, next + HEAD.size());
    std::optional<IoReport> close = parseIoReport(text.substr(next, after == std::string_view::npos ? after : after - next));
    if (!close || close->statement != "CLOSE") return std::nullopt;
    next = after;
  }
  return first;
}

// The F-number of an error of the list.
inline int numberOf(textio::Error error) { return textio::entryOf(error).number; }

inline bool oneOf(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

}  // namespace fuzzcheck
