// The URL moniker library's MIME sniffing.
#pragma once

#include "win/unknwn.h"

struct IBindCtx;
typedef IBindCtx* LPBC;

#define FMFD_DEFAULT 0x00000000u
#define FMFD_URLASFILENAME 0x00000001u

// Decides the MIME type of data from its first bytes (up to 256 are looked
// at), else from the URL's file extension, else the proposed type. The type
// goes to *mimeOut as task memory (free with CoTaskMemFree). E_INVALIDARG when
// there is neither data nor a URL.
PLATFORM_API HRESULT FindMimeFromData(LPBC bindContext, LPCWSTR url, LPVOID buffer, DWORD size, LPCWSTR mimeProposed,
                                      DWORD mimeFlags, LPWSTR* mimeOut, DWORD reserved);
