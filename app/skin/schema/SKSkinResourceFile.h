// The reader of a skin file in either of its forms: a module (a
// resource-only container is enough) whose "TEXTFILE" resources hold the
// INI texts in UTF-16LE and whose "PNG" or bitmap resources hold the
// images, or a folder holding the INI file (8-bit text) and the image files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/skin/schema/SKSkinHost.h"
#include "win/classlib/classlib.h"

class CSKSkinManagerSchema;
class CSKSkinImage;

class CSKSkinManagerResourceFile : public CCmdTarget {
public:
    // Bound to the manager given, else to the process's one.
    explicit CSKSkinManagerResourceFile(ISKSkinHost* manager = nullptr);
    ~CSKSkinManagerResourceFile() override;

    // TRUE when an INI text is ready to be read. A folder holding the INI
    // file wins over a module of that name; a module without the INI name
    // given takes the first "[File.NAME]" of its "THEMES_INI" index.
    virtual BOOL OpenFile(LPCWSTR path, LPCWSTR iniName);
    // The next line without its terminator; FALSE at the end of the text.
    virtual BOOL ReadString(CString& line);
    virtual void CloseFile();
    // A new image owned by the caller, or null. Its alpha is premultiplied
    // unless the schema given (or, without one, the manager's current
    // schema) says the skin's images already are.
    virtual CSKSkinImage* LoadImage(LPCWSTR fileName, const CSKSkinManagerSchema* schema = nullptr);
    // TRUE when the skin holds an image of that name, whether or not it can
    // be loaded.
    BOOL HasImage(LPCWSTR fileName) const;
    // A new schema bound to this reader, its first reference the caller's.
    virtual CSKSkinManagerSchema* CreateSchema();

    CString GetDefaultIniName() const;
    HMODULE GetModuleHandle() const { return m_module; }
    ISKSkinHost* GetManager() const { return m_manager; }
    void SetManager(ISKSkinHost* manager) { m_manager = manager; }
    const CString& GetSkinPath() const { return m_path; }
    const CString& GetIniName() const { return m_iniName; }

    // The longest INI file the folder form reads (a longer one fails to open).
    static constexpr DWORD kMaxIniFileBytes = 4u << 20;

private:
    CString m_path;
    CString m_iniName;
    const BYTE* m_cursor = nullptr;  // UTF-16LE units, read bytewise
    const BYTE* m_end = nullptr;
    HMODULE m_module = nullptr;
    // The folder form's INI text and where the next line starts.
    std::unique_ptr<std::wstring> m_textFile;
    size_t m_textPosition = 0;
    ISKSkinHost* m_manager = nullptr;
    // Pixels of the images loaded since the skin was opened.
    int64_t m_pixelsLoaded = 0;
};
