// The resource manager: the one place through which the toolkit fetches its
// localisable resources (strings, menus, toolbars, bitmaps, cursors, dialog
// templates, HTML texts and icons). Each comes from the process's resource
// module when one is attached and holds it, else from the application's
// resources (the class library's current resource handle). The manager
// knows the resource module's language from a table of 35 languages and
// derives from it the code page of text conversions, the character set of
// fonts and right-to-left reading for message boxes. One manager is current
// for the process.
#pragma once

#include <string>

#include "app/skin/draw/SKCodePage.h"
#include "win/classlib/classlib.h"
#include "win/dialog.h"

// A row of the language table.
struct SK_RESOURCE_LANGUAGE {
    WORD wLanguage;
    UINT nCodePage;  // 0: the system's ANSI code page
    LPCWSTR lpszEncoding;
    LPCWSTR lpszCaption;
    LPCWSTR lpszLang;
    LPCWSTR lpszSubLang;
    BYTE nFontCharSet;
};

// The 35 rows, in the table's order; count receives 35.
const SK_RESOURCE_LANGUAGE* SKResourceLanguages(int* count);
// The row of a language; null when the table lacks it.
const SK_RESOURCE_LANGUAGE* SKFindResourceLanguage(WORD language);

class CSKResourceManager : public CNoTrackObject {
public:
    CSKResourceManager();
    ~CSKResourceManager() override;

    // The string, empty on a miss; error, when given, receives TRUE then.
    virtual CString FetchString(UINT id, BOOL* error = nullptr);
    virtual BOOL FetchString(CString& text, UINT id);
    virtual BOOL FetchMenu(CMenu& menu, UINT id);
    virtual BOOL FetchToolBar(CToolBar* toolBar, UINT id);
    virtual BOOL FetchBitmap(CBitmap& bitmap, UINT id);
    virtual HCURSOR FetchCursor(UINT id);
    // The locked template of FindDialogResource; null when neither source has it.
    virtual LPCDLGTEMPLATEW FetchDialogTemplate(UINT id);
    virtual HGLOBAL FindDialogResource(LPCWSTR name);
    // An HTML resource (type 23), its bytes read in the system's ANSI code
    // page; TRUE when at least one character came out.
    virtual BOOL FetchHtml(CString& text, UINT id);
    virtual HICON FetchIconBySize(UINT id, int width, int height);
    virtual HICON FetchIcon(LPCWSTR name, int width, int height);
    // The group icon's best image for the size, made into an icon; null on
    // any failure (a directory longer than its resource included).
    virtual HICON MakeIconFromModule(HMODULE module, LPCWSTR name, int width, int height);
    // Frees the manager's own module (and lets go of the process's resource
    // module when it is that module).
    virtual void CloseResources();
    virtual WORD LanguageId() const;
    // The first language other than 1033 among the resource module's
    // resources (the application's module without one), else 1033, else 0;
    // selected and returned.
    virtual WORD DetectResourceLanguage();

    BOOL IsValid() const { return m_bValid; }
    // A language missing from the table selects English (United States).
    void SetLanguageById(WORD language);
    const SK_RESOURCE_LANGUAGE* GetLanguageRow() const { return m_pLanguage; }
    // The row's character set when preferred, else the system's (the
    // icon-title font's, read when the manager was made).
    BYTE FontCharset() const;
    void SetPreferRowCharset(BOOL prefer) { m_bPreferRowCharset = prefer; }
    // The code page of the conversion holders: the row's where the system
    // has it (the ANSI code page and 1252), the ANSI code page otherwise.
    UINT ConversionCodePage() const;

    // The class library's message box, read right to left for the code
    // pages 1256 and 1255.
    int MessageBoxLocalized(LPCWSTR text, UINT style);
    int MessageBoxForId(UINT id, UINT style);

    // Sets the process's resource module and detects its language.
    void AttachResourceModule(HMODULE module);
    // A path ending in "xml" (any case) makes the XML manager of the
    // document (CSKResourceManagerXML, or SKSetXmlResourceManagerMaker's);
    // any other makes a plain manager that
    // loads the path as a data module (nothing for an empty path), whose
    // module, or the application's without one, becomes the process's
    // resource module. The new manager is then installed, which deletes
    // this one when it succeeds: use nothing of it afterwards.
    BOOL OpenResourceFile(LPCWSTR path);

    // The process's resource module (null at start).
    static HMODULE GetResourceModule();
    // The text of string id of the module's string-table block (id / 16 + 1),
    // walked within the resource's bytes; its length, 0 for a missing,
    // empty or cut-short string.
    static int FetchStringFromModule(HMODULE module, UINT id, CString& text);

protected:
    BOOL m_bValid = TRUE;
    HMODULE m_hOwnModule = nullptr;
    const SK_RESOURCE_LANGUAGE* m_pLanguage = nullptr;
    BOOL m_bPreferRowCharset = FALSE;
    BYTE m_nSystemCharset = 0;
};

// The current manager; a plain one is made on the first request.
CSKResourceManager* SKResourceManagerInstance();
// A null manager fails; an invalid one is deleted and fails. Otherwise it
// detects its language, the previous manager is deleted and it becomes current.
BOOL InstallResourceManager(CSKResourceManager* manager);

// The maker of the XML resource manager for OpenResourceFile, in place of
// CSKResourceManagerXML's (null: that one again). A maker that makes nothing
// leaves the current manager, as a document that does not load does.
typedef CSKResourceManager* (*SKXmlResourceManagerMaker)(LPCWSTR path);
void SKSetXmlResourceManagerMaker(SKXmlResourceManagerMaker maker);
