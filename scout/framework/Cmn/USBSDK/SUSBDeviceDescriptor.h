/*
 * Holds the identity fields of a USB device as plain values set once at construction. There are no
 * setters, so a record's descriptor changes only by assigning a new one, as reset does.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::USBSDK {

// The identity a USB device gives in its device descriptor and strings.
class SUSBDeviceDescriptor {
public:
    // Zero IDs and empty strings: the state after a reset, and what a record without its shared
    // data reports.
    SUSBDeviceDescriptor() : m_vendorId(0), m_productId(0), m_numConfigurations(0) {}
    SUSBDeviceDescriptor(uint16_t vendorId, uint16_t productId, const HFString& serialNumber, const HFString& modelName,
                         const HFString& vendorName, uint8_t numConfigurations)
        : m_vendorId(vendorId), m_productId(productId), m_serialNumber(serialNumber), m_modelName(modelName),
          m_vendorName(vendorName), m_numConfigurations(numConfigurations)
    {
    }

    uint16_t vendorId() const { return m_vendorId; }
    uint16_t productId() const { return m_productId; }
    const HFString& serialNumber() const { return m_serialNumber; }
    const HFString& modelName() const { return m_modelName; }
    const HFString& vendorName() const { return m_vendorName; }
    uint8_t numConfigurations() const { return m_numConfigurations; }

private:
    uint16_t m_vendorId;
    uint16_t m_productId;
    HFString m_serialNumber;
    HFString m_modelName;
    HFString m_vendorName;
    uint8_t m_numConfigurations;
};

}  // namespace HalvernFramework::USBSDK
