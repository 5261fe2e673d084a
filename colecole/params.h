// colecole/params.h — the four parameters of the Cole-Cole model, as the dialog reads them.
#pragma once

namespace colecole {

// Read once by the dialog, read-only afterwards. No value is checked: whatever
// the read accepts is used as it stands, sign and size included.
struct ColeColeParams {
  float R0 = 0;   // resistivity at zero frequency; the amplitudes come out in its unit
  float m = 0;    // chargeability
  float c = 0;    // frequency exponent
  float tau = 0;  // time constant in seconds
};

}  // namespace colecole
