/*
 * Reads one skin in either form: OpenFile picks the folder form when the INI name leads to a plain
 * file inside the folder, and otherwise loads the path as a module and points a byte cursor at the
 * INI's TEXTFILE resource. ReadString then serves lines from whichever form OpenFile set up, until
 * CloseFile or the end of the text. LoadImage and HasImage look images up in the same form, and
 * LoadImage keeps a running pixel total that OpenFile resets. A process-wide source function, set
 * through SKSetDefaultSkinHost, supplies the host for readers built without one.
 */
#include "app/skin/schema/SKSkinResourceFile.h"

#include <atomic>

#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/image/SKSkinImage.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// Atomic so that one thread may install the source while another asks for the default host; null
// means there is no default.
std::atomic<ISKSkinHost* (*)()> g_skinHostSource{nullptr};

// The resource name of an INI or image name: "." and "\" become "_".
CString SkinResourceName(LPCWSTR name)
{
    // For example Blue\Button.png becomes Blue_Button_png; a null name gives an empty string.
    CString resource = name ? name : L"";
    resource.Replace(L'.', L'_');
    resource.Replace(L'\\', L'_');
    return resource;
}

wchar_t SkinTextUnit(const BYTE* p)
{
    // One UTF-16LE unit, low byte first: the bytes FF FE give 0xFEFF, the byte-order mark OpenFile
    // skips.
    return wchar_t(p[0] | (p[1] << 8));
}

bool SkinIsPlainFile(const CString& path)
{
    // Missing paths and directories both count as no file.
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The entry of the folder named by a relative path (elements separated by
// "\\" or "/"), each element matched without regard to case, as the INI
// text names it upper-cased whatever the file's own name; empty when an
// element is not there.
CString SkinFindInFolder(const CString& folder, const CString& relative)
{
    // Each element is replaced by the name the file system reports, so the result carries the real
    // case of every folder and file, e.g. Images\Button.png for IMAGES\BUTTON.PNG.
    CString found = folder;
    int start = 0;
    const int length = relative.GetLength();
    while (start < length) {
        int end = start;
        while (end < length && relative[end] != L'\\' && relative[end] != L'/')
            ++end;
        const CString element = relative.Mid(start, end - start);
        // Stepping past the separator here lets doubled or trailing separators produce empty
        // elements, which are skipped below.
        start = end + 1;
        if (element.IsEmpty() || element == L".")
            continue;
        // Nothing outside the skin's folder, and no patterns.
        if (element == L".." || element.FindOneOf(L"*?") >= 0)
            return CString();
        WIN32_FIND_DATAW data{};
        // FindFirstFileW matches without regard to case; with wildcards refused above, it finds at
        // most the one entry named.
        HANDLE find = FindFirstFileW(found + L"\\" + element, &data);
        if (find == INVALID_HANDLE_VALUE)
            return CString();
        // Only the found name is needed, so the search handle is closed at once.
        FindClose(find);
        found += L"\\";
        found += data.cFileName;
    }
    return found;
}

// The file's bytes as 8-bit text in the ANSI code page; false when it
// cannot be read or is longer than the bound.
bool SkinReadTextFile(const CString& path, DWORD bound, std::wstring* text)
{
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // A file of 4 GiB or more (nonzero high part) or above the bound fails before any buffer is
    // allocated.
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= bound;
    std::string bytes;
    if (ok) {
        bytes.resize(size);
        DWORD done = 0;
        // An empty file skips ReadFile; a short read counts as failure.
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &done, nullptr) && done == size);
    }
    CloseHandle(file);
    if (!ok)
        return false;
    text->clear();
    // An empty file opens as an empty text, which ReadString ends on its first call.
    if (bytes.empty())
        return true;
    // The first call only measures the wide length; the second fills a buffer of exactly that
    // length.
    const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (count <= 0)
        return false;
    text->resize(size_t(count));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text->data(), count);
    return true;
}

}  // namespace

ISKSkinHost* SKDefaultSkinHost()
{
    ISKSkinHost* (*source)() = g_skinHostSource.load();
    return source ? source() : nullptr;
}

void SKSetDefaultSkinHost(ISKSkinHost* (*source)())
{
    g_skinHostSource.store(source);
}

CSKSkinManagerResourceFile::CSKSkinManagerResourceFile(ISKSkinHost* manager)
    : m_manager(manager ? manager : SKDefaultSkinHost())
{
}

CSKSkinManagerResourceFile::~CSKSkinManagerResourceFile()
{
    CloseFile();
}

BOOL CSKSkinManagerResourceFile::OpenFile(LPCWSTR path, LPCWSTR iniName)
{
    // Reopening first releases the previous text or module; an empty path then fails with the
    // reader left closed.
    CloseFile();
    m_path = path ? path : L"";
    m_iniName = iniName ? iniName : L"";
    if (m_path.IsEmpty())
        return FALSE;
    m_pixelsLoaded = 0;
    // The folder form is only tried when an INI name is given; without one the path is taken as a
    // module.
    const CString iniFile = m_iniName.IsEmpty() ? CString() : SkinFindInFolder(m_path, m_iniName);
    if (!iniFile.IsEmpty() && SkinIsPlainFile(iniFile)) {
        auto text = std::make_unique<std::wstring>();
        // A folder INI file that exists but cannot be read, or is over the bound, fails the open;
        // the module form is not tried then.
        if (!SkinReadTextFile(iniFile, kMaxIniFileBytes, text.get()))
            return FALSE;
        m_textFile = std::move(text);
        m_textPosition = 0;
        return TRUE;
    }
    // Loading as an executable image is tried first; a file that cannot load that way, such as a
    // resource-only container, is mapped as data instead.
    m_module = LoadLibraryW(m_path);
    if (!m_module)
        m_module = LoadLibraryExW(m_path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m_module)
        return FALSE;
    if (m_iniName.IsEmpty())
        m_iniName = GetDefaultIniName();
    HRSRC resource = FindResourceW(m_module, SkinResourceName(m_iniName), L"TEXTFILE");
    if (!resource)
        return FALSE;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, resource)));
    if (!data)
        return FALSE;
    m_cursor = data;
    // The size is rounded down to an even count so the line loop never reads half a unit; a 7-byte
    // resource yields 3 units.
    m_end = data + (SizeofResource(m_module, resource) & ~DWORD(1));
    // A leading byte-order mark is skipped so it does not start the first line.
    if (m_end - m_cursor >= 2 && SkinTextUnit(m_cursor) == 0xFEFF)
        m_cursor += 2;
    return TRUE;
}

BOOL CSKSkinManagerResourceFile::ReadString(CString& line)
{
    if (m_textFile) {
        const std::wstring& text = *m_textFile;
        if (m_textPosition >= text.size()) {
            // Freeing the text at its end sends later calls to the module branch, which returns
            // FALSE without a module.
            m_textFile.reset();
            return FALSE;
        }
        size_t end = text.find(L'\n', m_textPosition);
        const size_t next = end == std::wstring::npos ? text.size() : end + 1;
        if (end == std::wstring::npos)
            end = text.size();
        size_t length = end - m_textPosition;
        // Lines ending in CR LF lose the CR too; a line ending in LF alone has nothing more
        // removed.
        if (length > 0 && text[m_textPosition + length - 1] == L'\r')
            --length;
        line = CString(text.c_str() + m_textPosition, int(length));
        m_textPosition = next;
        return TRUE;
    }
    if (!m_cursor || !m_module || m_cursor >= m_end)
        return FALSE;
    // A last line without CR is delivered too (the folder form keeps it).
    const BYTE* p = m_cursor;
    // The module form ends a line at CR only; a lone LF stays inside the line's text.
    while (p < m_end && SkinTextUnit(p) != L'\r')
        p += 2;
    CString text;
    for (const BYTE* q = m_cursor; q < p; q += 2)
        text.AppendChar(SkinTextUnit(q));
    line = text;
    m_cursor = p;
    if (m_cursor < m_end)
        m_cursor += 2;
    // One LF right after the CR belongs to the same terminator and is skipped.
    if (m_cursor < m_end && SkinTextUnit(m_cursor) == L'\n')
        m_cursor += 2;
    return TRUE;
}

void CSKSkinManagerResourceFile::CloseFile()
{
    m_textFile.reset();
    m_textPosition = 0;
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
    m_cursor = nullptr;
    m_end = nullptr;
}

CSKSkinImage* CSKSkinManagerResourceFile::LoadImage(LPCWSTR fileName, const CSKSkinManagerSchema* schema)
{
    if (!fileName || !*fileName)
        return nullptr;
    if (!schema && m_manager)
        schema = m_manager->GetCurrentSchema();
    // Without any schema the images are premultiplied.
    const BOOL premultiply = schema ? schema->GetPremultiply() : TRUE;
    auto* image = new CSKSkinImage(m_manager);
    BOOL loaded = FALSE;
    if (m_module) {
        loaded = image->LoadFromResource(m_module, SkinResourceName(fileName), premultiply);
    } else {
        const CString full = SkinFindInFolder(m_path, fileName);
        // Only a plain file found inside the skin's folder is loaded.
        loaded = !full.IsEmpty() && SkinIsPlainFile(full) && image->LoadFromFile(full, premultiply);
    }
    // Every image of the skin together stays within the skin's pixel bound;
    // one beyond it is not loaded.
    const int64_t pixels = int64_t(image->GetWidth()) * image->GetHeight();
    // The bound covers the images of this opening together: an image that would push the total
    // past it is discarded and not counted, while those loaded before stay.
    if (loaded && m_pixelsLoaded + pixels > skinbounds::kMaxSkinPixels)
        loaded = FALSE;
    if (!loaded) {
        delete image;
        return nullptr;
    }
    m_pixelsLoaded += pixels;
    return image;
}

BOOL CSKSkinManagerResourceFile::HasImage(LPCWSTR fileName) const
{
    if (!fileName || !*fileName)
        return FALSE;
    if (m_module) {
        const CString name = SkinResourceName(fileName);
        // Only PNG and bitmap resources of the mangled name count; nothing is loaded.
        return FindResourceW(m_module, name, L"PNG") || FindResourceW(m_module, name, RT_BITMAP);
    }
    if (m_path.IsEmpty())
        return FALSE;
    const CString full = SkinFindInFolder(m_path, fileName);
    return !full.IsEmpty() && SkinIsPlainFile(full);
}

CSKSkinManagerSchema* CSKSkinManagerResourceFile::CreateSchema()
{
    // The schema takes its own reference to this reader in its constructor.
    return new CSKSkinManagerSchema(this);
}

CString CSKSkinManagerResourceFile::GetDefaultIniName() const
{
    if (!m_module)
        return CString();
    // The index resource is UTF-16LE text like the INI resources.
    HRSRC resource = FindResourceW(m_module, L"THEMES_INI", L"TEXTFILE");
    if (!resource)
        return CString();
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(m_module, resource)));
    if (!data)
        return CString();
    // Whole units only; an odd last byte is ignored.
    const DWORD count = SizeofResource(m_module, resource) / 2;
    CString text;
    for (DWORD i = 0; i < count; ++i)
        text.AppendChar(SkinTextUnit(data + 2 * i));
    // The first section header of that form decides, matched with case: [File.Normal] yields
    // Normal_ini, the TEXTFILE resource name OpenFile then looks up.
    const int start = text.Find(L"[File.");
    if (start < 0)
        return CString();
    const int close = text.Find(L']', start + 6);
    if (close < 0)
        return CString();
    return text.Mid(start + 6, close - start - 6) + L"_ini";
}
