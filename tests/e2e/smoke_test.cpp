// tests/e2e/smoke_test.cpp — the built programs start and end.
#include <gtest/gtest.h>

#include "tests/support/process.h"

using namespace testsupport;

TEST(Programs, StartAndEndOnEmptyInput) {
  RunResult run = runProgram(colecolePath(), {}, "");
  EXPECT_TRUE(run.exited);
}
