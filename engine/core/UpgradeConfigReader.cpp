/*
 * Fills an UpgradeConfig from an XML file, ten text fields and two numbers. A field is written
 * only when its node is found, so missing nodes leave the caller's values in place. A file that
 * does not load gives kStatusBadInputFile when a status pointer is given.
 */
#include "engine/core/UpgradeConfigReader.h"

#include <climits>

#include "engine/core/EngineStatus.h"
#include "engine/util/XmlDocHelper.h"

namespace {

// Leading white space, an optional sign and the digits that follow; 0 when
// there are none. A number beyond int is held at its limit.
int DecimalValue(const CString& text)
{
    const wchar_t* at = text.GetString();
    // Skips spaces and the characters from tab through carriage return.
    while (*at == L' ' || (*at >= L'\t' && *at <= L'\r'))
        ++at;
    const bool negative = *at == L'-';
    if (*at == L'-' || *at == L'+')
        ++at;
    long long value = 0;
    for (; *at >= L'0' && *at <= L'9'; ++at) {
        // "  -42x" stops at the x with value 42, which the sign turns into -42.
        value = value * 10 + (*at - L'0');
        // The magnitude is held at INT_MAX + 1, so "-2147483648" gives INT_MIN. "99999999999"
        // gives 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

}  // namespace

bool UpgradeConfigReader::read(const CString& path, UpgradeConfig* out, int* status)
{
    XmlDocHelper document(path, true);
    if (!document.IsLoaded()) {
        if (status)
            *status = kStatusBadInputFile;
        return false;
    }
    auto text = [&](const wchar_t* xpath, CString& field) {
        CString value;
        // Only a result of 0 writes the field.
        if (document.GetNodeTextAt(xpath, value) == 0)
            field = value;
    };
    auto number = [&](const wchar_t* xpath, int& field) {
        CString value;
        if (document.GetNodeTextAt(xpath, value) == 0)
            field = DecimalValue(value);
    };
    // VendorID counts only as a child of the document element.
    text(L"/Tessel/VendorID", out->VendorID);
    // Unlike VendorID, these match a Tessel element at any depth.
    text(L"//Tessel/ConnectionType", out->ConnectionType);
    text(L"//Tessel/ConnectionPort", out->ConnectionPort);
    text(L"//Tessel/Username", out->Username);
    text(L"//Tessel/Password", out->Password);
    text(L"//Tessel/ModelID", out->ModelID);
    text(L"//Tessel/ModelName", out->ModelName);
    text(L"//Tessel/ModelCode", out->ModelCode);
    text(L"//Tessel/NewFWVersion", out->NewFWVersion);
    text(L"//Tessel/FWFilePath", out->FWFilePath);
    number(L"//Tessel/FWUpdateTime", out->FWUpdateTime);
    number(L"//Tessel/Timeout", out->Timeout);
    // Returns true once the file loads, even when no node was found.
    return true;
}
