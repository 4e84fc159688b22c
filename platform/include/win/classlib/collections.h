// The class library's collections: the array and list templates and the
// map from strings to pointers. Positions of a list or a map are opaque
// values; null marks the end.
#pragma once

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#include "win/classlib/exception.h"
#include "win/classlib/object.h"
#include "win/cstring.h"

struct __POSITION {};
typedef __POSITION* POSITION;

#define BEFORE_START_POSITION ((POSITION)-1L)

// A growing array of TYPE; ARG_TYPE is how elements are passed in. An index
// outside the array throws CInvalidArgException (win/classlib/exception.h).
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { SetSize(0, -1); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // New elements are value-initialised; growBy (-1 keeps it) is how many
    // more elements each growth makes room for.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        if (newSize < 0)
            AfxThrowInvalidArgException();
        if (growBy >= 0)
            m_nGrowBy = growBy;
        if (newSize > m_nMaxSize) {
            INT_PTR grow = m_nGrowBy > 0 ? m_nGrowBy : std::max<INT_PTR>(4, std::min<INT_PTR>(1024, m_nSize / 8));
            INT_PTR capacity = std::max(newSize, m_nMaxSize + grow);
            TYPE* data = static_cast<TYPE*>(::operator new(sizeof(TYPE) * static_cast<size_t>(capacity)));
            for (INT_PTR i = 0; i < m_nSize; ++i) {
                new (&data[i]) TYPE(std::move(m_pData[i]));
                m_pData[i].~TYPE();
            }
            ::operator delete(m_pData);
            m_pData = data;
            m_nMaxSize = capacity;
        }
        for (INT_PTR i = m_nSize; i < newSize; ++i)
            new (&m_pData[i]) TYPE();
        for (INT_PTR i = newSize; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        m_nSize = newSize;
        if (newSize == 0) {
            ::operator delete(m_pData);
            m_pData = nullptr;
            m_nMaxSize = 0;
        }
    }
    void RemoveAll() { SetSize(0, -1); }
    void FreeExtra() {}

    const TYPE& GetAt(INT_PTR index) const { return m_pData[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_pData[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_pData[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_pData[Checked(index)] = element; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return GetAt(index); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR index, ARG_TYPE element)
    {
        if (index < 0)
            AfxThrowInvalidArgException();
        if (index >= m_nSize)
            SetSize(index + 1, -1);
        m_pData[index] = element;
    }
    INT_PTR Add(ARG_TYPE element)
    {
        INT_PTR index = m_nSize;
        SetAtGrow(index, element);
        return index;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = m_nSize;
        INT_PTR count = src.m_nSize;
        SetSize(old + count, -1);
        for (INT_PTR i = 0; i < count; ++i)
            m_pData[old + i] = src.m_pData[i];
        return old;
    }
    void Copy(const CArray& src)
    {
        if (this == &src)
            return;
        SetSize(src.m_nSize, -1);
        for (INT_PTR i = 0; i < m_nSize; ++i)
            m_pData[i] = src.m_pData[i];
    }
    // Inserts count copies before index (at the end when index is past it).
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1)
    {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        TYPE value = element;  // the element may live in this array
        INT_PTR old = m_nSize;
        if (index >= old) {
            SetSize(index + count, -1);
        } else {
            SetSize(old + count, -1);
            for (INT_PTR i = old - 1; i >= index; --i)
                m_pData[i + count] = std::move(m_pData[i]);
        }
        for (INT_PTR i = 0; i < count; ++i)
            m_pData[index + i] = value;
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count < 0 || index + count > m_nSize)
            AfxThrowInvalidArgException();
        for (INT_PTR i = index; i + count < m_nSize; ++i)
            m_pData[i] = std::move(m_pData[i + count]);
        SetSize(m_nSize - count, -1);
    }

private:
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    INT_PTR Checked(INT_PTR index) const
    {
        if (index < 0 || index >= m_nSize)
            AfxThrowInvalidArgException();
        return index;
    }

    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;
};

// A doubly linked list of TYPE; ARG_TYPE is how elements are passed in.
// blockSize is accepted for the original's node blocks; nodes are made one
// at a time. A null position given where a node is needed throws
// CInvalidArgException.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Node(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Node(m_pNodeHead)->data; }
    TYPE& GetTail() { return Node(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Node(m_pNodeTail)->data; }

    POSITION AddHead(ARG_TYPE element) { return InsertNode(nullptr, m_pNodeHead, element); }
    POSITION AddTail(ARG_TYPE element) { return InsertNode(m_pNodeTail, nullptr, element); }
    TYPE RemoveHead()
    {
        CNode* node = Node(m_pNodeHead);
        TYPE value = std::move(node->data);
        FreeNode(node);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = Node(m_pNodeTail);
        TYPE value = std::move(node->data);
        FreeNode(node);
        return value;
    }
    void RemoveAll()
    {
        while (m_pNodeHead)
            FreeNode(m_pNodeHead);
    }

    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // The element at position; position moves on (null after the last).
    TYPE& GetNext(POSITION& position)
    {
        CNode* node = Node(position);
        position = reinterpret_cast<POSITION>(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& position) const { return const_cast<CList*>(this)->GetNext(position); }
    TYPE& GetPrev(POSITION& position)
    {
        CNode* node = Node(position);
        position = reinterpret_cast<POSITION>(node->pPrev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& position) const { return const_cast<CList*>(this)->GetPrev(position); }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION position, ARG_TYPE element) { Node(position)->data = element; }
    void RemoveAt(POSITION position) { FreeNode(Node(position)); }
    POSITION InsertBefore(POSITION position, ARG_TYPE element)
    {
        if (!position)
            return AddHead(element);
        CNode* node = Node(position);
        return InsertNode(node->pPrev, node, element);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE element)
    {
        if (!position)
            return AddTail(element);
        CNode* node = Node(position);
        return InsertNode(node, node->pNext, element);
    }
    // The first element equal to value after startAfter (from the head
    // when null); null when none is.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        CNode* node = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
        for (; node; node = node->pNext) {
            if (node->data == value)
                return reinterpret_cast<POSITION>(node);
        }
        return nullptr;
    }
    // The index-th position from the head; null outside the list.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        CNode* node = m_pNodeHead;
        while (index-- > 0)
            node = node->pNext;
        return reinterpret_cast<POSITION>(node);
    }

private:
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    static CNode* Node(POSITION position)
    {
        if (!position || position == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(position);
    }
    static CNode* Node(CNode* node)
    {
        if (!node)
            AfxThrowInvalidArgException();
        return node;
    }
    POSITION InsertNode(CNode* previous, CNode* next, ARG_TYPE element)
    {
        CNode* node = new CNode{next, previous, element};
        (previous ? previous->pNext : m_pNodeHead) = node;
        (next ? next->pPrev : m_pNodeTail) = node;
        ++m_nCount;
        return reinterpret_cast<POSITION>(node);
    }
    void FreeNode(CNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
};

// A hash map from strings (compared exactly) to pointers. Walking it with
// GetStartPosition and GetNextAssoc goes bucket by bucket, the latest entry
// of a bucket first.
class CMapStringToPtr : public CObject {
    DECLARE_DYNAMIC(CMapStringToPtr)

public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10);
    ~CMapStringToPtr() override;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(LPCWSTR key, void*& value) const;
    BOOL LookupKey(LPCWSTR key, LPCWSTR& foundKey) const;
    // The value stored under key, made null when the key is new.
    void*& operator[](LPCWSTR key);
    void SetAt(LPCWSTR key, void* value) { (*this)[key] = value; }
    BOOL RemoveKey(LPCWSTR key);
    void RemoveAll();

    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& position, CString& key, void*& value) const;

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets (a prime suits); only while the map is empty.
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE);
    UINT HashKey(LPCWSTR key) const;

private:
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        CString key;
        void* value;
    };

    CAssoc* GetAssocAt(LPCWSTR key, UINT& bucket, UINT& hash) const;

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
};

// The hash of a key: integers and pointers shifted right by 4 (their low
// bits are mostly alike), other keys by their bytes.
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key)
{
    if constexpr (std::is_pointer_v<ARG_KEY>)
        return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4);
    else if constexpr (std::is_integral_v<ARG_KEY> || std::is_enum_v<ARG_KEY>)
        return static_cast<UINT>(static_cast<UINT_PTR>(key) >> 4);
    else {
        UINT hash = 0;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
        for (size_t i = 0; i < sizeof(key); ++i)
            hash = hash * 33 + bytes[i];
        return hash;
    }
}

// A hash map from KEY to VALUE (ARG_KEY and ARG_VALUE are how they are
// passed in), keys compared with ==. The buckets are made at the first
// insert (17 unless InitHashTable chose another count); blockSize is
// accepted for the original's node blocks, nodes are made one at a time.
// Walking it with GetStartPosition and GetNextAssoc goes bucket by bucket,
// the latest entry of a bucket first, and visits each entry once.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        UINT bucket = 0, hash = 0;
        CAssoc* assoc = GetAssocAt(key, bucket, hash);
        if (!assoc)
            return FALSE;
        value = assoc->value;
        return TRUE;
    }
    // The value stored under key, value-initialised when the key is new.
    VALUE& operator[](ARG_KEY key)
    {
        UINT bucket = 0, hash = 0;
        if (CAssoc* assoc = GetAssocAt(key, bucket, hash))
            return assoc->value;
        if (!m_pHashTable)
            InitHashTable(m_nHashTableSize);
        CAssoc* assoc = new CAssoc{m_pHashTable[bucket], hash, key, VALUE()};
        m_pHashTable[bucket] = assoc;
        ++m_nCount;
        return assoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_pHashTable)
            return FALSE;
        UINT hash = HashKey<ARG_KEY>(key);
        for (CAssoc** link = &m_pHashTable[hash % m_nHashTableSize]; *link; link = &(*link)->pNext) {
            if ((*link)->nHashValue == hash && (*link)->key == key) {
                CAssoc* assoc = *link;
                *link = assoc->pNext;
                delete assoc;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                for (CAssoc* assoc = m_pHashTable[i]; assoc;) {
                    CAssoc* next = assoc->pNext;
                    delete assoc;
                    assoc = next;
                }
            }
            delete[] m_pHashTable;
            m_pHashTable = nullptr;
        }
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        if (!position || !m_pHashTable)
            AfxThrowInvalidArgException();
        CAssoc* assoc = reinterpret_cast<CAssoc*>(position);
        if (position == BEFORE_START_POSITION)
            assoc = FirstFrom(0);
        if (!assoc)
            AfxThrowInvalidArgException();
        key = assoc->key;
        value = assoc->value;
        CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue % m_nHashTableSize + 1);
        position = reinterpret_cast<POSITION>(next);
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets (a prime suits); only while the map is empty.
    void InitHashTable(UINT hashSize, BOOL allocNow = TRUE)
    {
        if (m_nCount != 0 || hashSize == 0)
            return;
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nHashTableSize = hashSize;
        if (allocNow)
            m_pHashTable = new CAssoc*[hashSize]();
    }

private:
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    CAssoc* GetAssocAt(ARG_KEY key, UINT& bucket, UINT& hash) const
    {
        hash = HashKey<ARG_KEY>(key);
        bucket = hash % m_nHashTableSize;
        if (!m_pHashTable)
            return nullptr;
        for (CAssoc* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext) {
            if (assoc->nHashValue == hash && assoc->key == key)
                return assoc;
        }
        return nullptr;
    }
    CAssoc* FirstFrom(UINT bucket) const
    {
        for (; bucket < m_nHashTableSize; ++bucket) {
            if (m_pHashTable[bucket])
                return m_pHashTable[bucket];
        }
        return nullptr;
    }

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
};
