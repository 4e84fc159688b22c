/*
 * Reads or writes each exchanged value in turn on the caller's archive, ignoring names and
 * defaults, so a load must make the same exchanges in the same order as the store that wrote them.
 * Sections opened here are new exchanges over the same archive, so their values simply continue
 * the stream. Binary data travels as a count followed by the bytes. The version is preceded by a
 * marker, and loading checks for the marker before taking anything from the archive.
 */
#include "app/skin/settings/SKPropExchangeArchive.h"

#include <cstdlib>
#include <cstring>

CSKPropExchangeArchive::CSKPropExchangeArchive(CArchive& archive) : m_ar(archive)
{
    // The direction comes from the archive, whose lifetime stays with the caller.
    m_bLoading = archive.IsLoading();
}

BOOL CSKPropExchangeArchive::ExchangeValue(LPCWSTR, int type, void* value, const void*)
{
    CArchive& ar = m_ar;
    // The archive's own direction decides, so a later SetLoading does not change how values travel
    // here.
    const bool loading = ar.IsLoading();
    switch (type) {
    case SKPT_SHORT:
        if (loading)
            ar >> *static_cast<short*>(value);
        else
            ar << *static_cast<short*>(value);
        break;
    case SKPT_LONG:
    // A BOOL travels as the same four bytes as a LONG.
    case SKPT_BOOL:
        if (loading)
            ar >> *static_cast<LONG*>(value);
        else
            ar << *static_cast<LONG*>(value);
        break;
    case SKPT_FLOAT:
        if (loading)
            ar >> *static_cast<float*>(value);
        else
            ar << *static_cast<float*>(value);
        break;
    case SKPT_DOUBLE:
        if (loading)
            ar >> *static_cast<double*>(value);
        else
            ar << *static_cast<double*>(value);
        break;
    case SKPT_CURRENCY: {
        CY& cy = *static_cast<CY*>(value);
        if (loading) {
            // Currency is stored as the low DWORD and then the high LONG, and loading reads them
            // back in that order.
            DWORD low = 0;
            LONG high = 0;
            ar >> low >> high;
            cy.Lo = low;
            cy.Hi = high;
        } else {
            ar << static_cast<DWORD>(cy.Lo) << static_cast<LONG>(cy.Hi);
        }
        break;
    }
    case SKPT_DATE: {
        COleDateTime& date = *static_cast<COleDateTime*>(value);
        if (loading) {
            // The status comes first and then the double, matching the storing branch.
            LONG status = 0;
            double dt = 0;
            ar >> status >> dt;
            date.m_dt = dt;
            date.SetStatus(static_cast<COleDateTime::DateTimeStatus>(status));
        } else {
            ar << static_cast<LONG>(date.GetStatus()) << date.m_dt;
        }
        break;
    }
    case SKPT_VARIANT:
        if (loading)
            ar >> *static_cast<COleVariant*>(value);
        else
            ar << *static_cast<COleVariant*>(value);
        break;
    case SKPT_BYTE:
        if (loading)
            ar >> *static_cast<BYTE*>(value);
        else
            ar << *static_cast<BYTE*>(value);
        break;
    case SKPT_STRING:
        if (loading)
            ar >> *static_cast<CString*>(value);
        else
            ar << *static_cast<CString*>(value);
        break;
    case SKPT_RECT:
    // A RECT is its four LONGs in memory order, and a SIZE or POINT is two. For example, {1,2,3,4}
    // is written as 1, 2, 3, 4.
    case SKPT_SIZE: {
        LONG* parts = static_cast<LONG*>(value);
        const int count = type == SKPT_RECT ? 4 : 2;
        for (int i = 0; i < count; ++i) {
            if (loading)
                ar >> parts[i];
            else
                ar << parts[i];
        }
        break;
    }
    default:  // system strings and unknown codes travel without bytes
        break;
    }
    return TRUE;
}

BOOL CSKPropExchangeArchive::ExchangeBinary(LPCWSTR, BYTE** buffer, DWORD* count)
{
    if (!buffer || !count)
        return FALSE;
    if (!m_ar.IsLoading()) {
        m_ar.WriteCount(*count);
        if (*count)
            m_ar.Write(*buffer, *count);
        return TRUE;
    }
    // ReadCount can give more than 32 bits; such a count cannot be a DWORD length, so the load
    // fails.
    const DWORD_PTR stored = m_ar.ReadCount();
    if (stored > 0xFFFFFFFFu)
        return FALSE;
    const DWORD needed = static_cast<DWORD>(stored);
    // A stored count is bounded by what the archive holds before anything
    // is allocated for it.
    if (CFile* file = m_ar.GetFile()) {
        if (needed > file->GetLength())
            return FALSE;
    }
    bool allocated = false;
    // A null buffer gets the stored size, at least one byte so an empty value still has a pointer
    // to free, and *count is set to that size. A caller's buffer must be at least that large and
    // keeps its own count.
    if (!*buffer) {
        *buffer = static_cast<BYTE*>(std::malloc(needed ? needed : 1));
        if (!*buffer)
            return FALSE;
        *count = needed;
        allocated = true;
    } else if (*count < needed) {
        return FALSE;
    }
    if (m_ar.Read(*buffer, needed) == needed)
        return TRUE;
    // A short read frees only a buffer allocated here; a caller's buffer stays with the caller.
    if (allocated) {
        std::free(*buffer);
        *buffer = nullptr;
        *count = 0;
    }
    return FALSE;
}

BOOL CSKPropExchangeArchive::ExchangeClass(LPCWSTR, CRuntimeClass*& runtimeClass, CRuntimeClass* defaultClass)
{
    if (m_ar.IsLoading()) {
        UINT schema = 0;
        // On success the stored schema becomes this exchange's version.
        runtimeClass = m_ar.ReadClass(defaultClass, &schema);
        if (runtimeClass)
            m_nVersion = schema;
        return runtimeClass != nullptr;
    }
    m_ar.WriteClass(runtimeClass);
    return TRUE;
}

BOOL CSKPropExchangeArchive::ExchangeObject(CObject*& object, CRuntimeClass* expectedClass)
{
    // The base makes or checks the object, and MapObject then registers it in the archive's object
    // map.
    if (!CSKPropExchange::ExchangeObject(object, expectedClass))
        return FALSE;
    m_ar.MapObject(object);
    return TRUE;
}

CArchive* CSKPropExchangeArchive::OpenArchive(LPCWSTR)
{
    // The archive itself serves as the nested archive. Close and abandon do nothing, because its
    // data is already part of the stream and the archive remains the caller's.
    return &m_ar;
}

void CSKPropExchangeArchive::CloseArchive(LPCWSTR, CArchive*)
{
}

void CSKPropExchangeArchive::AbandonArchive(CArchive*)
{
}

CSKPropExchange* CSKPropExchangeArchive::OpenSection(LPCWSTR)
{
    // The section shares the archive, so its values follow this one's in the stream.
    auto* section = new CSKPropExchangeArchive(m_ar);
    section->InheritFrom(this);
    return section;
}

void CSKPropExchangeArchive::StoreCount(DWORD count)
{
    m_ar.WriteCount(count);
}

DWORD CSKPropExchangeArchive::LoadCount()
{
    // The count is cut to 32 bits.
    return static_cast<DWORD>(m_ar.ReadCount());
}

void CSKPropExchangeArchive::WriteBytes(LPCWSTR, const BYTE* bytes, DWORD count)
{
    m_ar.Write(bytes, count);
}

DWORD CSKPropExchangeArchive::ReadBytes(LPCWSTR, BYTE* buffer, DWORD count)
{
    return m_ar.Read(buffer, count);
}

BOOL CSKPropExchangeArchive::UsesDefaultValues()
{
    return FALSE;
}

BOOL CSKPropExchangeArchive::StoresBinaryNatively()
{
    return TRUE;
}

void CSKPropExchangeArchive::ExchangeVersion()
{
    if (!m_ar.IsLoading()) {
        m_ar << kVersionMarker << m_nVersion;
        return;
    }
    // Look at the next 32 bits without taking them; fewer than four bytes
    // left cannot be the marker.
    if (static_cast<size_t>(m_ar.m_lpBufMax - m_ar.m_lpBufCur) < sizeof(DWORD)) {
        // FillBuffer throws near the end of the archive. Swallowing the exception lets a short
        // archive simply fail the marker test below.
        try {
            m_ar.FillBuffer(sizeof(DWORD));
        } catch (CArchiveException* e) {
            e->Delete();
        }
    }
    DWORD next = 0;
    // next stays 0 when fewer than four bytes are buffered, and 0 is not the marker.
    if (static_cast<size_t>(m_ar.m_lpBufMax - m_ar.m_lpBufCur) >= sizeof(DWORD))
        std::memcpy(&next, m_ar.m_lpBufCur, sizeof next);
    if (next == kVersionMarker) {
        DWORD marker = 0;
        m_ar >> marker >> m_nVersion;
    } else {
        // Without a marker nothing is consumed, so the bytes stay for the caller's first value.
        m_nVersion = kVersionWithoutMarker;
    }
}
