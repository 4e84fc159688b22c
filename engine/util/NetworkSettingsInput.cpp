/*
 * Runs the address, gateway, mask and address-mask checks in that order and stops at the first
 * failure with its message; the gateway-segment check comes last, as the one objection handed back
 * as a question.
 */
#include "engine/util/NetworkSettingsInput.h"

#include "engine/util/AddressUtil.h"

bool NetworkSettingsInput::Validate(CString* message, bool* askContinue) const
{
    *askContinue = false;
    if (!ValidateIPAddress(ipAddress, message) || !ValidateGatewayAddress(gateway, message) ||
        !ValidateSubnetMask(subnetMask, message) || !ValidateIPMaskCombination(ipAddress, subnetMask, message))
        return false;
    if (ValidateGatewaySegment(ipAddress, gateway, subnetMask, message)) {
        message->Empty();
        return true;
    }
    *askContinue = true;
    return false;
}
