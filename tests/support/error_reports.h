// tests/support/error_reports.h — the expected bytes of the library's error
// reports: each layout stated once here, each text taken from the list of errors.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/end.h"
#include "textio/errors.h"

namespace testsupport {

// Every error of the list, by name, in list order.
std::vector<textio::Error> everyError();

// The report of an I/O error (an F number): an empty line, the number with the
// statement and the unit's name, then "- " and the text (an empty line for an
// empty text).
std::string ioReport(textio::Error error, textio::Statement statement, std::string_view unit = "CON");

// The report of a fault of ordinary arithmetic (an M61 number).
std::string faultReport(textio::Error error);

// The report of a function's math error (an M62 number) under the name
// `functionName` ("** " for the complex power).
std::string mathReport(textio::Error error, std::string_view functionName);

// The report of a run that cannot start (an R number).
std::string startUpReport(textio::Error error);

}  // namespace testsupport

namespace textio {
// Failure messages name an error by its letter, number and text.
void PrintTo(Error error, std::ostream* os);
}  // namespace textio
