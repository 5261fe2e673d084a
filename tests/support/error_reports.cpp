// tests/support/error_reports.cpp — the report layouts, typed from the rules
// of the reports, never from the library's own builder.
#include "tests/support/error_reports.h"

#include <cstddef>
#include <cstdio>
#include <iterator>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

using textio::entryOf;
using textio::Error;

// An empty line, "run-time error ", the letter and the four digits: the start
// of every report.
std::string head(Error error) {
  const textio::ErrorEntry& entry = entryOf(error);
  char code[8];
  std::snprintf(code, sizeof code, "%c%04d", entry.letter, entry.number);
  return std::string("\r\nrun-time error ") + code;
}

std::string textOf(Error error) { return std::string(entryOf(error).text); }

// A report helper given an error of another kind would build bytes no report
// has: say so, rather than let a test compare against them.
void expectKind(Error error, char letter, int hundreds, const char* helper) {
  const textio::ErrorEntry& entry = entryOf(error);
  if (entry.letter != letter || (hundreds != 0 && entry.number / 100 != hundreds))
    ADD_FAILURE() << helper << " was given " << entry.letter << entry.number << ", which it does not report";
}

std::string_view statementName(textio::Statement statement) {
  switch (statement) {
    case textio::Statement::read: return "READ";
    case textio::Statement::write: return "WRITE";
    case textio::Statement::open: return "OPEN";
    case textio::Statement::close: return "CLOSE";
  }
  return "?";
}

}  // namespace

std::vector<Error> everyError() {
  std::vector<Error> errors;
  for (std::size_t i = 0; i < std::size(textio::errorList); ++i) errors.push_back(static_cast<Error>(i));
  return errors;
}

std::string ioReport(Error error, textio::Statement statement, std::string_view unit) {
  expectKind(error, 'F', 0, "ioReport");
  const std::string text = textOf(error);
  return head(error) + ": " + std::string(statementName(statement)) + "(" + std::string(unit) + ")\r\n" +
         (text.empty() ? "" : "- " + text) + "\r\n";
}

std::string faultReport(Error error) {
  expectKind(error, 'M', 61, "faultReport");
  return head(error) + ": MATH\r\n- floating-point error: " + textOf(error) + "\r\n";
}

std::string mathReport(Error error, std::string_view functionName) {
  expectKind(error, 'M', 62, "mathReport");
  return head(error) + ": MATH\r\n- " + std::string(functionName) + ": " + textOf(error) + "\r\n";
}

std::string startUpReport(Error error) {
  expectKind(error, 'R', 0, "startUpReport");
  return head(error) + "\r\n- " + textOf(error) + "\r\n";
}

}  // namespace testsupport

void textio::PrintTo(Error error, std::ostream* os) {
  const ErrorEntry& entry = entryOf(error);
  *os << entry.letter << entry.number << " (" << entry.text << ")";
}
