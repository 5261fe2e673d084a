// mtforward/model.cpp — the model record, zero at start.
#include "mtforward/model.h"

namespace mtforward {

LayerModel layerModel;

}  // namespace mtforward
