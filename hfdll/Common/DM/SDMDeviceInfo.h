#pragma once

#include "hfdll/Common/ISIdDeviceInfo.h"

namespace HalvernFramework::Common::DM {

// A printer reached through the maker's device-port library. Its device id is
// its model name.
class HFDLL_API SDMDeviceInfo : public ISIdDeviceInfo {
public:
    // The first argument of the library's open function.
    enum DeviceSelectFlag : int {
        SELECT_BY_OS = -1,  // the port chooses by operating system
        SELECT_DEFAULT = 0,
    };

    SDMDeviceInfo();
    SDMDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                  DeviceSelectFlag selectFlag, const Inner::THFString<wchar_t>& libraryPath, unsigned char portFlags);
    SDMDeviceInfo(const SDMDeviceInfo& other);
    SDMDeviceInfo& operator=(const SDMDeviceInfo& other);
    ~SDMDeviceInfo() override;

    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;

    const Inner::THFString<wchar_t>& getDeviceId() const;
    void setDeviceId(const wchar_t* id);
    void setDeviceId(const Inner::THFString<wchar_t>& id);

    DeviceSelectFlag getDeviceSelectFlag() const { return m_deviceSelectFlag; }
    void setDeviceSelectFlag(DeviceSelectFlag flag) { m_deviceSelectFlag = flag; }
    // Pauses in milliseconds.
    uint32_t getBeforeOpenPause() const { return m_beforeOpenPause; }
    void setBeforeOpenPause(uint32_t pause) { m_beforeOpenPause = pause; }
    uint32_t getAfterReadCmdPause() const { return m_afterReadCmdPause; }
    void setAfterReadCmdPause(uint32_t pause) { m_afterReadCmdPause = pause; }
    uint32_t getAfterWriteCmdPause() const { return m_afterWriteCmdPause; }
    void setAfterWriteCmdPause(uint32_t pause) { m_afterWriteCmdPause = pause; }
    // Empty: the default library file.
    const Inner::THFString<wchar_t>& getDMLibraryPath() const { return m_libraryPath; }
    void setDMLibraryPath(const wchar_t* path);
    void setDMLibraryPath(const Inner::THFString<wchar_t>& path);
    // Passed to the library's acquire and release functions.
    unsigned char getPortFlags() const { return m_portFlags; }
    void setPortFlags(unsigned char flags) { m_portFlags = flags; }

private:
    DeviceSelectFlag m_deviceSelectFlag;
    uint32_t m_beforeOpenPause;
    uint32_t m_afterReadCmdPause;
    uint32_t m_afterWriteCmdPause;
    Inner::THFString<wchar_t> m_libraryPath;
    unsigned char m_portFlags;
};

}  // namespace HalvernFramework::Common::DM
