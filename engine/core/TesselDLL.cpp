/*
 * Implements the exported functions by forwarding to the engine's parts. Initialisation and start
 * go to the job setup and the process-wide job table, and progress is read back from that table.
 * The last error text comes from the last initialisation, and the web login checks share a single
 * upload-page probe whose HTTP status decides the result. Encrypt and Decrypt are plain Base64
 * over ANSI bytes.
 */
#include "engine/core/TesselDLL.h"

#include <memory>
#include <string>

#include "engine/core/Base64.h"
#include "engine/core/DebugTrace.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/FWUpgradeWorker.h"
#include "engine/core/JobInitialisation.h"
#include "engine/core/LastInitialisation.h"
#include "engine/core/UpgradeJobTable.h"
#include "engine/core/WebLoginProbe.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/wininet.h"

TESSELDLL_API int INITFWUPGRADE(CString configPath, CString, CString, BYTE allowSameVersion, int* status)
{
    return InitialiseJob(configPath, allowSameVersion, status);
}

TESSELDLL_API int STARTFWUPGRADE(CString, CString portKey, CString, BYTE allowSameVersion, int* status)
{
    // Whether a worker was started is not checked; the status and the result are the same either
    // way.
    UpgradeJobTable::Instance().StartWorker(portKey, FWUpgradeProcessThread);
    if (status)
        *status = kStatusUnderWay;
    LastInitialisation::Instance().SetAllowSameVersion(allowSameVersion);
    return 1;
}

TESSELDLL_API int GETFWPROGRESS(int* status, CString portKey, int* mainPercent, int* subPercent)
{
    return UpgradeJobTable::Instance().ReadProgress(portKey, status, mainPercent, subPercent) ? 1 : 0;
}

TESSELDLL_API int GETLASTERRORSTRING(int* code, CString* message, CString)
{
    if (code)
        *code = 0;
    // An empty last message leaves the caller's string unchanged.
    const CString last = LastInitialisation::Instance().Message();
    if (message && !last.IsEmpty())
        *message = last;
    return 1;
}

TESSELDLL_API int CheckNWTWSlogin(CString host, CString user, CString password, int, int secure)
{
    // Anything but a refusal takes the credentials; no answer takes nothing.
    const int status = ProbeUploadPage(host, &user, &password, secure != 0);
    // A status of 0 stands for no HTTP answer at all.
    const bool accepted = status != 0 && status != HTTP_STATUS_DENIED;
    DebugTrace(accepted ? L"TesselDLL:CheckNWTWSloginInternet::returning true checktws success\n"
                        : L"TesselDLL:CheckNWTWSloginInternet::returning false checktws failure\n");
    return accepted ? 1 : 0;
}

TESSELDLL_API int IsEnableEWSPassword(const CString* host, void*, int, int secure)
{
    if (!host)
        return 0;
    // Only an HTTP 401 (HTTP_STATUS_DENIED) counts as a password being asked; any other status, or
    // no answer, gives 0.
    return ProbeUploadPage(*host, nullptr, nullptr, secure != 0) == HTTP_STATUS_DENIED ? 1 : 0;
}

TESSELDLL_API int Encrypt(CString plain, CString* encoded)
{
    const std::string bytes = WideToMultiByte(std::wstring(plain.GetString(), plain.GetLength()), CP_ACP);
    // Room for the encoded length plus a terminating zero, so c_str stops at the end of the
    // Base64.
    std::string text(Base64EncodedLength(bytes.size()) + 1, '\0');
    EncodeBase64(reinterpret_cast<const BYTE*>(bytes.data()), reinterpret_cast<BYTE*>(text.data()), bytes.size());
    if (encoded)
        *encoded = CString(text.c_str());
    return 1;
}

TESSELDLL_API int Decrypt(CString encoded, CString* plain)
{
    // A character outside ASCII is outside the alphabet: it becomes a byte
    // that decoding skips.
    std::string bytes(static_cast<size_t>(encoded.GetLength()), '\0');
    for (int i = 0; i < encoded.GetLength(); ++i) {
        const wchar_t c = encoded.GetString()[i];
        // Example: 'é' (0xE9) becomes the byte 0x80, which is outside the Base64 alphabet.
        bytes[static_cast<size_t>(i)] = static_cast<char>(c < 0x80 ? c : 0x80);
    }
    const std::unique_ptr<BYTE[]> decoded =
        DecodeBase64(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), nullptr);
    if (plain)
        *plain = decoded ? CString(MultiByteToWide(reinterpret_cast<const char*>(decoded.get()), CP_ACP).c_str())
                         : CString();
    return 1;
}

TESSELDLL_API int MakeUniquePrinterList()
{
    return 1;
}

TESSELDLL_API int InsertToUniquePrinterList(UpgradeJob* job)
{
    // Wrapped so that InsertUnique receives the job as an owned pointer; release below keeps this
    // function from ever deleting it.
    std::unique_ptr<UpgradeJob> owned(job);
    const bool inserted = UpgradeJobTable::Instance().InsertUnique(owned);
    owned.release();  // the table's, or still the caller's
    return inserted ? 1 : 0;
}
