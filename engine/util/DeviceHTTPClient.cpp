/*
 * Compiles HTTPClientT once, with the engine's fixed per-request time-outs.
 */
#include "engine/util/DeviceHTTPClient.h"

#include "engine/util/DeviceHTTPClientImpl.h"

template class ZIZ::DeviceIO::HTTPClientT<EngineHttpTimeouts>;
