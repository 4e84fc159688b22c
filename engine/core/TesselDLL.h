// The engine's exported interface: plain C functions that TesselApp binds by
// name. A text argument is the wide string object passed by value; a text
// result goes to the caller's string object; status codes (EngineStatus.h)
// come back through int out-parameters. Each returns 1 for success, 0 for
// failure.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

class UpgradeJob;

#define TESSELDLL_API extern "C" __attribute__((visibility("default")))

// Reads the engine input file, checks the printer and enters its job under
// its connection port; *status gets the outcome. The second and third texts
// are not read.
TESSELDLL_API int INITFWUPGRADE(CString configPath, CString, CString, BYTE allowSameVersion, int* status);
// Starts the worker of the job under portKey (not a second one while it
// runs); *status gets 19 and the result is 1 whether or not there is a job.
TESSELDLL_API int STARTFWUPGRADE(CString, CString portKey, CString, BYTE allowSameVersion, int* status);
// The job's status and progress; 0 for an unknown key, the outputs untouched.
TESSELDLL_API int GETFWPROGRESS(int* status, CString portKey, int* mainPercent, int* subPercent);
// *code 0, *message the text of the last initialisation's status (left as
// it was before the first); 1.
TESSELDLL_API int GETLASTERRORSTRING(int* code, CString* message, CString);
// Whether the printer's web server takes these credentials for its upload page.
TESSELDLL_API int CheckNWTWSlogin(CString host, CString user, CString password, int redirected, int secure);
// Whether the printer's web server asks for a password on its upload page.
TESSELDLL_API int IsEnableEWSPassword(const CString* host, void* context, int redirected, int secure);
// Base64 of the text's bytes in the ANSI code page; 1.
TESSELDLL_API int Encrypt(CString plain, CString* encoded);
// The text of the decoded bytes (empty when the Base64 is malformed); 1.
TESSELDLL_API int Decrypt(CString encoded, CString* plain);
// Does nothing; 1.
TESSELDLL_API int MakeUniquePrinterList();
// Enters a job made with new under its ConnectionPort when that key is
// absent (the table then owns it): 1; else 0 and the caller keeps it.
TESSELDLL_API int InsertToUniquePrinterList(UpgradeJob* job);

// The exports as TesselApp binds them.
typedef int (*INITFWUPGRADE_FN)(CString, CString, CString, BYTE, int*);
typedef int (*STARTFWUPGRADE_FN)(CString, CString, CString, BYTE, int*);
typedef int (*GETFWPROGRESS_FN)(int*, CString, int*, int*);
typedef int (*GETLASTERRORSTRING_FN)(int*, CString*, CString);
typedef int (*CheckNWTWSlogin_FN)(CString, CString, CString, int, int);
typedef int (*IsEnableEWSPassword_FN)(const CString*, void*, int, int);
typedef int (*Encrypt_FN)(CString, CString*);
typedef int (*Decrypt_FN)(CString, CString*);
typedef int (*MakeUniquePrinterList_FN)();
typedef int (*InsertToUniquePrinterList_FN)(UpgradeJob*);
