// tests/colecole/response_test.cpp — the Cole-Cole response, its complex power and the frequency table.
#include "colecole/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

#include "textio/console.h"
#include "textio/run.h"
#include "textio/format.h"
#include "tests/support/error_reports.h"
#include "tests/support/process.h"

using colecole::coleColeResponse;
using colecole::ColeColeParams;
using colecole::complexPower;
using colecole::spectrumFrequency;
using textio::Complex;
using textio::Error;
using textio::Extended;

namespace {

struct Response {
  float amplitude = 0;
  float phaseMrad = 0;
};

Response respond(const ColeColeParams& params, float frequency) {
  Response result;
  coleColeResponse(params, frequency, result.amplitude, result.phaseMrad);
  return result;
}

// The report's fields: amplitude 12.3, phase 12.2.
std::string amplitudeField(float value) { return textio::formatFixed(value, 12, 3); }
std::string phaseField(float value) { return textio::formatFixed(value, 12, 2); }

}  // namespace

struct WorkedCase {
  ColeColeParams params;
  float frequency;
  std::string_view amplitude;
  std::string_view phase;
};

// The values the model's worked examples give, to the report's decimals.
constexpr WorkedCase WORKED_CASES[] = {
    {{100, 0.5f, 0.5f, 1}, 0.0001f, "      99.118", "       -8.63"},
    {{100, 0.5f, 0.5f, 1}, 1.0f, "      63.331", "     -129.58"},
    {{100, 0.5f, 0.5f, 1}, 100000.0f, "      50.045", "        -.89"},
    {{100, 0.5f, 1.0f, 1}, 1.0f, "      51.818", "     -150.28"},
};

TEST(ColeColeResponse, WorkedValues) {
  for (const WorkedCase& c : WORKED_CASES) {
    SCOPED_TRACE(testing::Message() << "c = " << c.params.c << ", f = " << c.frequency);
    Response r = respond(c.params, c.frequency);
    EXPECT_EQ(amplitudeField(r.amplitude), c.amplitude);
    EXPECT_EQ(phaseField(r.phaseMrad), c.phase);
  }
}

// Where a misplaced rounding point changes the result's last bit. The values
// were worked out apart from this program, with arbitrary-precision arithmetic
// held to a 64-bit significand and rounded to single exactly where the method
// says; each stays put when the function values are moved by 1e-17 relative,
// far more than their last bits can differ.
struct RoundingCase {
  const char* rule;
  ColeColeParams params;
  float frequency;
  float amplitude;
  float phaseMrad;
};

constexpr RoundingCase ROUNDING_CASES[] = {
    {"m Si unrounded (rounded: 1847.10461)", {12345, 0.94f, 0.9f, 1.5f}, 1.0f, 1847.10449f, -890.932434f},
    {"m Si unrounded (rounded: 4767.11328, -198.006577)", {12345, 0.82f, 0.31f, 0.00074f}, 7000.0f, 4767.11377f,
     -198.006592f},
    {"1 + y1 rounded (unrounded: 11701.4775)", {12345, 0.24f, 0.27f, 0.00563f}, 0.3f, 11701.4766f, -18.8506775f},
    {"1 + y1 rounded (unrounded: 99258.3203)", {99999, 0.84f, 0.6f, 1.45f}, 0.0001f, 99258.3125f, -10.083787f},
};

TEST(ColeColeResponse, RoundingPointsShowInTheLastBit) {
  for (const RoundingCase& c : ROUNDING_CASES) {
    SCOPED_TRACE(c.rule);
    Response r = respond(c.params, c.frequency);
    EXPECT_EQ(r.amplitude, c.amplitude);
    EXPECT_EQ(r.phaseMrad, c.phaseMrad);
  }
}

// What the model must give whatever the frequency, for the parameters where it
// degenerates, and the shape of a true dispersion.
struct SpecialCase {
  enum Expect {
    flat,       // amplitude exactly `amplitude`, phase zero, at every frequency
    mirrored,   // the amplitudes of `mirror`, its phases times `phaseSign`
    dispersive  // phases negative; amplitude at most R0, never rising slot to slot
  };
  const char* rule;
  ColeColeParams params;
  Expect expect;
  float amplitude = 0;
  ColeColeParams mirror{};
  float phaseSign = 1;
};

const SpecialCase SPECIAL_CASES[] = {
    {"m = 0: no dispersion", {100, 0, 0.5f, 1}, SpecialCase::flat, 100},
    {"m = 0 with a negative R0: its magnitude", {-250, 0, 0.8f, 3}, SpecialCase::flat, 250},
    {"c = 0: (i w tau)^0 = 1, so R0 (1 - m/2)", {100, 0.5f, 0, 1}, SpecialCase::flat, 75},
    {"c = 0 and tau = 0: still 1", {80, 0.25f, 0, 0}, SpecialCase::flat, 70},
    {"c = 0 with a negative m", {100, -0.5f, 0, 2}, SpecialCase::flat, 125},
    {"tau = 0 with c > 0: a zero power, as m = 0", {100, 0.5f, 0.5f, 0}, SpecialCase::flat, 100},
    {"tau < 0: the amplitudes of -tau, phases of opposite sign", {100, 0.5f, 0.5f, -1},
     SpecialCase::mirrored, 0, {100, 0.5f, 0.5f, 1}, -1},
    {"tau < 0 with c = 1", {40, 0.3f, 1, -0.01f}, SpecialCase::mirrored, 0, {40, 0.3f, 1, 0.01f}, -1},
    {"R0 < 0: as -R0", {-100, 0.5f, 0.5f, 1}, SpecialCase::mirrored, 0, {100, 0.5f, 0.5f, 1}, 1},
    {"R0 < 0 with a short tau", {-3, 0.9f, 0.25f, 1e-4f}, SpecialCase::mirrored, 0, {3, 0.9f, 0.25f, 1e-4f}, 1},
    {"dispersion, the worked parameters", {100, 0.5f, 0.5f, 1}, SpecialCase::dispersive},
    {"dispersion, c = 1", {100, 0.5f, 1, 1}, SpecialCase::dispersive},
    {"dispersion, strong m, small c, short tau", {1, 0.9f, 0.25f, 1e-3f}, SpecialCase::dispersive},
    {"dispersion, weak m, long tau", {5000, 0.1f, 0.75f, 100}, SpecialCase::dispersive},
};

TEST(ColeColeResponse, SpecialCasesAtEveryFrequency) {
  for (const SpecialCase& c : SPECIAL_CASES) {
    SCOPED_TRACE(c.rule);
    float previous = std::numeric_limits<float>::infinity();
    for (float f : spectrumFrequency) {
      SCOPED_TRACE(testing::Message() << "f = " << f);
      Response r = respond(c.params, f);
      switch (c.expect) {
        case SpecialCase::flat:
          EXPECT_EQ(r.amplitude, c.amplitude);
          EXPECT_EQ(r.phaseMrad, 0.0f);
          break;
        case SpecialCase::mirrored: {
          Response m = respond(c.mirror, f);
          EXPECT_EQ(amplitudeField(r.amplitude), amplitudeField(m.amplitude));
          EXPECT_EQ(phaseField(r.phaseMrad), phaseField(c.phaseSign < 0 ? -m.phaseMrad : m.phaseMrad));
          break;
        }
        case SpecialCase::dispersive:
          EXPECT_LT(r.phaseMrad, 0.0f);
          EXPECT_LE(r.amplitude, c.params.R0);
          EXPECT_LE(r.amplitude, previous);
          previous = r.amplitude;
          break;
      }
    }
  }
}

// Far below and far above the corner frequency the dispersion settles at R0
// and at R0 (1 - m).
TEST(ColeColeResponse, ApproachesItsLimits) {
  const ColeColeParams slow{100, 0.5f, 0.5f, 1e6f};
  const ColeColeParams fast{100, 0.5f, 0.5f, 1e-8f};
  EXPECT_NEAR(respond(fast, spectrumFrequency.front()).amplitude, 100, 0.01);
  EXPECT_NEAR(respond(slow, spectrumFrequency.back()).amplitude, 50, 0.01);
}

TEST(SpectrumFrequency, AscendingDecadesOfOneThreeFiveSeven) {
  EXPECT_EQ(spectrumFrequency.front(), 0.0001f);
  EXPECT_EQ(spectrumFrequency[16], 1.0f);  // slot 17
  EXPECT_EQ(spectrumFrequency[23], 60.0f);  // slot 24
  EXPECT_EQ(spectrumFrequency.back(), 100000.0f);
  for (std::size_t i = 1; i < spectrumFrequency.size(); ++i)
    EXPECT_LT(spectrumFrequency[i - 1], spectrumFrequency[i]) << "slot " << i + 1;

  // Decades from 1e-4 Hz: four values each, five in the decade from 10 Hz,
  // and 100000 Hz alone at the end; each value a multiple 1, 3, 5, 7 (or 6) of
  // its power of ten.
  constexpr int EXPECTED_COUNT[] = {4, 4, 4, 4, 4, 5, 4, 4, 4, 1};
  for (int decade = 0; decade < 10; ++decade) {
    const Extended power = std::pow(10.0L, decade - 4);
    int count = 0;
    for (float f : spectrumFrequency) {
      const Extended multiple = Extended{f} / power;
      if (multiple < 0.95L || multiple >= 9.5L) continue;
      ++count;
      const Extended nearest = std::round(multiple);
      EXPECT_LE(std::fabs(multiple - nearest), 1e-6L) << f;
      EXPECT_TRUE(nearest == 1 || nearest == 3 || nearest == 5 || nearest == 7 ||
                  (nearest == 6 && decade == 5))
          << f;
    }
    EXPECT_EQ(count, EXPECTED_COUNT[decade]) << "decade from 1e" << decade - 4;
  }
}

// π/2 rounded to the 64-bit significand: the angle of a base on the imaginary axis.
constexpr Extended HALF_PI = 1.57079632679489661926L;
static_assert(HALF_PI == std::numbers::pi_v<Extended> / 2);

struct PowerCase {
  Complex B, E;
  Complex expected;
  Extended tolerance;
  const char* rule;
};

const PowerCase POWER_CASES[] = {
    {{0, 0}, {0.5L, 0}, {0, 0}, 0, "zero base, p > 0"},
    {{0, 0}, {2, -3}, {0, 0}, 0, "zero base, p > 0 with any q"},
    {{0, 0}, {0, 0}, {1, 0}, 0, "zero base, zero exponent"},
    {{0, 4}, {0.5L, 0}, {std::sqrt(2.0L), std::sqrt(2.0L)}, 1e-18L, "sqrt(4i)"},
    {{0, -4}, {0.5L, 0}, {std::sqrt(2.0L), -std::sqrt(2.0L)}, 1e-18L, "sqrt(-4i): the angle takes b's sign"},
    // The real part is cos(HALF_PI), some -2.5e-20 however the cosine's last
    // bits fall; 22/7 would leave -6.3e-4 and double-precision pi/2 +6.1e-17.
    {{0, 1}, {1, 0}, {std::cos(HALF_PI), 1}, 1e-19L, "i^1: the extended pi/2"},
    {{0, 8}, {1.0L / 3, 0}, {2 * std::cos(HALF_PI / 3), 2 * std::sin(HALF_PI / 3)}, 1e-18L, "(8i)^(1/3)"},
    {{3, 4}, {2, 0}, {-7, 24}, 1e-16L, "a general base"},
    {{1, 1}, {0, 1},
     {std::exp(-HALF_PI / 2) * std::cos(std::log(std::sqrt(2.0L))),
      std::exp(-HALF_PI / 2) * std::sin(std::log(std::sqrt(2.0L)))},
     1e-18L, "an imaginary exponent: P = (-q Li, q Lr)"},
};

TEST(ComplexPower, ZeroBaseAndClosedForms) {
  for (const PowerCase& c : POWER_CASES) {
    SCOPED_TRACE(c.rule);
    Complex Y = complexPower(c.B, c.E);
    EXPECT_LE(std::fabs(Y.re - c.expected.re), c.tolerance) << static_cast<double>(Y.re);
    EXPECT_LE(std::fabs(Y.im - c.expected.im), c.tolerance) << static_cast<double>(Y.im);
  }
}

struct PowerErrorCase {
  Complex B, E;
  textio::Error error;  // reported under the power's name "** "
  const char* rule;
};

const PowerErrorCase POWER_ERROR_CASES[] = {
    {{0, 0}, {-0.5L, 0}, Error::singularityError, "zero base, p < 0"},
    {{0, 0}, {0, 1}, Error::domainError, "zero base, p = 0, q != 0"},
    {{0, 0}, {-1, -1}, Error::domainError, "zero base, p < 0, q != 0"},
    {{std::numeric_limits<Extended>::quiet_NaN(), 1}, {1, 0}, Error::domainError,
     "clog's error under the power's name"},
    {{0, 1e10L}, {500, 0}, Error::overflowError, "c ln|b| beyond 11356.5: cexp's error under the power's name"},
    {{0, 1e10L}, {std::numeric_limits<Extended>::max(), 0}, Error::overflowError,
     "the product overflows quietly to infinities, which cexp reports"},
    {{0, 1}, {1.5e9L, 0}, Error::totalLossError, "an angle beyond 2^31"},
};

TEST(ComplexPower, MathErrorsEndTheRunUnderItsName) {
  for (const PowerErrorCase& c : POWER_ERROR_CASES) {
    SCOPED_TRACE(c.rule);
    testsupport::RunResult run = testsupport::runInChild("", [&] {
      char program[] = "colecole";
      char* argv[] = {program, nullptr};
      textio::startUp(1, argv);
      complexPower(c.B, c.E);
      testsupport::childPrint("returned");
    });
    testsupport::expectRun(run, 1, "", testsupport::mathReport(c.error, "** "));
  }
}
