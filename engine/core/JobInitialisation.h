// INITFWUPGRADE's work: one engine input file becomes a job. The printer is
// found on its USB port or at its network address, its identification and
// firmware version are read, and the model and version are checked; the job
// is entered in the job table with the outcome whatever it is.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// The outcome status into *status; 1 for the statuses 4, 6, 7 and 8, else 0.
int InitialiseJob(const CString& configPath, BYTE allowSameVersion, int* status);

// The flags an identification text (a USB device ID, or a network printer's
// model text) gives: notFMV when it names the maker and not "FMV"; PIC and
// BDN only with notFMV; device state 2 when it names the maker and reports
// recovery mode ("STATUS:RECOVER", any case). Only the text itself counts.
void ParseDeviceIdFlags(const CString& identification, int* notFMV, int* pic, int* bdn, int* deviceState);

// The version reply of the printer at the port, through the maker's
// device-port library: the reply (up to 64 bytes) into reply; 1 when reply
// bytes came back.
int ReadDeviceIdViaPortLibrary(BYTE* reply, int, int, int, const CString& portName);
