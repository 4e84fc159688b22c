/*
 * Gathers one host's description over SNMP by driving per-field get-next handlers through one
 * request multiplexor. getRequests queues the optional printer check and one request per group in
 * the information mask. processResponse feeds each answer back and returns any follow-ups. Every
 * PDU handed out is tracked by request id until it is answered or fails, and that tracking decides
 * isComplete. Once complete, getDeviceInfo merges the gathered values over the template and
 * rejects hosts that failed, are not printers under the printer check, or do not fit the
 * what-to-discover mask.
 */
#include "scout/framework/Cmn/DiscoverySDK/Inner/SNetDeviceInfoFiller.h"

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/DiscoverySDK/SDeviceIdRoutines.h"
#include "scout/framework/Cmn/DiscoverySDK/SDiscoveryOids.h"
#include "scout/framework/Cmn/DiscoverySDK/SWhatDiscover.h"

namespace HalvernFramework::DiscoverySDK::Inner {

using Common::Net::SNetDeviceInfo;
using SNMPSDK2::SSNMPPDU;

// The device-ID and serial-number handlers each get three alternative OIDs from the OID table;
// every other group reads a single OID.
SNetDeviceInfoFiller::SNetDeviceInfoFiller(uint32_t what, uint32_t info, const SNetDeviceInfo& deviceTemplate,
                                           bool printerCheck)
    : m_what(what), m_info(info), m_template(deviceTemplate), m_printerCheck(printerCheck), m_failed(false),
      m_deviceIdHandler(Oids::DeviceIds, 3), m_makerTextHandler(Oids::MakerText),
      m_serialNumberHandler(Oids::SerialNumbers, 3), m_descriptionHandler(Oids::SysDescr),
      m_sysNameHandler(Oids::SysName), m_sysLocationHandler(Oids::SysLocation), m_ifNumberHandler(Oids::IfNumber)
{
}

void SNetDeviceInfoFiller::getRequests(std::list<SSNMPPDU>& out)
{
    out.clear();
    // With no group wanted and no printer check, nothing is sent, so m_outstanding stays empty and
    // the filler is complete at once.
    if (m_info == 0 && !m_printerCheck)
        return;
    if (m_printerCheck)
        m_printerCheckHandler.request(m_multiplexor);
    // Maps each information bit to the get-next handler that serves it; the MAC address has a
    // handler of another type and is queued separately below.
    const struct {
        uint32_t bit;
        SNMPSDK2::SSNMPSimpleGetNextHandler* handler;
    } groups[] = {{SNetDeviceInfo::INFO_DEVICE_ID, &m_deviceIdHandler},
                  {SNetDeviceInfo::INFO_MAKER_TEXT, &m_makerTextHandler},
                  {SNetDeviceInfo::INFO_SERIAL_NUMBER, &m_serialNumberHandler},
                  {SNetDeviceInfo::INFO_DESCRIPTION, &m_descriptionHandler},
                  {SNetDeviceInfo::INFO_SYS_NAME, &m_sysNameHandler},
                  {SNetDeviceInfo::INFO_SYS_LOCATION, &m_sysLocationHandler},
                  {SNetDeviceInfo::INFO_IF_NUMBER, &m_ifNumberHandler}};
    for (const auto& group : groups) {
        if (m_info & group.bit)
            group.handler->request(m_multiplexor);
    }
    if (m_info & SNetDeviceInfo::INFO_MAC_ADDRESS)
        m_macHandler.request(m_multiplexor);
    m_multiplexor.getRequests(out);
    // Recording the ids here keeps isComplete false until each of these PDUs is answered or fails.
    handOut(out);
}

void SNetDeviceInfoFiller::processResponse(const SSNMPPDU& response, std::list<SSNMPPDU>& out)
{
    out.clear();
    // The answered id is dropped first, so even a response ignored below counts toward completion.
    m_outstanding.erase(response.getRequestId());
    // After any failure, later answers are only cancelled in the multiplexor and no follow-ups are
    // sent.
    if (m_failed) {
        m_multiplexor.cancelRequest(response.getRequestId());
        return;
    }
    m_multiplexor.processResponse(response, out);
    // Follow-ups already built are cancelled and dropped before handOut, so they never join the
    // outstanding set.
    if (m_printerCheck && !m_printerCheckHandler.isPrinter()) {
        // Nothing more is asked of a device that is not a printer.
        for (const SSNMPPDU& pdu : out)
            m_multiplexor.cancelRequest(pdu.getRequestId());
        out.clear();
    }
    handOut(out);
}

void SNetDeviceInfoFiller::onRequestFailed(long requestId)
{
    // A single failed request fails the whole host, but the ids still outstanding must yet be
    // answered or failed before isComplete turns true.
    m_failed = true;
    m_outstanding.erase(requestId);
    m_multiplexor.cancelRequest(requestId);
}

void SNetDeviceInfoFiller::handOut(const std::list<SSNMPPDU>& pdus)
{
    for (const SSNMPPDU& pdu : pdus)
        m_outstanding.insert(pdu.getRequestId());
}

bool SNetDeviceInfoFiller::getDeviceInfo(SNetDeviceInfo& out) const
{
    if (m_failed) {
        HF_LOG(L"HF_DISCOVERY_SDK", Logger::LEVEL_DEBUG, L"SNetDeviceInfoFiller::getDeviceInfo: request failed");
        return false;
    }
    if (m_printerCheck && !m_printerCheckHandler.isPrinter()) {
        HF_LOG(L"HF_DISCOVERY_SDK", Logger::LEVEL_DEBUG, L"SNetDeviceInfoFiller::getDeviceInfo: not a printer");
        return false;
    }
    // Fields the template already holds, such as a device ID, serial number or MAC address, are
    // kept; the gathered values fill the rest.
    out = m_template;
    if ((m_info & SNetDeviceInfo::INFO_DEVICE_ID) && out.getDeviceId().empty()) {
        // Values are tried in the order the handler returns them; the first one that names a model
        // or vendor sets the ID, model and vendor together.
        for (const SNMPSDK2::SSNMPValue& value : m_deviceIdHandler.values()) {
            const HFString id = SNMPSDK2::ValueToDisplayString(value);
            HFString model, vendor;
            if (GetModelAndVendorNames(id, model, vendor)) {
                out.setDeviceId(id);
                out.setModelName(model);
                out.setVendorName(vendor);
                break;
            }
        }
    }
    if ((m_info & SNetDeviceInfo::INFO_MAKER_TEXT) && !m_makerTextHandler.values().empty())
        out.setMakerText(SNMPSDK2::ValueToDisplayString(m_makerTextHandler.values().front()));
    if ((m_info & SNetDeviceInfo::INFO_SERIAL_NUMBER) && out.getSerialNumber().empty()) {
        // The first non-empty serial number wins; empty ones are skipped.
        for (const SNMPSDK2::SSNMPValue& value : m_serialNumberHandler.values()) {
            const HFString serial = SNMPSDK2::ValueToDisplayString(value);
            if (!serial.empty()) {
                out.setSerialNumber(serial);
                break;
            }
        }
    }
    if ((m_info & SNetDeviceInfo::INFO_DESCRIPTION) && !m_descriptionHandler.values().empty())
        out.setDescription(SNMPSDK2::ValueToDisplayString(m_descriptionHandler.values().front()));
    if ((m_info & SNetDeviceInfo::INFO_SYS_NAME) && !m_sysNameHandler.values().empty())
        out.setSysName(SNMPSDK2::ValueToDisplayString(m_sysNameHandler.values().front()));
    // The location is converted with toString, not with the ValueToDisplayString used for the
    // other text fields.
    if ((m_info & SNetDeviceInfo::INFO_SYS_LOCATION) && !m_sysLocationHandler.values().empty())
        out.setSysLocation(m_sysLocationHandler.values().front().toString());
    // The interface count is read as an unsigned 32-bit value and stored as int32_t.
    if ((m_info & SNetDeviceInfo::INFO_IF_NUMBER) && !m_ifNumberHandler.values().empty())
        out.setIfNumber(static_cast<int32_t>(m_ifNumberHandler.values().front().toUInt32()));
    if ((m_info & SNetDeviceInfo::INFO_MAC_ADDRESS) && out.getMacAddress().empty())
        out.setMacAddress(m_macHandler.macAddress());
    return isConform(out);
}

bool SNetDeviceInfoFiller::isConform(const SNetDeviceInfo& info) const
{
    // A printer search that asks for the description rejects a host that gave none.
    if ((m_info & SNetDeviceInfo::INFO_DESCRIPTION) && (m_what & SWhatDiscover::PRINTER) &&
        info.getDescription().empty())
        return false;
    // When the device ID was asked for, a host without one is rejected, and a host with one must
    // fit the mask as a network device; otherwise the host is accepted.
    if (m_info & SNetDeviceInfo::INFO_DEVICE_ID)
        return !info.getDeviceId().empty() && IsDeviceIdConform(info.getDeviceId(), m_what, true);
    return true;
}

}  // namespace HalvernFramework::DiscoverySDK::Inner
