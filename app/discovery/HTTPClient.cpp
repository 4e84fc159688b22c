/*
 * Instantiates the engine's web client once over AppHttpTimeouts.
 */
#include "app/discovery/HTTPClient.h"

#include "engine/util/HTTPClientImpl.h"

template class ZIZ::DeviceIO::HTTPClientT<AppHttpTimeouts>;
