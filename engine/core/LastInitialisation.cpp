/*
 * One process-wide object, made on the first call of Instance, holds the values of the last
 * initialisation; every accessor takes the same mutex, and the allow-same-version byte is an
 * atomic outside it.
 */
#include "engine/core/LastInitialisation.h"

LastInitialisation& LastInitialisation::Instance()
{
    static LastInitialisation values;
    return values;
}

void LastInitialisation::SetNewFWVersion(const CString& version)
{
    std::lock_guard<std::mutex> held(m_lock);
    m_newFWVersion = version;
}

CString LastInitialisation::NewFWVersion() const
{
    std::lock_guard<std::mutex> held(m_lock);
    return m_newFWVersion;
}

void LastInitialisation::SetMessage(const CString& text)
{
    std::lock_guard<std::mutex> held(m_lock);
    m_message = text;
}

CString LastInitialisation::Message() const
{
    std::lock_guard<std::mutex> held(m_lock);
    return m_message;
}

void LastInitialisation::SetPowerSave(std::shared_ptr<PowerSaveLibrary> library)
{
    // The old library is held here until the function returns, so if this was its last user it is
    // freed after the lock is released, not under it.
    std::shared_ptr<PowerSaveLibrary> replaced;
    {
        std::lock_guard<std::mutex> held(m_lock);
        replaced = std::move(m_powerSave);
        m_powerSave = std::move(library);
    }
}

std::shared_ptr<PowerSaveLibrary> LastInitialisation::PowerSave() const
{
    std::lock_guard<std::mutex> held(m_lock);
    return m_powerSave;
}
