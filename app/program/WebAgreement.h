// Whether the user has agreed to the maker's web service: the value "Agree"
// (1) under the current user's key "SOFTWARE\Halvern\PrinterZEL\Client\Web_Agreement".
#pragma once

// Clears the process-wide agreement flag, then sets it when the value reads 1.
void ReadWebAgreement();
// The flag as the last ReadWebAgreement left it (false before the first).
bool IsWebAgreementGiven();
