/*
 * Describes a printer reached through the device-port library: the inherited ids and model name,
 * plus a select flag, three pauses, a library path and port flags. createPort builds a
 * packet-based port from a copy of this description, and deletePort destroys a port through the
 * shared DestroyPort. The device id is the model name under another name.
 */
#include "hfdll/Common/DM/SDMDeviceInfo.h"

#include <new>

#include "hfdll/Common/DM/SPacketBasedDMDevicePort.h"

namespace HalvernFramework::Common::DM {

// Defaults: select by operating system, no pauses, an empty library path (the default file), and
// port flags 0x20.
SDMDeviceInfo::SDMDeviceInfo()
    : m_deviceSelectFlag(SELECT_BY_OS), m_beforeOpenPause(0), m_afterReadCmdPause(0), m_afterWriteCmdPause(0),
      m_portFlags(0x20)
{
}

SDMDeviceInfo::SDMDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                             DeviceSelectFlag selectFlag, const Inner::THFString<wchar_t>& libraryPath,
                             unsigned char portFlags)
    : ISIdDeviceInfo(vendorId, productId, modelName), m_deviceSelectFlag(selectFlag), m_beforeOpenPause(0),
      m_afterReadCmdPause(0), m_afterWriteCmdPause(0), m_libraryPath(libraryPath), m_portFlags(portFlags)
{
}

SDMDeviceInfo::SDMDeviceInfo(const SDMDeviceInfo& other) = default;
SDMDeviceInfo& SDMDeviceInfo::operator=(const SDMDeviceInfo& other) = default;
SDMDeviceInfo::~SDMDeviceInfo()
{
}

ISDevicePort* SDMDeviceInfo::createPort() const
{
    // With nothrow new, running out of memory gives null instead of an exception.
    return new (std::nothrow) SPacketBasedDMDevicePort(*this);
}

void SDMDeviceInfo::deletePort(ISDevicePort* port) const
{
    DestroyPort(port);
}

const Inner::THFString<wchar_t>& SDMDeviceInfo::getDeviceId() const
{
    return getModelName();
}

void SDMDeviceInfo::setDeviceId(const wchar_t* id)
{
    setModelName(id);
}

void SDMDeviceInfo::setDeviceId(const Inner::THFString<wchar_t>& id)
{
    setModelName(id);
}

void SDMDeviceInfo::setDMLibraryPath(const wchar_t* path)
{
    m_libraryPath.assign(path);
}

void SDMDeviceInfo::setDMLibraryPath(const Inner::THFString<wchar_t>& path)
{
    m_libraryPath = path;
}

}  // namespace HalvernFramework::Common::DM
