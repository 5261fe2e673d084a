// tests/harness/runs_test.cpp — runs made one after another in one process, as
// the fuzz targets make them: the library core on their in-memory platform,
// whose end of the process comes back to the caller. Every run must start as
// a process starts.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/fuzz_run.h"
#include "fuzz/platform_fuzz.h"
#include "textio/format.h"

namespace {

constexpr textio::FormatItem ROW_ITEMS[] = {textio::fixed(8, 2)};
constexpr textio::FormatSpec ROW{ROW_ITEMS, 0};
static_assert(textio::wellFormed(ROW));

// Each run takes the report's name from its own first argument: the index of
// the next argument must not outlive the run that used it, or the second run
// finds no argument left, asks for the name and, given none, ends with F6501
// (found by formattedwrite_fuzz).
TEST(RunsInOneProcess, EachRunNamesItsReportFromItsOwnFirstArgument) {
  for (std::string name : {"first.rep", "second.rep"}) {
    char program[] = "mtforward";
    char* argv[] = {program, name.data(), nullptr};
    const float values[] = {1.5f};
    int code = fuzzrun::run(fuzzplatform::Console{}, 2, argv, [&] { textio::formattedWrite(2, ROW, values); });
    EXPECT_EQ(code, 0) << name;
    EXPECT_EQ(fuzzplatform::standardOutput(), "") << name << ": the name was asked for";
    EXPECT_EQ(fuzzplatform::standardError(), "") << name;
    ASSERT_EQ(fuzzplatform::files().count(name), 1u) << name;
    EXPECT_EQ(fuzzplatform::files().at(name), "    1.50\r\n") << name;
  }
}

}  // namespace
