// The progress record of a post or upload: bytes and parameters in all and
// sent so far, and the parameter (or file) being sent.
#pragma once

#include "engine/http/HttpClientCommon.h"

namespace Tarvo {

// Readers throw while the record is inactive. _AddPostedBytes moves both the plain and the actual
// counters, while _AddActualPostedBytes moves only the actual ones.
template <class Tool> class CHttpPostStatT {
public:
    typedef typename Tool::CharType CharType;
    typedef const CharType* PCSZ;

    CHttpPostStatT() { Zero(); }
    // Zero comes first so that CopyFrom's SetText calls see null fields rather than uninitialized
    // pointers.
    CHttpPostStatT(const CHttpPostStatT& other)
    {
        Zero();
        CopyFrom(other);
    }
    CHttpPostStatT& operator=(const CHttpPostStatT& other)
    {
        if (this != &other) {
            // Frees this record's texts before copying; the self check keeps a record from freeing
            // the very texts it is about to copy.
            _MakeInactive();
            CopyFrom(other);
        }
        return *this;
    }
    virtual ~CHttpPostStatT() { _MakeInactive(); }

    BOOL IsActive() const { return m_bIsActive; }
    // Each reader uses the comma operator: Active throws when the record is inactive, otherwise
    // the field is returned.
    DWORD ActualTotalByte() const { return Active("ActualTotalByte"), m_cbActualTotal; }
    DWORD ActualPostedByte() const { return Active("ActualPostedByte"), m_cbActualPosted; }
    DWORD TotalByte() const { return Active("TotalByte"), m_cbTotal; }
    DWORD PostedByte() const { return Active("PostedByte"), m_cbPosted; }
    DWORD TotalCount() const { return Active("TotalCount"), m_nTotalCount; }
    DWORD PostedCount() const { return Active("PostedCount"), m_nPostedCount; }
    DWORD FileCount() const { return Active("FileCount"), m_nFileCount; }
    DWORD PostedFileCount() const { return Active("PostedFileCount"), m_nPostedFileCount; }
    // A null text reads as the literal NULL, never as a null pointer.
    PCSZ CurrParam() const { return Active("CurrParam"), m_szCurrParam ? m_szCurrParam : NullText(); }
    PCSZ CurrFile() const { return Active("CurrFile"), m_szCurrFile ? m_szCurrFile : NullText(); }
    DWORD CurrParamTotalByte() const { return Active("CurrParamTotalByte"), m_cbCurrParamTotal; }
    DWORD CurrParamPostedByte() const { return Active("CurrParamPostedByte"), m_cbCurrParamPosted; }
    DWORD CurrParamRemainByte() const
    {
        Active("CurrParamRemainByte");
        return m_cbCurrParamTotal - m_cbCurrParamPosted;
    }
    BOOL CurrParamIsFile() const { return Active("CurrParamIsFile"), m_szCurrFile != nullptr; }
    BOOL CurrParamIsComplete() const
    {
        Active("CurrParamIsComplete");
        return m_cbCurrParamTotal == m_cbCurrParamPosted;
    }
    // Goes through the readers, so it too throws when inactive; a post with zero actual bytes is
    // complete at once.
    BOOL IsComplete() const { return ActualTotalByte() == ActualPostedByte(); }

    // Updaters used by the client: each test changes nothing, so the client
    // can test, write the bytes, then record them.
    void _MakeActive(DWORD cbActualTotal, DWORD cbTotal, DWORD nTotalCount, DWORD nFileCount)
    {
        // Frees the texts and zeroes every counter first, so a reused record starts again from
        // zero posted bytes.
        _MakeInactive();
        m_bIsActive = TRUE;
        m_cbActualTotal = cbActualTotal;
        m_cbTotal = cbTotal;
        m_nTotalCount = nTotalCount;
        m_nFileCount = nFileCount;
    }

    void _MakeInactive()
    {
        free(m_szCurrParam);
        free(m_szCurrFile);
        Zero();
    }

    // Runs each sum that _StartNewEntry will make through HttpAdd without storing it, so any
    // failure HttpAdd reports comes before anything changes. The name and path are unnamed because
    // only the flag matters here.
    void _TestStartNewEntry(PCSZ, DWORD, BOOL bIsFile = FALSE, PCSZ = nullptr) const
    {
        if (!m_bIsActive)
            HttpThrowText<Tool>("CHttpPostStatT::_TestStartNewEntry: The post context is not active.");
        HttpAdd<Tool>(m_nPostedCount, 1);
        if (bIsFile)
            HttpAdd<Tool>(m_nPostedFileCount, 1);
    }

    void _StartNewEntry(PCSZ szName, DWORD cbTotal, BOOL bIsFile = FALSE, PCSZ szFilePath = nullptr)
    {
        _TestStartNewEntry(szName, cbTotal, bIsFile, szFilePath);
        // A path given for a non-file entry is dropped, so CurrParamIsFile follows bIsFile
        // whenever the copy succeeds.
        if (bIsFile)
            ++m_nPostedFileCount;
        else
            szFilePath = nullptr;
        SetText(m_szCurrFile, szFilePath);
        ++m_nPostedCount;
        SetText(m_szCurrParam, szName);
        // The per-parameter counters restart for every entry; the overall counters keep growing.
        m_cbCurrParamTotal = cbTotal;
        m_cbCurrParamPosted = 0;
    }

    void _TestAddPostedBytes(DWORD cb) const
    {
        if (!m_bIsActive)
            HttpThrowText<Tool>("CHttpPostStatT::_TestAddPostedBytes: The post context is not active.");
        // Also tests the actual counter, because _AddPostedBytes finishes by calling
        // _AddActualPostedBytes.
        _TestAddActualPostedBytes(cb);
        HttpAdd<Tool>(m_cbPosted, cb);
        HttpAdd<Tool>(m_cbCurrParamPosted, cb);
    }

    void _AddPostedBytes(DWORD cb)
    {
        _TestAddPostedBytes(cb);
        m_cbPosted += cb;
        m_cbCurrParamPosted += cb;
        // Runs last, after the plain counters; its own test repeats the one already passed.
        _AddActualPostedBytes(cb);
    }

    void _TestAddActualPostedBytes(DWORD cb) const
    {
        if (!m_bIsActive)
            HttpThrowText<Tool>("CHttpPostStatT::_TestAddActualPostedBytes: The post context is not active.");
        HttpAdd<Tool>(m_cbActualPosted, cb);
    }

    void _AddActualPostedBytes(DWORD cb)
    {
        _TestAddActualPostedBytes(cb);
        m_cbActualPosted += cb;
    }

private:
    void Active(const char* szReader) const
    {
        if (m_bIsActive)
            return;
        std::string text = std::string("CHttpPostStatT::") + szReader + ": The post context is not active.";
        HttpThrowText<Tool>(text.c_str());
    }

    static PCSZ NullText()
    {
        static const CharType text[] = {'N', 'U', 'L', 'L', 0};
        return text;
    }

    // A failed copy leaves the field empty; progress texts never fail a post.
    static void SetText(CharType*& field, PCSZ sz)
    {
        if (!sz) {
            free(field);
            field = nullptr;
            return;
        }
        // Comparing length + 1 characters includes the terminator, so an equal text keeps its
        // buffer and only a changed text is reallocated.
        if (field && std::char_traits<CharType>::compare(field, sz, std::char_traits<CharType>::length(sz) + 1) == 0)
            return;
        free(field);
        field = nullptr;
        size_t count = std::char_traits<CharType>::length(sz) + 1;
        // The old text is already freed at this point, so a failed malloc leaves the field null.
        auto* copy = static_cast<CharType*>(malloc(count * sizeof(CharType)));
        if (copy) {
            memcpy(copy, sz, count * sizeof(CharType));
            field = copy;
        }
    }

    void CopyFrom(const CHttpPostStatT& other)
    {
        m_bIsActive = other.m_bIsActive;
        m_cbActualTotal = other.m_cbActualTotal;
        m_cbActualPosted = other.m_cbActualPosted;
        m_cbTotal = other.m_cbTotal;
        m_cbPosted = other.m_cbPosted;
        m_nTotalCount = other.m_nTotalCount;
        m_nPostedCount = other.m_nPostedCount;
        m_nFileCount = other.m_nFileCount;
        m_nPostedFileCount = other.m_nPostedFileCount;
        SetText(m_szCurrParam, other.m_szCurrParam);
        SetText(m_szCurrFile, other.m_szCurrFile);
        m_cbCurrParamTotal = other.m_cbCurrParamTotal;
        m_cbCurrParamPosted = other.m_cbCurrParamPosted;
    }

    // Drops the text pointers without freeing them; only _MakeInactive frees them before calling
    // it.
    void Zero()
    {
        m_bIsActive = FALSE;
        m_cbActualTotal = m_cbActualPosted = m_cbTotal = m_cbPosted = 0;
        m_nTotalCount = m_nPostedCount = m_nFileCount = m_nPostedFileCount = 0;
        m_szCurrParam = m_szCurrFile = nullptr;
        m_cbCurrParamTotal = m_cbCurrParamPosted = 0;
    }

    BOOL m_bIsActive;
    DWORD m_cbActualTotal;
    DWORD m_cbActualPosted;
    DWORD m_cbTotal;
    DWORD m_cbPosted;
    DWORD m_nTotalCount;
    DWORD m_nPostedCount;
    DWORD m_nFileCount;
    DWORD m_nPostedFileCount;
    CharType* m_szCurrParam;
    CharType* m_szCurrFile;
    DWORD m_cbCurrParamTotal;
    DWORD m_cbCurrParamPosted;
};

}  // namespace Tarvo
