#include "app/wizard/CZELPropertySheet.h"

#include "win/module.h"

CZELPropertySheet::~CZELPropertySheet()
{
    m_binding.reset();
    if (m_engine)
        FreeLibrary(m_engine);
}

HMODULE CZELPropertySheet::LoadEngineLibrary()
{
    m_engine = LoadLibraryW(L"TesselDLL.dll");
    return m_engine;
}

bool CZELPropertySheet::CreateEngineBinding()
{
    if (!m_engine)
        return false;
    if (!m_binding)
        m_binding = std::make_unique<CFwUpdateImpl>(m_engine);
    return true;
}
