// The ordered multi-map from names to values of the HTTP client: request
// headers, form parameters and a response's header cache. Names compare
// without regard to case; entries of one name keep the order they were added.
#pragma once

#include <map>
#include <vector>

#include "engine/http/HttpClientCommon.h"
#include "win/codepage.h"

namespace Tarvo {

// Owns every name and value text it stores as C-heap allocations and frees them on removal and in
// the destructor, which is why copying is deleted. Entries are ordered by name without regard to
// case. Within one name they stay in insertion order, because a multimap places each new equal key
// after the existing ones.
template <class Tool> class CHttpClientMapT {
public:
    typedef typename Tool::CharType CharType;
    typedef CharType* PSZ;
    typedef const CharType* PCSZ;

    // What the lookups hand out: a borrowed pointer into the map's own text, valid until that
    // entry is changed or removed, plus the flag stored with it.
    struct MapValue {
        PCSZ szValue;
        DWORD dwFlag;
    };

private:
    // A null name sorts before any other name and two nulls compare equal. Names differing only in
    // case, such as "Accept" and "ACCEPT", fall into one equal range and share its indexes.
    struct NameLess {
        bool operator()(PCSZ a, PCSZ b) const
        {
            if (!a || !b)
                return !a && b;
            if constexpr (Tool::IsAnsi)
                return _stricmp(a, b) < 0;
            else
                return _wcsicmp(a, b) < 0;
        }
    };
    // The stored form of a value. Unlike MapValue the text is owned (freed in Set, Erase and
    // EraseRange) and may be null.
    struct Entry {
        PSZ szValue;
        DWORD dwFlag;
    };
    // Keys are the owned name copies; the map does not free them, so Erase and EraseRange free
    // them by hand.
    typedef std::multimap<PCSZ, Entry, NameLess> Map;

public:
    typedef typename Map::const_iterator ConstMapIter;

    CHttpClientMapT() = default;
    CHttpClientMapT(const CHttpClientMapT&) = delete;
    CHttpClientMapT& operator=(const CHttpClientMapT&) = delete;
    virtual ~CHttpClientMapT() { Clear(); }

    // Both texts are copied, so the caller keeps its own. The holders release the copies only
    // after AddPointerDirectly returns, so the map takes ownership only once the insert has
    // succeeded.
    void Add(PCSZ szName, PCSZ szValue, DWORD dwFlag = 0)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::Add: szName can not be NULL.");
        HttpHeapText<CharType> name(HttpDup<Tool>(szName));
        HttpHeapText<CharType> value(HttpDup<Tool>(szValue));
        AddPointerDirectly(name.Get(), value.Get(), dwFlag);
        name.Release();
        value.Release();
    }

    // Takes ownership of C-heap texts (the caller's copies).
    void AddPointerDirectly(PSZ szName, PSZ szValue, DWORD dwFlag = 0)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::AddPointerDirectly: szName can not be NULL.");
        HttpTranslateForeign<Tool>([&] {
            // The cap keeps every count and position representable in the DWORD used by Count and
            // the position overloads.
            if (m_map.size() >= 0xFFFFFFFFu)
                throw CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW};
            m_map.insert(typename Map::value_type(szName, Entry{szValue, dwFlag}));
        });
    }

    // Replaces the nIdx-th value of the name in place, keeping its slot and reusing the stored
    // name. With no such name, or nIdx at or past the last value, it appends: a name with two
    // values and nIdx 5 gets a third value, not a sixth.
    void Set(PCSZ szName, PCSZ szValue, DWORD dwFlag = 0, DWORD nIdx = 0)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::Set: szName can not be NULL.");
        auto range = m_map.equal_range(szName);
        if (range.first == range.second) {
            Add(szName, szValue, dwFlag);
            return;
        }
        auto it = range.first;
        for (DWORD i = 0; i < nIdx && it != range.second; ++i)
            ++it;
        if (it == range.second)  // beyond the name's values: a new value at the end
        {
            Add(szName, szValue, dwFlag);
            return;
        }
        // The new copy is made before the old text is freed, so if duplication throws, the entry
        // keeps its previous value.
        PSZ szNew = HttpDup<Tool>(szValue);
        free(it->second.szValue);
        it->second.szValue = szNew;
        it->second.dwFlag = dwFlag;
    }

    // A missing entry gives a null szValue, while an entry whose stored value is null gives the
    // empty text, so callers can tell absence from an empty value.
    MapValue Get(PCSZ szName, DWORD nIdx = 0) const
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::Get: szName can not be NULL.");
        auto it = Find(szName, nIdx);
        if (it == m_map.end())
            return MapValue{nullptr, 0};
        return MapValue{it->second.szValue ? it->second.szValue : EmptyText(), it->second.dwFlag};
    }
    PCSZ GetValue(PCSZ szName, DWORD nIdx = 0) const { return Get(szName, nIdx).szValue; }
    DWORD GetFlag(PCSZ szName, DWORD nIdx = 0) const { return Get(szName, nIdx).dwFlag; }

    // Positions count over the whole sorted map. With "b", "A", "a" added in that order, position
    // 0 is "A", 1 is "a" (equal to "A" under NameLess and added later), and 2 is "b".
    MapValue Get(DWORD nPosition) const
    {
        auto it = At(nPosition);
        if (it == m_map.end())
            return MapValue{nullptr, 0};
        return MapValue{it->second.szValue ? it->second.szValue : EmptyText(), it->second.dwFlag};
    }
    PCSZ GetValue(DWORD nPosition) const { return Get(nPosition).szValue; }
    DWORD GetFlag(DWORD nPosition) const { return Get(nPosition).dwFlag; }
    PCSZ GetKey(DWORD nPosition) const
    {
        auto it = At(nPosition);
        return it == m_map.end() ? nullptr : it->first;
    }

    BOOL Exists(PCSZ szName, DWORD nIdx = 0) const
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::Exists: szName can not be NULL.");
        return Find(szName, nIdx) != m_map.end();
    }

    // A null name counts every entry instead of throwing, unlike the other lookups by name.
    DWORD Count(PCSZ szName = nullptr) const
    {
        if (!szName)
            return static_cast<DWORD>(m_map.size());
        return static_cast<DWORD>(m_map.count(szName));
    }

    BOOL Empty() const { return m_map.empty(); }

    // Removes only the nIdx-th value of the name; later values of that name move down one index.
    BOOL Remove(PCSZ szName, DWORD nIdx = 0)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::Remove: szName can not be NULL.");
        auto it = FindMutable(szName, nIdx);
        if (it == m_map.end())
            return FALSE;
        Erase(it);
        return TRUE;
    }

    // std::advance walks the map step by step, so removal by position takes linear time.
    BOOL Remove(DWORD nPosition)
    {
        if (nPosition >= m_map.size())
            return FALSE;
        auto it = m_map.begin();
        std::advance(it, nPosition);
        Erase(it);
        return TRUE;
    }

    BOOL RemoveAll(PCSZ szName)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpClientMapT::RemoveAll: szName can not be NULL.");
        auto range = m_map.equal_range(szName);
        if (range.first == range.second)
            return FALSE;
        EraseRange(range.first, range.second);
        return TRUE;
    }

    // Returns FALSE for an already empty map. The destructor calls it to free all texts.
    BOOL Clear()
    {
        if (m_map.empty())
            return FALSE;
        EraseRange(m_map.begin(), m_map.end());
        return TRUE;
    }

    ConstMapIter Begin() const { return m_map.begin(); }
    ConstMapIter End() const { return m_map.end(); }
    static PCSZ NameOf(ConstMapIter it) { return it->first; }
    // Unlike Get, this returns the stored pointer as it is, which may be null.
    static PCSZ ValueOf(ConstMapIter it) { return it->second.szValue; }
    static DWORD FlagOf(ConstMapIter it) { return it->second.dwFlag; }

private:
    // A shared static lets Get return a non-null empty text without allocating.
    static PCSZ EmptyText()
    {
        static const CharType empty[1] = {0};
        return empty;
    }

    // Walks nIdx steps inside the name's equal range. For example, nIdx 2 on a name with two
    // values runs off the range and yields end().
    ConstMapIter Find(PCSZ szName, DWORD nIdx) const
    {
        auto range = m_map.equal_range(szName);
        auto it = range.first;
        for (DWORD i = 0; i < nIdx; ++i) {
            if (it == range.second)
                return m_map.end();
            ++it;
        }
        return it == range.second ? m_map.end() : it;
    }

    // erase(found, found) removes nothing but returns a mutable iterator to the same element,
    // turning Find's const result into one Erase can take.
    typename Map::iterator FindMutable(PCSZ szName, DWORD nIdx)
    {
        auto found = Find(szName, nIdx);
        return found == m_map.end() ? m_map.end() : m_map.erase(found, found);
    }

    ConstMapIter At(DWORD nPosition) const
    {
        if (nPosition >= m_map.size())
            return m_map.end();
        auto it = m_map.begin();
        std::advance(it, nPosition);
        return it;
    }

    // Values go first, then the entries, and the names last, once the
    // container no longer refers to them.
    void Erase(typename Map::iterator it)
    {
        PSZ szName = const_cast<PSZ>(it->first);
        free(it->second.szValue);
        m_map.erase(it);
        free(szName);
    }

    // Names are gathered and value pointers nulled before the single erase call, because the map
    // still holds the range until then.
    void EraseRange(typename Map::iterator first, typename Map::iterator last)
    {
        std::vector<PSZ> names;
        for (auto it = first; it != last; ++it) {
            free(it->second.szValue);
            it->second.szValue = nullptr;
            names.push_back(const_cast<PSZ>(it->first));
        }
        m_map.erase(first, last);
        for (PSZ name : names)
            free(name);
    }

    Map m_map;
};

}  // namespace Tarvo
