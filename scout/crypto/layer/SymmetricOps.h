#pragma once

#include "scout/crypto/layer/Session.h"

// The symmetric cipher init, update and final slots.
void CrAL_FillSymmetricSlots(CrAL_OperationSlots* slots);
