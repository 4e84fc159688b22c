// One variable binding: an OID and its value (NULL until answered).
#pragma once

#include "SNMPDataType.h"

class VORSNMP_API VarBind {
public:
    VarBind();
    explicit VarBind(const OID& oid);
    VarBind(const VarBind& other);
    VarBind& operator=(const VarBind& other);
    virtual ~VarBind();

    void setOID(const OID& oid);
    const OID& getOID() const;
    void setValue(const SNMPDataType& value);
    SNMPDataType& getValue();
    const SNMPDataType& getValue() const;

private:
    OID oid_;
    SNMPDataType value_;
};
