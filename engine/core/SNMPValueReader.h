// One value of a printer read by SNMP, the object chosen by an index.
#pragma once

#include "win/cstring.h"

class SNMPValueReader {
public:
    // value: empty first; index 4 reads UTF-8 text, index 5 the status
    // ("Normal", "Warning", "Error" by the low four bits of the first status
    // byte), an Integer answer its decimal text. 1 when a value was taken.
    int ReadSNMPValueByIndex(const CString& address, const CString& community, CString& value, int index);
};
