/*
 * Stores a vendor id, a product id and a wide model name on top of the base timing values. The
 * accessors are virtual, so a derived class can override them. SDMDeviceInfo's device id reads and
 * writes the model name through these calls.
 */
#include "hfdll/Common/ISIdDeviceInfo.h"

namespace HalvernFramework::Common {

// Both ids start at zero, and the model name starts as the string's default.
ISIdDeviceInfo::ISIdDeviceInfo() : m_vendorId(0), m_productId(0)
{
}

ISIdDeviceInfo::ISIdDeviceInfo(unsigned short vendorId, unsigned short productId)
    : m_vendorId(vendorId), m_productId(productId)
{
}

ISIdDeviceInfo::ISIdDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName)
    : m_vendorId(vendorId), m_productId(productId), m_modelName(modelName)
{
}

ISIdDeviceInfo::ISIdDeviceInfo(const ISIdDeviceInfo& other) = default;
ISIdDeviceInfo& ISIdDeviceInfo::operator=(const ISIdDeviceInfo& other) = default;
ISIdDeviceInfo::~ISIdDeviceInfo()
{
}

const Inner::THFString<wchar_t>& ISIdDeviceInfo::getModelName() const
{
    return m_modelName;
}

void ISIdDeviceInfo::setModelName(const wchar_t* name)
{
    // Copies from the pointer; the description does not keep the caller's buffer.
    m_modelName.assign(name);
}

void ISIdDeviceInfo::setModelName(const Inner::THFString<wchar_t>& name)
{
    m_modelName = name;
}

unsigned short ISIdDeviceInfo::getVendorId() const
{
    return m_vendorId;
}

void ISIdDeviceInfo::setVendorId(unsigned short id)
{
    m_vendorId = id;
}

unsigned short ISIdDeviceInfo::getProductId() const
{
    return m_productId;
}

void ISIdDeviceInfo::setProductId(unsigned short id)
{
    m_productId = id;
}

}  // namespace HalvernFramework::Common
