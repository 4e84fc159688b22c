// Pieces of the device-list documents that the filter documents share.
#pragma once

#include "scout/service/PrinterInfo.h"
#include "win/globalmem.h"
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
