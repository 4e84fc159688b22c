/*
 * Instantiates the engine's web client once with the app's time-out rules.
 */
#include "app/discovery/DeviceHTTPClient.h"

#include "engine/util/DeviceHTTPClientImpl.h"

template class ZIZ::DeviceIO::HTTPClientT<AppHttpTimeouts>;
