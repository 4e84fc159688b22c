/*
 * Declares a description known by vendor id, product id and model name, added to ISDeviceInfo's
 * timing values. It stays abstract because createPort and deletePort are still pure.
 */
#pragma once

#include "hfdll/Common/ISDeviceInfo.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common {

// A device known by USB-style ids and a model name.
class HFDLL_API ISIdDeviceInfo : public ISDeviceInfo {
public:
    ISIdDeviceInfo();
    ISIdDeviceInfo(unsigned short vendorId, unsigned short productId);
    ISIdDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName);
    ISIdDeviceInfo(const ISIdDeviceInfo& other);
    ISIdDeviceInfo& operator=(const ISIdDeviceInfo& other);
    ~ISIdDeviceInfo() override;

    // Virtual, so calls made through the base, such as SDMDeviceInfo's device id, reach any
    // override.
    virtual const Inner::THFString<wchar_t>& getModelName() const;
    virtual void setModelName(const wchar_t* name);
    virtual void setModelName(const Inner::THFString<wchar_t>& name);
    virtual unsigned short getVendorId() const;
    virtual void setVendorId(unsigned short id);
    virtual unsigned short getProductId() const;
    virtual void setProductId(unsigned short id);

private:
    // Sixteen-bit ids. SDMDevicePort logs them as four hex digits.
    unsigned short m_vendorId;
    unsigned short m_productId;
    Inner::THFString<wchar_t> m_modelName;
};

}  // namespace HalvernFramework::Common
