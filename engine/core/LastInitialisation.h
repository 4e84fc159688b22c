// What the engine keeps process-wide beside its job table: values of the
// most recent INITFWUPGRADE and the power-save library. Safe to use from
// several threads.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/core/PowerSaveLibrary.h"
#include "win/cstring.h"
#include "win/types.h"

class LastInitialisation {
public:
    static LastInitialisation& Instance();

    // The new firmware version of the last engine input file.
    void SetNewFWVersion(const CString& version);
    CString NewFWVersion() const;
    // Written by INITFWUPGRADE and STARTFWUPGRADE; read by the version check after an update.
    void SetAllowSameVersion(BYTE allow) { m_allowSameVersion.store(allow); }
    BYTE AllowSameVersion() const { return m_allowSameVersion.load(); }
    // The text of the last status INITFWUPGRADE set; empty before the first.
    void SetMessage(const CString& text);
    CString Message() const;
    // The power-save library the last initialisation made; the one it
    // replaces goes once no one uses it.
    void SetPowerSave(std::shared_ptr<PowerSaveLibrary> library);
    std::shared_ptr<PowerSaveLibrary> PowerSave() const;

private:
    mutable std::mutex m_lock;
    CString m_newFWVersion;
    CString m_message;
    std::shared_ptr<PowerSaveLibrary> m_powerSave;
    std::atomic<BYTE> m_allowSameVersion{0};
};
