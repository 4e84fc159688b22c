/*
 * Parses firmware version texts taken from printer replies and compares them. VersionTextOfReply
 * isolates the version field, and VersionNumberPart cuts it down to its dotted number. The two
 * comparisons then split that number differently: CompareFirmwareVersions by whole dotted groups,
 * and CheckVersionScriptAgainst by fixed-width steps over the first three dots. No state is kept
 * between calls.
 */
#include "engine/core/FirmwareVersion.h"

#include <vector>

#include "engine/util/AddressUtil.h"
#include "win/debug.h"

namespace {

// Up to four dot-separated parts, empty pieces skipped.
std::vector<int> VersionParts(const CString& number)
{
    CString pieces[4];
    const int count = SplitGroups(number, pieces);
    std::vector<int> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(GroupValue(pieces[i]));
    return parts;
}

void TraceFormat(const wchar_t* format, const wchar_t* text = L"")
{
    CString line;
    line.Format(format, text);
    OutputDebugStringW(line);
}

// One step of the script check: the text's first `keep` characters before
// it moves past its next dot; false when it has none.
bool ScriptStep(CString& text, int keep, CString* part)
{
    const int dot = text.Find(L'.');
    if (dot < 0)
        return false;
    *part = text.Left(keep);
    text = text.Mid(dot + 1);
    return true;
}

int Order(int device, int reference)
{
    // 1, 2 and 3 mean the device's part is greater than, equal to or smaller than the reference's.
    return device > reference ? 1 : device < reference ? 3 : 2;
}

}  // namespace

CString VersionTextOfReply(const CString& reply)
{
    int start = 0;
    // Leading semicolons are skipped, so ";;V3.0;x" gives "V3.0".
    while (start < reply.GetLength() && reply[start] == L';')
        ++start;
    int end = reply.Find(L';', start);
    if (end < 0)
        end = reply.GetLength();
    CString text = reply.Mid(start, end - start);
    text.Replace(L"Main Firmware Version@", L"");
    return text;
}

CString VersionNumberPart(const CString& version)
{
    CString number = version;
    const int v = number.Find(L'V');
    // A text without a V is kept whole up to its first blank.
    if (v >= 0)
        number = number.Mid(v + 1);
    const int blank = number.Find(L' ');
    if (blank >= 0)
        number = number.Left(blank);
    return number;
}

int MatchModelCodeInVersion(const CString& version, const CString& modelCode)
{
    // The model code must be followed by an underscore, so code "AB" matches "AB_V3" but not
    // "ABC_V3".
    if (version.Find(modelCode + L"_") >= 0)
        return 1;
    TraceFormat(L"CurVersion =  %s\n", version);
    return 0;
}

int CompareFirmwareVersions(const CString& deviceVersion, const CString& newVersion)
{
    if (deviceVersion.IsEmpty() || newVersion.IsEmpty())
        return 0;
    // Case-insensitive equality returns 2 before any parsing is done.
    if (deviceVersion.CompareNoCase(newVersion) == 0)
        return 2;
    const std::vector<int> device = VersionParts(VersionNumberPart(deviceVersion));
    const std::vector<int> fresh = VersionParts(VersionNumberPart(newVersion));
    // result starts at 1, so a new version with two parts or fewer counts as newer than any device
    // text that differs from it.
    int result = 1;
    for (size_t i = 2; i < fresh.size(); ++i) {
        const int part = i < device.size() ? device[i] : 0;
        if (part == fresh[i]) {
            result = 2;
        } else {
            result = part < fresh[i] ? 1 : 3;
            break;
        }
    }
    return result;
}

int CheckVersionScriptAgainst(const CString& deviceVersion, const CString& referenceVersion)
{
    static const wchar_t* const kDeviceShort[] = {L"not matching - FW VERSION : Va.\n",
                                                  L"not matching - FW VERSION : Va.bb.\n",
                                                  L"not matching - FW VERSION : Va.bb.cc.\n"};
    static const wchar_t* const kScriptShort[] = {L"wrong version in script- Va.\n",
                                                  L"wrong version in script - Va.bb.\n",
                                                  L"wrong version in script - Va.bb.cc.\n"};
    if (deviceVersion.IsEmpty())
        return 0;
    CString device = VersionNumberPart(deviceVersion);
    CString reference = referenceVersion;
    CString devicePart, referencePart;
    // Three steps pass the first three dots, taking 1, 2 and 2 characters; afterwards device and
    // reference each hold their fourth part.
    for (int step = 0; step < 3; ++step) {
        const int keep = step == 0 ? 1 : 2;
        if (!ScriptStep(device, keep, &devicePart)) {
            TraceFormat(kDeviceShort[step]);
            return 4;
        }
        if (!ScriptStep(reference, keep, &referencePart)) {
            TraceFormat(kScriptShort[step]);
            return 4;
        }
    }
    const int third = Order(GroupValue(devicePart), GroupValue(referencePart));
    if (third != 2)
        return third;
    // The first two characters of the fourth part decide only when the third parts are equal.
    return Order(GroupValue(device.Left(2)), GroupValue(reference.Left(2)));
}
