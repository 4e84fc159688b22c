/*
 * Extends the printer description with a vendor id, a product id and a model name, each read and
 * set through virtual accessors that a subclass may override. The timings come from the base
 * class, and createPort and deletePort stay abstract, so only a subclass of this description can
 * be made.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISDeviceInfo.h"
#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::Common {

// A description of a printer known by its vendor and product ids and model.
class ISIdDeviceInfo : public ISDeviceInfo {
public:
    // The timings start at the base class defaults.
    ISIdDeviceInfo(uint16_t vendorId, uint16_t productId, const wchar_t* modelName)
        : m_vendorId(vendorId), m_productId(productId), m_modelName(modelName)
    {
    }
    ISIdDeviceInfo(const ISIdDeviceInfo& other) = default;
    ISIdDeviceInfo& operator=(const ISIdDeviceInfo& other) = default;
    ~ISIdDeviceInfo() override = default;

    virtual const HFString& getModelName() const { return m_modelName; }
    virtual void setModelName(const wchar_t* name) { m_modelName = name; }
    virtual void setModelName(const HFString& name) { m_modelName = name; }
    virtual uint16_t getVendorId() const { return m_vendorId; }
    virtual void setVendorId(uint16_t id) { m_vendorId = id; }
    virtual uint16_t getProductId() const { return m_productId; }
    virtual void setProductId(uint16_t id) { m_productId = id; }

private:
    uint16_t m_vendorId;
    uint16_t m_productId;
    HFString m_modelName;
};

}  // namespace HalvernFramework::Common
