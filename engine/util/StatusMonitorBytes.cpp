/*
 * Decodes the status monitor's byte patterns and reads the printer's status table over USB.
 * ParseBracketHex turns table texts into byte arrays, which MaskedBytesEqual then compares with
 * the printer's status, and FormatLevel renders supply levels. ReadVendorBlock pulls the table
 * through VendorRequest, sending one length request and then numbered piece requests. It can also
 * copy each piece to a file as it arrives.
 */
#include "engine/util/StatusMonitorBytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"

namespace {

constexpr BYTE kStatusTableRequest = 0x0D;
constexpr DWORD kLengthAnswerBytes = 8;
// One piece answer holds up to this many bytes, and this value also sets each piece's offset in
// the table.
constexpr uint32_t kPieceBytes = 255;

// A hexadecimal number as "%x" reads it: leading blanks, an optional "0x",
// then the digits; its low byte.
BYTE HexByte(const CString& text)
{
    int at = 0;
    const int length = text.GetLength();
    while (at < length && (text[at] == L' ' || text[at] == L'\t' || text[at] == L'\r' || text[at] == L'\n'))
        ++at;
    if (at + 1 < length && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X'))
        at += 2;
    // Digits shift in from the right, so only the last two digits read decide the low byte; for
    // example, " 0x1A3" gives 0xA3. Reading stops at the first character that is not a hexadecimal
    // digit.
    unsigned value = 0;
    for (; at < length; ++at) {
        const wchar_t c = text[at];
        unsigned digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<unsigned>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<unsigned>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<unsigned>(c - L'A' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return static_cast<BYTE>(value & 0xFF);
}

bool WriteAll(HANDLE file, const BYTE* data, DWORD size)
{
    DWORD written = 0;
    // A size of 0 writes nothing and succeeds.
    return size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
}

}  // namespace

bool MaskedBytesEqual(int count, const BYTE* status, const BYTE* pattern, const BYTE* mask)
{
    bool compared = false;
    // For example, take count 6, a mask of 0xF0 at position 2 and a pattern byte of 0xFF at
    // position 5. Position 2 then compares only the high nibbles, and position 5 is skipped.
    for (int i = 1; i < count; ++i) {
        const BYTE m = mask ? mask[i] : 0xFF;
        if (m == 0 || (i >= 4 && pattern[i] == 0xFF))
            continue;
        compared = true;
        if ((status[i] & m) != (pattern[i] & m))
            return false;
    }
    // When every position is skipped, or count is below 2, the result is false.
    return compared;
}

int ParseBracketHex(const CString& text, BYTE* bytes, int maxCount)
{
    int stored = 0;
    int from = 0;
    while (stored < maxCount) {
        const int open = text.Find(L'[', from);
        if (open < 0)
            break;
        const int close = text.Find(L']', open + 1);
        if (close < 0)
            break;
        // "[1A] [0xff]" stores 0x1A and 0xFF and returns 2. An "[" with no later "]" ends the
        // scan.
        bytes[stored++] = HexByte(text.Mid(open + 1, close - open - 1));
        from = close + 1;
    }
    return stored;
}

CString FormatLevel(BYTE level)
{
    CString text;
    // 100 gives "100%", and 101 to 255 give "N/A".
    if (level < 101)
        text.Format(L"%d%%", static_cast<int>(level));
    else
        text = L"N/A";
    return text;
}

void FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third, CString* fourth)
{
    *first = FormatLevel(levels[0]);
    *second = FormatLevel(levels[1]);
    *third = FormatLevel(levels[2]);
    *fourth = FormatLevel(levels[3]);
}

int ReadVendorBlock(CString* text, bool writeToFile, const CString& path, HANDLE device)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (writeToFile) {
        file =
            CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 0;
    }
    // Every return after the file is opened goes through finish, so the file handle is closed on
    // each path.
    auto finish = [&](int result) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return result;
    };

    BYTE head[kLengthAnswerBytes] = {};
    if (!VendorRequest(device, kStatusTableRequest, 0, 0, head, sizeof head))
        return finish(0);
    // The length is read from bytes 2 to 5 as a big-endian number; for example, 00 00 02 58 gives
    // 600.
    uint32_t length = (static_cast<uint32_t>(head[2]) << 24) | (static_cast<uint32_t>(head[3]) << 16) |
                      (static_cast<uint32_t>(head[4]) << 8) | head[5];
    if (length & 0x80000000u)
        length = 0;
    if (length > kMaxStatusTableBytes)
        return finish(0);

    // One spare zero byte after the table ends the narrow text where the table ends.
    std::vector<BYTE> block(static_cast<size_t>(length) + 1, 0);
    // A length of 600 asks for values 1, 2 and 3. These keep 255, 255 and 90 bytes at offsets 0,
    // 255 and 510.
    for (uint32_t piece = 0; piece <= length / kPieceBytes; ++piece) {
        BYTE answer[kPieceBytes] = {};
        const uint32_t value = piece + 1;
        // The piece number is split into its high and low bytes for VendorRequest.
        if (!VendorRequest(device, kStatusTableRequest, static_cast<BYTE>(value >> 8), static_cast<BYTE>(value), answer,
                           sizeof answer))
            return finish(0);
        const uint32_t offset = piece * kPieceBytes;
        const uint32_t keep = std::min(kPieceBytes, length - offset);
        std::copy(answer, answer + keep, block.begin() + offset);
        if (file != INVALID_HANDLE_VALUE && !WriteAll(file, answer, keep))
            return finish(0);
    }
    const char* bytes = reinterpret_cast<const char*>(block.data());
    *text = MultiByteToWide(std::string(bytes), CP_ACP).c_str();
    return finish(1);
}

bool ReadVendorBlockIntoFile(const CString& path, HANDLE device)
{
    CString table;
    if (ReadVendorBlock(&table, true, path, device) == 1)
        return true;
    // A failed read may have left a partly written file, so the file is deleted.
    DeleteFileW(path);
    return false;
}
