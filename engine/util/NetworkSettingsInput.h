// A printer's network settings as the user typed them.
#pragma once

#include "win/cstring.h"

struct NetworkSettingsInput {
    CString ipAddress;
    CString subnetMask;
    CString gateway;

    // False with the reason in the message; askContinue when the only
    // objection is a gateway outside the segment (the message is then a question).
    bool Validate(CString* message, bool* askContinue) const;
};
