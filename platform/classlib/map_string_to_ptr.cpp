// CMapStringToPtr: buckets of entries chained latest first.
#include "win/classlib/collections.h"

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)

CMapStringToPtr::CMapStringToPtr(INT_PTR)
{
}

CMapStringToPtr::~CMapStringToPtr()
{
    RemoveAll();
}

UINT CMapStringToPtr::HashKey(LPCWSTR key) const
{
    UINT hash = 0;
    // Each unit multiplies the hash by 33 and adds the unit: "ab" gives 97, then 97 * 33 + 98 =
    // 3299. A null key hashes as the empty string, to 0.
    for (; key && *key; ++key)
        hash = (hash << 5) + hash + static_cast<UINT>(*key);
    return hash;
}

void CMapStringToPtr::InitHashTable(UINT hashSize, BOOL allocNow)
{
    // The size can change only while the map is empty, because existing entries sit in buckets
    // chosen by the old size; a size of 0 is refused.
    if (m_nCount != 0 || hashSize == 0)
        return;
    delete[] m_pHashTable;
    m_pHashTable = nullptr;
    m_nHashTableSize = hashSize;
    // Without allocNow the table is made by the first insertion.
    if (allocNow)
        m_pHashTable = new CAssoc*[hashSize]();
}

CMapStringToPtr::CAssoc* CMapStringToPtr::GetAssocAt(LPCWSTR key, UINT& bucket, UINT& hash) const
{
    hash = HashKey(key);
    // bucket and hash are set even when nothing is found, so operator[] can insert without hashing
    // again.
    bucket = hash % m_nHashTableSize;
    if (!m_pHashTable)
        return nullptr;
    for (CAssoc* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext) {
        // The stored hash is compared first to skip most string compares; a null key matches the
        // empty key.
        if (assoc->nHashValue == hash && assoc->key == (key ? key : L""))
            return assoc;
    }
    return nullptr;
}

BOOL CMapStringToPtr::Lookup(LPCWSTR key, void*& value) const
{
    UINT bucket = 0, hash = 0;
    CAssoc* assoc = GetAssocAt(key, bucket, hash);
    if (!assoc)
        return FALSE;
    value = assoc->value;
    return TRUE;
}

BOOL CMapStringToPtr::LookupKey(LPCWSTR key, LPCWSTR& foundKey) const
{
    UINT bucket = 0, hash = 0;
    CAssoc* assoc = GetAssocAt(key, bucket, hash);
    if (!assoc)
        return FALSE;
    foundKey = assoc->key;
    return TRUE;
}

void*& CMapStringToPtr::operator[](LPCWSTR key)
{
    UINT bucket = 0, hash = 0;
    if (CAssoc* assoc = GetAssocAt(key, bucket, hash))
        return assoc->value;
    if (!m_pHashTable)
        InitHashTable(m_nHashTableSize);
    // The new entry goes to the front of its bucket with a null value, so each bucket lists its
    // latest entry first.
    auto* assoc = new CAssoc{m_pHashTable[bucket], hash, CString(key ? key : L""), nullptr};
    m_pHashTable[bucket] = assoc;
    ++m_nCount;
    return assoc->value;
}

BOOL CMapStringToPtr::RemoveKey(LPCWSTR key)
{
    if (!m_pHashTable)
        return FALSE;
    UINT hash = HashKey(key);
    // Walking the links themselves lets the head of a bucket and a later entry be unlinked in the
    // same way.
    for (CAssoc** link = &m_pHashTable[hash % m_nHashTableSize]; *link; link = &(*link)->pNext) {
        CAssoc* assoc = *link;
        if (assoc->nHashValue == hash && assoc->key == (key ? key : L"")) {
            *link = assoc->pNext;
            delete assoc;
            --m_nCount;
            return TRUE;
        }
    }
    return FALSE;
}

void CMapStringToPtr::RemoveAll()
{
    if (m_pHashTable) {
        for (UINT i = 0; i < m_nHashTableSize; ++i) {
            while (CAssoc* assoc = m_pHashTable[i]) {
                m_pHashTable[i] = assoc->pNext;
                delete assoc;
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
}

POSITION CMapStringToPtr::GetStartPosition() const
{
    // BEFORE_START_POSITION tells GetNextAssoc to begin at the first non-empty bucket.
    return m_nCount == 0 ? nullptr : BEFORE_START_POSITION;
}

void CMapStringToPtr::GetNextAssoc(POSITION& position, CString& key, void*& value) const
{
    if (!position || !m_pHashTable)
        AfxThrowInvalidArgException();
    CAssoc* assoc = reinterpret_cast<CAssoc*>(position);
    if (position == BEFORE_START_POSITION) {
        assoc = nullptr;
        for (UINT i = 0; i < m_nHashTableSize && !assoc; ++i)
            assoc = m_pHashTable[i];
        if (!assoc)
            AfxThrowInvalidArgException();
    }
    // The next entry is the rest of this chain, else the head of the next non-empty bucket, found
    // from the stored hash; a null position marks the end. Entries thus come bucket by bucket,
    // latest first within each.
    CAssoc* next = assoc->pNext;
    for (UINT i = assoc->nHashValue % m_nHashTableSize + 1; !next && i < m_nHashTableSize; ++i)
        next = m_pHashTable[i];
    position = reinterpret_cast<POSITION>(next);
    key = assoc->key;
    value = assoc->value;
}
