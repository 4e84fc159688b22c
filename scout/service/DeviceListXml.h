// Pieces of the device-list documents that the filter documents share, and
// the lock of a stored list.
#pragma once

#include "scout/service/PrinterInfo.h"
#include "win/globalmem.h"
#include "win/types.h"
#include "win/xmldom.h"

// A child element holding the text (made safe for XML) appended to parent.
void AppendTextElement(IXMLDOMDocumentPtr document, IXMLDOMElementPtr parent, const wchar_t* name, const CString& text);
// The 24 children of a device entry, in their order.
void AppendDeviceFields(IXMLDOMDocumentPtr document, IXMLDOMElementPtr device, const PrinterInfo& record);
// A device entry (of a device list or an option document) as a record: the
// 23 texts and the mode from the children of the same names, the columns
// from productname, devicename, ipaddress, location and Column5. A missing
// child gives an empty text.
PrinterInfo ReadDeviceEntry(IXMLDOMNodePtr entry);
// A fixed, zero-filled global block holding the text and its terminator
// (handle = address), or null.
HGLOBAL TextBlock(const CString& text);

// The lock of one stored list (by its path) across the threads and the
// processes of the user: a named mutex, taken within kStoredListLockWaitMs.
// Whoever reads the list to write it again holds it from the read to the
// write, so that no other writer's list is lost in between; the file itself
// is replaced whole. A lock whose holder ended without releasing it is
// taken: the file it left is whole.
class StoredListLock {
public:
    static constexpr DWORD kStoredListLockWaitMs = 10000;

    explicit StoredListLock(const wchar_t* path);
    ~StoredListLock();
    StoredListLock(const StoredListLock&) = delete;
    StoredListLock& operator=(const StoredListLock&) = delete;

    // False when the lock could not be made or was not free in time;
    // Error tells why (ERROR_TIMEOUT for the latter).
    bool Held() const { return m_held; }
    DWORD Error() const { return m_error; }

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
    DWORD m_error = 0;
};
