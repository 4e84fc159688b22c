/*
 * Loads DIZ.dll from a folder, binds its three entry points by name and answers power-save queries
 * through them, passing texts in the ANSI code page. The constructor sets the availability flag
 * once; every query checks it first, and the module stays loaded until the object is destroyed.
 */
#include "engine/core/PowerSaveLibrary.h"

#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/module.h"

namespace {

// Returned for an empty model or port without calling the library.
constexpr int kEmptyText = 122;

std::string AnsiText(const CString& text)
{
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
}

template <class Entry> Entry FindEntry(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

PowerSaveLibrary::PowerSaveLibrary() : PowerSaveLibrary(tessel::platform::ProgramFolder())
{
}

PowerSaveLibrary::PowerSaveLibrary(const std::wstring& folder)
{
    // Available only when the library loads and all three entry points are found; otherwise
    // m_module may still be set and is freed by the destructor.
    m_available = Load(folder) && Bind();
}

PowerSaveLibrary::~PowerSaveLibrary()
{
    if (m_module)
        FreeLibrary(m_module);
}

PowerSaveLibrary* PowerSaveLibrary::GetInstance()
{
    static PowerSaveLibrary instance;
    return &instance;
}

bool PowerSaveLibrary::Load(const std::wstring& folder)
{
    // The folder is joined as it is, so it must end with a separator.
    m_module = LoadLibraryW((folder + L"DIZ.dll").c_str());
    return m_module != nullptr;
}

bool PowerSaveLibrary::Bind()
{
    if (!m_module)
        return false;
    m_isSleepingUSB = FindEntry<isMicroPowerSaveMode_USB_Func>(m_module, "isMicroPowerSaveMode_USB");
    m_wakeUpUSB = FindEntry<WakeUpAndWait_USB_Func>(m_module, "WakeUpAndWait_USB");
    m_isSleepingNetwork = FindEntry<isMicroPowerSaveMode_Network_Func>(m_module, "isMicroPowerSaveMode_Network");
    return m_isSleepingUSB && m_wakeUpUSB && m_isSleepingNetwork;
}

int PowerSaveLibrary::AskUSB(int (*entry)(const char*, const char*), const CString& model, const CString& port)
{
    if (!m_available)
        return 0;
    if (model.IsEmpty() || port.IsEmpty())
        return kEmptyText;
    CString upper = port;
    upper.MakeUpper();
    return entry(AnsiText(model).c_str(), AnsiText(upper).c_str());
}

int PowerSaveLibrary::IsSleepingUSB(const CString& model, const CString& port)
{
    return AskUSB(m_isSleepingUSB, model, port);
}

int PowerSaveLibrary::WakeUpUSB(const CString& model, const CString& port)
{
    return AskUSB(m_wakeUpUSB, model, port);
}

int PowerSaveLibrary::WakeIfSleepingUSB(const CString& model, const CString& port)
{
    if (!m_available)
        return 0;
    const int sleeping = IsSleepingUSB(model, port);
    // A sleep answer of 1 leads to the wake-up; 0, 122 or any other answer is returned unchanged
    // without waking.
    return sleeping == 1 ? WakeUpUSB(model, port) : sleeping;
}

bool PowerSaveLibrary::IsSleepingNetwork(const CString& address)
{
    if (!m_available)
        return false;
    return m_isSleepingNetwork(AnsiText(address).c_str()) == 1;
}
