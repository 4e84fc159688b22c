/*
 * Emits the HTTPClientT instance over EngineHttpTimeouts in this one translation unit.
 */
#include "engine/util/HTTPClient.h"

#include "engine/util/HTTPClientImpl.h"

template class ZIZ::DeviceIO::HTTPClientT<EngineHttpTimeouts>;
