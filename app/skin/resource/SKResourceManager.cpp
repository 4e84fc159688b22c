// The resource manager, its language table, the process's current manager
// and resource module, and the code-page conversion holders.
#include "app/skin/resource/SKResourceManager.h"

#include "app/skin/resource/SKResourceManagerXML.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "win/codepage.h"
#include "win/icon.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace {

// SKFindResourceLanguage returns the first row with a matching language id; the code-page column
// feeds ConversionCodePage and MessageBoxLocalized, the last column FontCharset.
const SK_RESOURCE_LANGUAGE kSKResourceLanguages[] = {
    {1049, 1251, L"windows-1251", L"Russian", L"LANG_RUSSIAN", L"SUBLANG_DEFAULT", 204},
    {1041, 932, L"shift-jis", L"Japanese", L"LANG_JAPANESE", L"SUBLANG_DEFAULT", 128},
    {1025, 1256, L"windows-1256", L"Arabic (Saudi Arabia)", L"LANG_ARABIC", L"SUBLANG_ARABIC_SAUDI_ARABIA", 178},
    {1029, 1250, L"windows-1250", L"Czech", L"LANG_CZECH", L"SUBLANG_DEFAULT", 238},
    {1030, 1252, L"windows-1252", L"Danish", L"LANG_DANISH", L"SUBLANG_DEFAULT", 0},
    {1031, 1252, L"windows-1252", L"German (Germany)", L"LANG_GERMAN", L"SUBLANG_GERMAN", 0},
    {1032, 1253, L"windows-1253", L"Greek", L"LANG_GREEK", L"SUBLANG_DEFAULT", 161},
    {1033, 0, L"windows-1252", L"English (United States)", L"LANG_ENGLISH", L"SUBLANG_ENGLISH_US", 0},
    {3082, 1252, L"windows-1252", L"Spanish (Spain - Modern Sort)", L"LANG_SPANISH", L"SUBLANG_SPANISH_MODERN", 0},
    {1061, 1257, L"windows-1257", L"Estonian", L"LANG_ESTONIAN", L"SUBLANG_DEFAULT", 186},
    {1035, 1252, L"windows-1252", L"Finnish", L"LANG_FINNISH", L"SUBLANG_DEFAULT", 0},
    {1036, 1252, L"windows-1252", L"French (France)", L"LANG_FRENCH", L"SUBLANG_FRENCH", 0},
    {1037, 1255, L"windows-1255", L"Hebrew", L"LANG_HEBREW", L"SUBLANG_DEFAULT", 177},
    {1050, 1250, L"windows-1250", L"Croatian", L"LANG_CROATIAN", L"SUBLANG_DEFAULT", 238},
    {1038, 1250, L"windows-1250", L"Hungarian", L"LANG_HUNGARIAN", L"SUBLANG_DEFAULT", 238},
    {1040, 1252, L"windows-1252", L"Italian (Italy)", L"LANG_ITALIAN", L"SUBLANG_ITALIAN", 0},
    {1042, 949, L"ks_c_5601", L"Korean", L"LANG_KOREAN", L"SUBLANG_DEFAULT", 129},
    {1063, 1257, L"windows-1257", L"Lithuanian", L"LANG_LITHUANIAN", L"SUBLANG_LITHUANIAN", 186},
    {1062, 1257, L"windows-1257", L"Latvian", L"LANG_LATVIAN", L"SUBLANG_DEFAULT", 186},
    {1043, 1252, L"windows-1252", L"Dutch", L"LANG_DUTCH", L"SUBLANG_DUTCH", 0},
    {1044, 1252, L"windows-1252", L"Norwegian (Bokmal)", L"LANG_NORWEGIAN", L"SUBLANG_NORWEGIAN_BOKMAL", 0},
    {1045, 1250, L"windows-1250", L"Polish", L"LANG_POLISH", L"SUBLANG_DEFAULT", 238},
    {2070, 1252, L"windows-1252", L"Portuguese (Portugal)", L"LANG_PORTUGUESE", L"SUBLANG_PORTUGUESE", 0},
    {1046, 1252, L"windows-1252", L"Portuguese (Brazil)", L"LANG_PORTUGUESE", L"SUBLANG_PORTUGUESE_BRAZILIAN", 0},
    {1048, 1250, L"windows-1250", L"Romanian", L"LANG_ROMANIAN", L"SUBLANG_DEFAULT", 238},
    {2074, 1250, L"windows-1250", L"Serbian", L"LANG_SERBIAN", L"SUBLANG_SERBIAN_LATIN", 238},
    {1051, 1250, L"windows-1250", L"Slovak", L"LANG_SLOVAK", L"SUBLANG_DEFAULT", 238},
    {1060, 1250, L"windows-1250", L"Slovenian", L"LANG_SLOVENIAN", L"SUBLANG_DEFAULT", 238},
    {1053, 1252, L"windows-1252", L"Swedish", L"LANG_SWEDISH", L"SUBLANG_DEFAULT", 0},
    {1054, 874, L"windows-874", L"Thai", L"LANG_THAI", L"SUBLANG_DEFAULT", 222},
    {1055, 1254, L"windows-1254", L"Turkish", L"LANG_TURKISH", L"SUBLANG_DEFAULT", 162},
    {1058, 1251, L"windows-1251", L"Ukrainian ", L"LANG_UKRAINIAN", L"SUBLANG_DEFAULT", 204},
    {1026, 1251, L"windows-1251", L"Bulgarian", L"LANG_BULGARIAN", L"SUBLANG_DEFAULT", 204},
    {2052, 936, L"gb2312", L"Chinese (PRC)", L"LANG_CHINESE", L"SUBLANG_CHINESE_SIMPLIFIED", 134},
    {1028, 950, L"big5", L"Chinese (Taiwan)", L"LANG_CHINESE", L"SUBLANG_CHINESE_TRADITIONAL", 136},
};

// Language used when detection finds nothing or finds a language missing from the table.
constexpr WORD kSKEnglishUS = 1033;

// The process's current manager, its resource module and the XML maker.
std::mutex& ResourceManagerLock()
{
    // A function-local static, so the mutex exists before static initialisers such as
    // g_textLocaleRegistered call SKResourceManagerInstance.
    static std::mutex lock;
    return lock;
}
// Guarded by ResourceManagerLock; InstallResourceManager swaps it and deletes the previous
// manager.
CSKResourceManager* g_pResourceManager = nullptr;
// Atomic rather than locked, since every fetch reads it; AttachResourceModule sets it, and
// CloseResources clears it only while it still names the closing manager's library.
std::atomic<HMODULE> g_hResourceModule{nullptr};
std::atomic<SKXmlResourceManagerMaker> g_pfnXmlMaker{nullptr};

// The application's own module.
HMODULE ApplicationModule()
{
    // Falls back to the executable's module handle when the class library has no instance handle.
    HINSTANCE instance = AfxGetInstanceHandle();
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

// While it lives, the class library's current resource handle is the
// process's resource module (when one is set).
class CSKResourceHandleSwitch {
public:
    // The module is captured once, so the destructor undoes exactly what the constructor did even
    // if the global changes meanwhile.
    CSKResourceHandleSwitch() : m_hModule(g_hResourceModule.load())
    {
        if (m_hModule) {
            m_hSaved = AfxGetResourceHandle();
            AfxSetResourceHandle(m_hModule);
        }
    }
    ~CSKResourceHandleSwitch()
    {
        // Restores only when the constructor switched, so a missing resource module leaves the
        // handle untouched.
        if (m_hModule)
            AfxSetResourceHandle(m_hSaved);
    }
    CSKResourceHandleSwitch(const CSKResourceHandleSwitch&) = delete;
    CSKResourceHandleSwitch& operator=(const CSKResourceHandleSwitch&) = delete;

private:
    HMODULE m_hModule;
    HINSTANCE m_hSaved = nullptr;
};

// The resource module holds the resource.
BOOL ResourceModuleHolds(LPCWSTR name, LPCWSTR type)
{
    // Lets the fetches try the resource module only when it lists the item, so a missing entry
    // goes straight to the application's resources.
    HMODULE module = g_hResourceModule.load();
    return module && ::FindResourceW(module, name, type) != nullptr;
}

WORD ReadResourceWord(const BYTE* bytes)
{
    // Little-endian 16-bit read from bytes, so no alignment is needed.
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

// What the language walk found so far: it goes on while that is nothing or 1033.
struct LanguageWalk {
    WORD found = 0;
    // 1033 keeps the walk going so another language wins: languages 1033 then 1049 end at 1049,
    // while a module with only 1033 ends at 1033.
    bool GoOn() const { return found == 0 || found == kSKEnglishUS; }
};

BOOL CALLBACK WalkResourceLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR parameter)
{
    auto* walk = reinterpret_cast<LanguageWalk*>(parameter);
    // Neutral language 0 does not overwrite a language already found.
    if (language != 0)
        walk->found = language;
    return walk->GoOn();
}

BOOL CALLBACK WalkResourceName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR parameter)
{
    ::EnumResourceLanguagesW(module, type, name, WalkResourceLanguage, parameter);
    // Every level checks the shared walk, so a stop in the innermost callback ends all three
    // enumerations.
    return reinterpret_cast<LanguageWalk*>(parameter)->GoOn();
}

BOOL CALLBACK WalkResourceType(HMODULE module, LPWSTR type, LONG_PTR parameter)
{
    ::EnumResourceNamesW(module, type, WalkResourceName, parameter);
    return reinterpret_cast<LanguageWalk*>(parameter)->GoOn();
}

}  // namespace

const SK_RESOURCE_LANGUAGE* SKResourceLanguages(int* count)
{
    // The count is optional; the table itself is returned regardless.
    if (count)
        *count = static_cast<int>(std::size(kSKResourceLanguages));
    return kSKResourceLanguages;
}

const SK_RESOURCE_LANGUAGE* SKFindResourceLanguage(WORD language)
{
    for (const SK_RESOURCE_LANGUAGE& row : kSKResourceLanguages) {
        if (row.wLanguage == language)
            return &row;
    }
    return nullptr;
}

// Starts on the English (United States) row with the system's icon-title font charset; if
// SystemParametersInfo fails, m_nSystemCharset keeps its previous value.
CSKResourceManager::CSKResourceManager() : m_pLanguage(SKFindResourceLanguage(kSKEnglishUS))
{
    LOGFONTW font{};
    if (::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0))
        m_nSystemCharset = font.lfCharSet;
}

CSKResourceManager::~CSKResourceManager()
{
    CloseResources();
}

CString CSKResourceManager::FetchString(UINT id, BOOL* error)
{
    CString text;
    BOOL found = FetchString(text, id);
    // error becomes TRUE when no string was found, and the returned text is then empty.
    if (error)
        *error = !found;
    return text;
}

BOOL CSKResourceManager::FetchString(CString& text, UINT id)
{
    HMODULE module = g_hResourceModule.load();
    // Strings live in blocks of 16 named id / 16 + 1: id 35 is entry 3 of block 3; an empty or
    // missing string there falls back to the class library's resource handle.
    if (module && ::FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING) &&
        FetchStringFromModule(module, id, text) > 0)
        return TRUE;
    const WCHAR* stored = nullptr;
    // With buffer size 0, LoadStringW stores a read-only pointer into the resource and returns its
    // length; that text is not null-terminated, hence the length-taking CString constructor.
    int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&stored), 0);
    if (length <= 0 || !stored) {
        text.Empty();
        return FALSE;
    }
    text = CString(stored, length);
    return TRUE;
}

BOOL CSKResourceManager::FetchMenu(CMenu& menu, UINT id)
{
    // The handle is switched only while loading from the resource module; its scope ends before
    // the second load, which then reads the application's resources if the first attempt failed or
    // was skipped.
    if (ResourceModuleHolds(MAKEINTRESOURCEW(id), RT_MENU)) {
        CSKResourceHandleSwitch handle;
        if (menu.LoadMenu(id))
            return TRUE;
    }
    return menu.LoadMenu(id);
}

BOOL CSKResourceManager::FetchToolBar(CToolBar* toolBar, UINT id)
{
    if (!toolBar)
        return FALSE;
    // Like every other fetch, a toolbar the resource module lacks comes
    // from the application's resources.
    if (ResourceModuleHolds(MAKEINTRESOURCEW(id), RT_TOOLBAR)) {
        CSKResourceHandleSwitch handle;
        if (toolBar->LoadToolBar(id))
            return TRUE;
    }
    return toolBar->LoadToolBar(id);
}

BOOL CSKResourceManager::FetchBitmap(CBitmap& bitmap, UINT id)
{
    if (ResourceModuleHolds(MAKEINTRESOURCEW(id), RT_BITMAP)) {
        CSKResourceHandleSwitch handle;
        if (bitmap.LoadBitmap(id))
            return TRUE;
    }
    return bitmap.LoadBitmap(id);
}

HCURSOR CSKResourceManager::FetchCursor(UINT id)
{
    if (ResourceModuleHolds(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR)) {
        CSKResourceHandleSwitch handle;
        // Inside the switch, AfxGetResourceHandle names the resource module, so the cursor comes
        // from there.
        if (HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)))
            return cursor;
    }
    return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

LPCDLGTEMPLATEW CSKResourceManager::FetchDialogTemplate(UINT id)
{
    HGLOBAL resource = FindDialogResource(MAKEINTRESOURCEW(id));
    // The template points into the module's resource data, so it stays valid only while that
    // module is loaded.
    return resource ? static_cast<LPCDLGTEMPLATEW>(::LockResource(resource)) : nullptr;
}

HGLOBAL CSKResourceManager::FindDialogResource(LPCWSTR name)
{
    // Tries the resource module, then the class library's current resource handle; the first
    // module holding the dialog wins.
    for (HMODULE module : {g_hResourceModule.load(), static_cast<HMODULE>(AfxGetResourceHandle())}) {
        if (!module)
            continue;
        if (HRSRC found = ::FindResourceW(module, name, RT_DIALOG))
            return ::LoadResource(module, found);
    }
    return nullptr;
}

BOOL CSKResourceManager::FetchHtml(CString& text, UINT id)
{
    text.Empty();
    for (HMODULE module : {g_hResourceModule.load(), static_cast<HMODULE>(AfxGetResourceHandle())}) {
        if (!module)
            continue;
        HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_HTML);
        if (!found)
            continue;
        const DWORD size = ::SizeofResource(module, found);
        const auto* bytes = static_cast<LPCSTR>(::LockResource(::LoadResource(module, found)));
        // A resource found but unreadable, empty or over the cap ends the search with FALSE
        // instead of trying the next module; the cap keeps the cast of size to int in range.
        if (!bytes || size == 0 || size > 0x3FFFFFFF)
            return FALSE;
        // The system's ANSI code page stands for every code page of the
        // table: the layer converts no other, and none loses a character.
        std::vector<WCHAR> buffer(2 * static_cast<size_t>(size) + 2, 0);
        // The explicit byte length means no terminator is needed, and made counts the characters
        // written.
        int made = ::MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(size), buffer.data(),
                                         static_cast<int>(buffer.size()));
        if (made <= 0)
            return FALSE;
        text = CString(buffer.data(), made);
        return TRUE;
    }
    return FALSE;
}

HICON CSKResourceManager::FetchIconBySize(UINT id, int width, int height)
{
    return FetchIcon(MAKEINTRESOURCEW(id), width, height);
}

HICON CSKResourceManager::FetchIcon(LPCWSTR name, int width, int height)
{
    // When the resource module lists the icon group, its LoadImageW result is returned as is, null
    // included.
    if (ResourceModuleHolds(name, RT_GROUP_ICON)) {
        CSKResourceHandleSwitch handle;
        return static_cast<HICON>(
            ::LoadImageW(AfxGetResourceHandle(), name, IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    }
    if (HINSTANCE module = AfxGetResourceHandle())
        return static_cast<HICON>(::LoadImageW(module, name, IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    return nullptr;
}

// Picks the directory entry best matching width and height, then builds the icon from that image's
// bits; each step returns null when its resource is missing.
HICON CSKResourceManager::MakeIconFromModule(HMODULE module, LPCWSTR name, int width, int height)
{
    if (!module)
        return nullptr;
    HRSRC group = ::FindResourceW(module, name, RT_GROUP_ICON);
    if (!group)
        return nullptr;
    // The entry count is the word at offset 4: a count of 3 needs at least 6 + 42 = 48 bytes.
    const DWORD groupSize = ::SizeofResource(module, group);
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(module, group)));
    // The directory's entries (14 bytes each after a 6-byte header) must lie
    // within the resource before the system's lookup reads them.
    if (!directory || groupSize < 6 || groupSize < 6 + 14 * static_cast<DWORD>(ReadResourceWord(directory + 4)))
        return nullptr;
    int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, width, height, LR_DEFAULTCOLOR);
    if (id <= 0)
        return nullptr;
    HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
    if (!image)
        return nullptr;
    auto* bits = static_cast<BYTE*>(::LockResource(::LoadResource(module, image)));
    if (!bits)
        return nullptr;
    return ::CreateIconFromResourceEx(bits, ::SizeofResource(module, image), TRUE, 0x30000, width, height,
                                      LR_DEFAULTCOLOR);
}

void CSKResourceManager::CloseResources()
{
    if (!m_hOwnModule)
        return;
    // The process's resource module must not outlive the library it names.
    HMODULE own = m_hOwnModule;
    // Clears the global only if it still names this manager's library, so a module another manager
    // attached later stays in place.
    g_hResourceModule.compare_exchange_strong(own, nullptr);
    ::FreeLibrary(m_hOwnModule);
    m_hOwnModule = nullptr;
}

WORD CSKResourceManager::LanguageId() const
{
    // Without a language row the id reads as English (United States).
    return m_pLanguage ? m_pLanguage->wLanguage : kSKEnglishUS;
}

WORD CSKResourceManager::DetectResourceLanguage()
{
    HMODULE module = g_hResourceModule.load();
    LanguageWalk walk;
    ::EnumResourceTypesW(module ? module : ApplicationModule(), WalkResourceType, reinterpret_cast<LONG_PTR>(&walk));
    SetLanguageById(walk.found);
    return walk.found;
}

void CSKResourceManager::SetLanguageById(WORD language)
{
    const SK_RESOURCE_LANGUAGE* row = SKFindResourceLanguage(language);
    m_pLanguage = row ? row : SKFindResourceLanguage(kSKEnglishUS);
}

BYTE CSKResourceManager::FontCharset() const
{
    // The row's charset is used only when m_bPreferRowCharset is set; otherwise the system's
    // icon-title charset.
    return m_pLanguage && m_bPreferRowCharset ? m_pLanguage->nFontCharSet : m_nSystemCharset;
}

UINT CSKResourceManager::ConversionCodePage() const
{
    const UINT codePage = m_pLanguage ? m_pLanguage->nCodePage : 0;
    // Only a 1252 row converts with 1252 itself; other rows, including the English row with 0, use
    // the system ANSI code page.
    return codePage == 1252 ? 1252u : static_cast<UINT>(CP_ACP);
}

int CSKResourceManager::MessageBoxLocalized(LPCWSTR text, UINT style)
{
    const UINT codePage = m_pLanguage ? m_pLanguage->nCodePage : 0;
    // The Arabic and Hebrew rows' code pages add right-to-left reading to the message box.
    if (codePage == 1256 || codePage == 1255)
        style |= MB_RTLREADING;
    return AfxMessageBox(text, style);
}

int CSKResourceManager::MessageBoxForId(UINT id, UINT style)
{
    CString text;
    // A missing string leaves text empty, so an empty message box is shown.
    FetchString(text, id);
    return MessageBoxLocalized(text, style);
}

void CSKResourceManager::AttachResourceModule(HMODULE module)
{
    // Stores the module before detecting, since DetectResourceLanguage walks whatever module is
    // current.
    g_hResourceModule.store(module);
    DetectResourceLanguage();
}

BOOL CSKResourceManager::OpenResourceFile(LPCWSTR path)
{
    const size_t length = path ? std::wcslen(path) : 0;
    bool xml = false;
    // Only the last three characters are compared, lowercased, and only for paths of at least four
    // characters.
    if (length >= 4) {
        CString extension = CString(path + length - 3);
        xml = extension.MakeLower() == CString(L"xml");
    }
    CSKResourceManager* made = nullptr;
    if (xml) {
        SKXmlResourceManagerMaker maker = g_pfnXmlMaker.load();
        // A registered maker takes precedence over building CSKResourceManagerXML directly.
        made = maker ? maker(path) : new CSKResourceManagerXML(path);
        if (!made) {
            made = new CSKResourceManager;
            // A maker returning null still yields a manager, marked invalid, which
            // InstallResourceManager receives.
            made->m_bValid = FALSE;
        }
    } else {
        made = new CSKResourceManager;
        if (length)
            made->m_hOwnModule = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Switches the process's resource module here, before installation; a library that fails
        // to load, or an empty path, falls back to the application's module, and the XML branch
        // leaves the module as it was.
        AttachResourceModule(made->m_hOwnModule ? made->m_hOwnModule : ApplicationModule());
    }
    return InstallResourceManager(made);
}

HMODULE CSKResourceManager::GetResourceModule()
{
    return g_hResourceModule.load();
}

// A string-table block holds 16 length-prefixed UTF-16 strings; a missing block, an empty target
// string or a length running past the resource returns 0 with text empty.
int CSKResourceManager::FetchStringFromModule(HMODULE module, UINT id, CString& text)
{
    text.Empty();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!found)
        return 0;
    const DWORD size = ::SizeofResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    if (!bytes)
        return 0;
    DWORD at = 0;
    // skip counts the entries to pass, e.g. id 35 passes three; each length is checked against the
    // resource size before its text is read.
    for (UINT skip = id % 16;; --skip) {
        if (at + 2 > size)
            return 0;
        const DWORD count = ReadResourceWord(bytes + at);
        at += 2;
        if (at + 2 * count > size)
            return 0;
        if (skip == 0) {
            if (count == 0)
                return 0;
            std::wstring result;
            for (DWORD i = 0; i < count; ++i) {
                WCHAR unit = ReadResourceWord(bytes + at + 2 * i);
                if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                    WCHAR low = ReadResourceWord(bytes + at + 2 * (i + 1));
                    if (low >= 0xDC00 && low < 0xE000) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        ++i;
                    }
                }
                result += unit;
            }
            text = CString(result.c_str(), static_cast<int>(result.size()));
            return text.GetLength();
        }
        at += 2 * count;
    }
}

CSKResourceManager* SKResourceManagerInstance()
{
    // Makes a default English manager under the lock on first use, so concurrent first calls
    // create only one.
    std::lock_guard<std::mutex> hold(ResourceManagerLock());
    if (!g_pResourceManager)
        g_pResourceManager = new CSKResourceManager;
    return g_pResourceManager;
}

// Null returns FALSE and an invalid manager is deleted; the language is detected before
// publishing, the old manager is deleted outside the lock, and installing the current manager
// again deletes nothing.
BOOL InstallResourceManager(CSKResourceManager* manager)
{
    if (!manager)
        return FALSE;
    if (!manager->IsValid()) {
        delete manager;
        return FALSE;
    }
    manager->DetectResourceLanguage();
    CSKResourceManager* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(ResourceManagerLock());
        previous = g_pResourceManager;
        g_pResourceManager = manager;
    }
    if (previous != manager)
        delete previous;
    return TRUE;
}

void SKSetXmlResourceManagerMaker(SKXmlResourceManagerMaker maker)
{
    // Read by later OpenResourceFile calls for XML paths.
    g_pfnXmlMaker.store(maker);
}

namespace {

// The toolkit's conversions and fonts follow the current manager's language.
const bool g_textLocaleRegistered = [] {
    // Runs during static initialisation; both callbacks ask SKResourceManagerInstance on every
    // call, so they follow whichever manager is installed later and create the default one on
    // first use.
    SKTextLocaleSource source;
    source.conversionCodePage = [] { return SKResourceManagerInstance()->ConversionCodePage(); };
    source.fontCharset = [] { return SKResourceManagerInstance()->FontCharset(); };
    SKSetTextLocaleSource(source);
    return true;
}();

}  // namespace
