// The settings exchange over a class-library archive: values one after
// another without names, in the archive's direction. Defaults play no part:
// every value is written and every value is read. The archive's exceptions
// for truncated or foreign data reach the caller, who catches them.
#pragma once

#include "app/skin/settings/SKPropExchange.h"

class CSKPropExchangeArchive : public CSKPropExchange {
public:
    // The archive stays the caller's.
    explicit CSKPropExchangeArchive(CArchive& archive);

    BOOL ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue) override;
    BOOL ExchangeBinary(LPCWSTR name, BYTE** buffer, DWORD* count) override;
    BOOL ExchangeClass(LPCWSTR name, CRuntimeClass*& runtimeClass, CRuntimeClass* defaultClass) override;
    BOOL ExchangeObject(CObject*& object, CRuntimeClass* expectedClass) override;
    CArchive* OpenArchive(LPCWSTR name) override;
    void CloseArchive(LPCWSTR name, CArchive* archive) override;
    void AbandonArchive(CArchive* archive) override;
    CSKPropExchange* OpenSection(LPCWSTR name) override;
    void StoreCount(DWORD count) override;
    DWORD LoadCount() override;
    void WriteBytes(LPCWSTR name, const BYTE* bytes, DWORD count) override;
    DWORD ReadBytes(LPCWSTR name, BYTE* buffer, DWORD count) override;
    BOOL UsesDefaultValues() override;
    BOOL StoresBinaryNatively() override;
    // Storing: the marker 0x0FF0ADBF and the version. Loading: both when the
    // marker comes next, else the version is 17 and nothing is read.
    void ExchangeVersion() override;

    static constexpr DWORD kVersionMarker = 0x0FF0ADBF;
    static constexpr DWORD kVersionWithoutMarker = 17;

protected:
    CArchive& m_ar;
};
