// Splits a URL text into scheme, host, port, path, query and fragment by
// recording where each part starts and how long it is (in characters, bytes
// on the narrow side). It never fails for a malformed URL; the client judges.
#pragma once

#include "engine/http/HttpClientCommon.h"
#include "win/codepage.h"

namespace Tarvo {

template <class Tool> class CHttpUrlAnalyzerT {
public:
    typedef typename Tool::CharType CharType;
    typedef const CharType* PCSZ;

    CHttpUrlAnalyzerT() { Reset(); }
    CHttpUrlAnalyzerT(PCSZ szUrl, UINT nCodePage)
    {
        Reset();
        Analyze(szUrl, nCodePage);
    }

    void Analyze(PCSZ szUrl, UINT nCodePage)
    {
        if (nCodePage == CP_UTF8 || nCodePage == CP_UTF7)
            HttpThrowText<Tool>(
                "CHttpUrlAnalyzerT::Analyze: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
        Reset();
        if (!szUrl || !szUrl[0])
            return;
        size_t length = std::char_traits<CharType>::length(szUrl);
        if (length > 0x7FFFFFFFu)
            HttpThrowArithmetic<Tool>(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
        const DWORD end = static_cast<DWORD>(length);

        // Bytes of the character at `pos`: a lead byte of the code page takes its trail byte with it.
        auto charLength = [&](DWORD pos) -> DWORD {
            if constexpr (Tool::IsAnsi) {
                if (Tool::IsDBCSLeadByteEx(nCodePage, szUrl[pos]) && pos + 1 < end)
                    return 2;
            }
            return 1;
        };

        // 1. Scheme: the first "://".
        DWORD pos = 0;
        for (DWORD i = 0; i < end;) {
            DWORD n = charLength(i);
            if (n == 1 && szUrl[i] == ':' && i + 2 < end && szUrl[i + 1] == '/' && szUrl[i + 2] == '/') {
                m_nSchemeLength = i;
                pos = i + 3;
                break;
            }
            i += n;
        }
        m_nHostOffset = pos;

        // 2. Host and port, up to '/', '?', '#' or the end.
        bool colon = false;
        while (pos < end) {
            CharType c = szUrl[pos];
            DWORD n = charLength(pos);
            if (n == 1 && (c == '/' || c == '?' || c == '#'))
                break;
            if (n == 1 && c == ':' && !colon) {
                colon = true;
                m_nPortOffset = pos + 1;
            } else if (colon) {
                m_nPortLength += n;
            } else {
                m_nHostLength += n;
            }
            pos += n;
        }
        if (!colon)
            m_nPortOffset = pos;

        // 3. Path and query, up to '#' or the end.
        m_nPathOffset = pos;
        bool query = false;
        while (pos < end) {
            CharType c = szUrl[pos];
            DWORD n = charLength(pos);
            if (n == 1 && c == '#')
                break;
            if (n == 1 && c == '?' && !query) {
                query = true;
                m_nQueryOffset = pos;
            }
            if (query)
                m_nQueryLength += n;
            else
                m_nPathLength += n;
            pos += n;
        }
        if (!query)
            m_nQueryOffset = pos;

        // 4. Fragment: the rest.
        m_nFragmentOffset = pos;
        m_nFragmentLength = end - pos;
    }

    DWORD SchemeOffset() const { return m_nSchemeOffset; }
    DWORD SchemeLength() const { return m_nSchemeLength; }
    DWORD HostOffset() const { return m_nHostOffset; }
    DWORD HostLength() const { return m_nHostLength; }
    DWORD PortOffset() const { return m_nPortOffset; }
    DWORD PortLength() const { return m_nPortLength; }
    DWORD PathOffset() const { return m_nPathOffset; }
    DWORD PathLength() const { return m_nPathLength; }
    DWORD QueryOffset() const { return m_nQueryOffset; }
    DWORD QueryLength() const { return m_nQueryLength; }
    DWORD FragmentOffset() const { return m_nFragmentOffset; }
    DWORD FragmentLength() const { return m_nFragmentLength; }

private:
    void Reset()
    {
        m_nSchemeOffset = m_nSchemeLength = m_nHostOffset = m_nHostLength = 0;
        m_nPortOffset = m_nPortLength = m_nPathOffset = m_nPathLength = 0;
        m_nQueryOffset = m_nQueryLength = m_nFragmentOffset = m_nFragmentLength = 0;
    }

    DWORD m_nSchemeOffset, m_nSchemeLength;
    DWORD m_nHostOffset, m_nHostLength;
    DWORD m_nPortOffset, m_nPortLength;
    DWORD m_nPathOffset, m_nPathLength;
    DWORD m_nQueryOffset, m_nQueryLength;
    DWORD m_nFragmentOffset, m_nFragmentLength;
};

}  // namespace Tarvo
