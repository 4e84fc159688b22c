/*
 * Reads a language file as bytes and splits it into lines at '\n'. Each line is converted from the
 * ANSI code page and trimmed, which also drops a trailing '\r'. Key and text pairs are collected
 * from the lines after the "[STATUS]" header.
 */
#include "engine/util/StatusSection.h"

#include <string>

#include "engine/util/DeviceFiles.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"

bool ReadStatusTexts(const CString& path, std::map<CString, CString>* values, bool sectionInAnyCase)
{
    values->clear();
    std::string bytes;
    if (!ReadFileBytes(path, &bytes))
        return false;
    const wchar_t* const kBlanks = L" \t\r\n\v\f";
    bool inSection = false;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string narrow = bytes.substr(start, end - start);
        start = end + 1;
        CString line(MultiByteToWide(narrow, CP_ACP).c_str());
        line.Trim(kBlanks);
        // Lines before the header, and the header line itself, give no entries.
        if (!inSection) {
            CString name = line;
            if (sectionInAnyCase)
                name.MakeUpper();
            inSection = name == L"[STATUS]";
            continue;
        }
        const int equals = line.Find(L'=');
        if (equals < 0)
            continue;
        // For example, the line "Paper.Jam: =Paper jam" gives the key "PAPERJAM" and the text
        // "Paper jam".
        CString key = line.Left(equals);
        key.Trim(kBlanks);
        key.Remove(L'.');
        key.Remove(L'\'');
        key.Remove(L':');
        key.MakeUpper();
        (*values)[key] = line.Mid(equals + 1);
    }
    return true;
}
