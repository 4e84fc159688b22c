#pragma once

#include <cstddef>
#include <iterator>
#include <map>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPVarBind.h"

struct variable_list;

namespace HalvernFramework::SNMPSDK2 {

// A view of a net-snmp variable list: owning (its own list, freed with it)
// or attached to the list head inside a PDU (frees nothing).
class SSNMPVarBindList {
public:
    class const_iterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef SSNMPVarBind value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const SSNMPVarBind* pointer;
        typedef const SSNMPVarBind& reference;

        explicit const_iterator(const variable_list* current = nullptr) : m_current(current), m_cached(false) {}
        const_iterator(const const_iterator& other) : m_current(other.m_current), m_cached(false) {}
        const_iterator& operator=(const const_iterator& other)
        {
            m_current = other.m_current;
            m_cached = false;
            return *this;
        }

        // Octet and bit strings refer to the list's bytes: copy the value to keep it.
        const SSNMPVarBind& operator*() const;
        const SSNMPVarBind* operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const { return m_current == other.m_current; }
        bool operator!=(const const_iterator& other) const { return m_current != other.m_current; }

    private:
        const variable_list* m_current;
        mutable SSNMPVarBind m_cache;
        mutable bool m_cached;
    };

    SSNMPVarBindList() : m_own(nullptr), m_attached(nullptr) {}
    // Owning, with a copy of the other's variables.
    SSNMPVarBindList(const SSNMPVarBindList& other);
    SSNMPVarBindList& operator=(const SSNMPVarBindList& other);
    ~SSNMPVarBindList() { clear(); }

    const_iterator begin() const { return const_iterator(head()); }
    const_iterator end() const { return const_iterator(); }
    bool empty() const { return head() == nullptr; }

    // Frees an owned list; an attached one is left alone.
    void clear();
    // Views a PDU's list head (null: owning and empty again).
    void attach(variable_list** head);

    // Appends one variable; one that net-snmp refuses is logged and left out.
    void add(const SSNMPOid& oid, const SSNMPValue& value);
    void add(const SSNMPVarBind& binding) { add(binding.oid, binding.value); }
    void append(const_iterator first, const_iterator last);
    void append(const SSNMPVarBindList& other) { append(other.begin(), other.end()); }

    // OID to value; an OID that occurs twice keeps its first value.
    std::map<SSNMPOid, SSNMPValue> toMap() const;

    void swap(SSNMPVarBindList& other);

private:
    variable_list* head() const { return m_attached ? *m_attached : m_own; }
    variable_list** headSlot() { return m_attached ? m_attached : &m_own; }

    variable_list* m_own;
    variable_list** m_attached;
};

}  // namespace HalvernFramework::SNMPSDK2
