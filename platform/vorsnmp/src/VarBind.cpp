/*
 * Pairs an OID with its value, and setOID resets the value to a NULL-typed SNMPDataType so a
 * binding never keeps a value read for another OID.
 */
#include "VarBind.h"

VarBind::VarBind() = default;

VarBind::VarBind(const OID& oid) : oid_(oid)
{
}

VarBind::VarBind(const VarBind& other) = default;

VarBind& VarBind::operator=(const VarBind& other) = default;

VarBind::~VarBind() = default;

void VarBind::setOID(const OID& oid)
{
    oid_ = oid;
    value_ = SNMPDataType();
}

const OID& VarBind::getOID() const
{
    return oid_;
}

void VarBind::setValue(const SNMPDataType& value)
{
    value_ = value;
}

SNMPDataType& VarBind::getValue()
{
    return value_;
}

const SNMPDataType& VarBind::getValue() const
{
    return value_;
}
