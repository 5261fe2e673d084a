// mtforward/response.h — the magnetotelluric response of a layered earth at one frequency.
#pragma once

#include <array>
#include <cstdint>

#include "mtforward/model.h"

namespace mtforward {

// Carries the impedance of the half-space (layer N) up through layers N-1 … 1
// and gives the apparent resistivity (ohm-metres) and phase (degrees) at the
// surface. Checks nothing: an arithmetic fault ends the run, and then neither
// output has been written.
// Every argument goes by reference, scalars too, as every call in the sounding
// program passes them: the sweep hands over the model's own storage and the
// table's result slots themselves, and its test checks those addresses.
void computeResponse(const std::int32_t& layerCount, const float& frequency,
                     const std::array<float, MAX_LAYERS>& resistivity,
                     const std::array<float, MAX_LAYERS>& thickness, float& apparentResistivity,
                     float& phase);

}  // namespace mtforward
