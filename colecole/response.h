// colecole/response.h — the built-in frequencies and the Cole-Cole response at one of them.
#pragma once

#include <array>

#include "colecole/params.h"
#include "textio/numeric.h"

namespace colecole {

constexpr int FREQUENCY_COUNT = 38;

// Hertz, ascending; slot i of the table is element i - 1. Every decade holds
// 1, 3, 5 and 7 times its power of ten.
inline constexpr std::array<float, FREQUENCY_COUNT> spectrumFrequency = {
    0.0001f, 0.0003f, 0.0005f, 0.0007f,
    0.001f,  0.003f,  0.005f,  0.007f,
    0.01f,   0.03f,   0.05f,   0.07f,
    0.1f,    0.3f,    0.5f,    0.7f,
    1.0f,    3.0f,    5.0f,    7.0f,
    10.0f,   30.0f,   50.0f,   60.0f,   70.0f,  // 60 Hz too: five in this decade, as listed, not a typo
    100.0f,  300.0f,  500.0f,  700.0f,
    1000.0f, 3000.0f, 5000.0f, 7000.0f,
    10000.0f, 30000.0f, 50000.0f, 70000.0f,
    100000.0f,  // the last decade has only its first value
};

// R(w) = R0 [1 - m (1 - 1 / (1 + (i w tau)^c))] at `frequency` hertz: its modulus
// and its phase in milliradians (the arctangent of Zi / Zr, so a negative real
// part does not show). Checks nothing: an arithmetic fault ends the run.
// Scalars go by reference as every argument of the program does; the frequency
// is the table's own slot.
void coleColeResponse(const ColeColeParams& params, const float& frequency, float& amplitude,
                      float& phaseMrad);

// B to the power E, in extended precision: exp(E log B), with the zero base
// settled by the exponent alone. A math error ends the run under the name "** ".
textio::Complex complexPower(const textio::Complex& B, const textio::Complex& E);

}  // namespace colecole
