// ui-gallery's xml-resources page: a dialog that the XML resource manager
// builds from a document of the folder's resources (xml_resources.xml, a
// German printer-update dialog). The manager is installed over the document;
// the dialog's template (caption, font, controls at their places), the
// texts of its labels, edits and check box (strings by control id) and its
// menu bar come from the document; two labels name the language that the
// document's "LANGID" selected. The layer's dialog manager shows it.
//   ui-gallery --page xml-resources [--test-font] [--snapshot file.png [--stay]]
// --test-font names the test font as the dialog's face (the frame and the
// menu bar keep the system's). With --snapshot the dialog is saved with its
// frame; with --stay, or without --snapshot, it stays until it is closed.
#include <cstdio>
#include <string>

#include "app/skin/resource/SKResourceManagerXML.h"
#include "gallery_page.h"
#include "tessel/ui.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/window.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr UINT kXmlResourcesDialog = 300;
constexpr UINT kXmlResourcesMenu = 300;
constexpr int kXmlLanguageLabel = 318;
constexpr int kXmlCodePageLabel = 319;

INT_PTR CALLBACK XmlResourcesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 101)) {
        DestroyWindow(dialog);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

// The document's text, with the test font named as the dialog's face when asked.
std::string XmlResourcesDocument(HINSTANCE resources, bool testFont)
{
    HRSRC found = resources ? FindResourceW(resources, L"XMLRESOURCES", L"XML") : nullptr;
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return std::string();
    std::string text(bytes, SizeofResource(resources, found));
    const std::string dialog = "<dialog id=\"300\"";
    const size_t at = text.find(dialog);
    if (testFont && at != std::string::npos)
        text.insert(at + dialog.size(), " fontface=\"Tessel Box\"");
    return text;
}

// Every control whose id names a string of the document shows it; the two
// language labels show what "LANGID" selected.
void FillXmlResourcesTexts(HWND dialog, CSKResourceManager* manager)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        CString text;
        if (manager->FetchString(text, static_cast<UINT>(GetDlgCtrlID(child))))
            SetWindowTextW(child, text);
    }
    const SK_RESOURCE_LANGUAGE* row = manager->GetLanguageRow();
    CString line;
    line.Format(L"LANGID %u: %s (%s)", manager->LanguageId(), row->lpszCaption, row->lpszLang);
    SetDlgItemTextW(dialog, kXmlLanguageLabel, line);
    line.Format(L"Code page %u (%s), character set %u", row->nCodePage, row->lpszEncoding, row->nFontCharSet);
    SetDlgItemTextW(dialog, kXmlCodePageLabel, line);
}

int RunXmlResourcesPage(const PageContext& context)
{
    bool testFont = false;
    for (const std::string& option : context.options) {
        if (option != "--test-font")
            return kPageUsage;
        testFont = true;
    }
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    const std::string document = XmlResourcesDocument(context.resources, testFont);
    if (document.empty() || FAILED(CoInitialize(nullptr))) {
        std::fprintf(stderr, "ui-gallery: the page's XML document is missing\n");
        return 1;
    }
    int result = 0;
    {
        auto* root = new CSKPropExchangeXMLNode(TRUE, nullptr, L"resource");
        if (!root->LoadFromText(document.c_str()) || !InstallResourceManager(new CSKResourceManagerXML(root))) {
            std::fprintf(stderr, "ui-gallery: the page's XML document does not load\n");
            CoUninitialize();
            return 1;
        }
        CSKResourceManager* manager = SKResourceManagerInstance();
        HWND dialog = CreateDialogIndirectParamW(context.resources, manager->FetchDialogTemplate(kXmlResourcesDialog),
                                                 nullptr, XmlResourcesDialogProc, 0);
        CMenu menu;
        if (!dialog || !manager->FetchMenu(menu, kXmlResourcesMenu)) {
            std::fprintf(stderr, "ui-gallery: the XML resource manager made no dialog or menu\n");
            if (dialog)
                DestroyWindow(dialog);
            result = 1;
        } else {
            // The menu bar is the dialog's from now on; it takes its height
            // from the window, not from the template's client area.
            RECT client{0, 0, 0, 0};
            GetClientRect(dialog, &client);
            SetMenu(dialog, menu.Detach());
            AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), TRUE,
                               static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
            SetWindowPos(dialog, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            FillXmlResourcesTexts(dialog, manager);
            CheckDlgButton(dialog, 316, BST_CHECKED);
            // The focus on the default button: no caret in the picture.
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            result =
                SaveOrRunWindow(dialog, context, [dialog](MSG& msg) { return IsDialogMessageW(dialog, &msg) != 0; });
            if (IsWindow(dialog))
                DestroyWindow(dialog);
        }
        // The plain manager again: the XML one lets go of its document
        // while COM is still up.
        InstallResourceManager(new CSKResourceManager);
    }
    CoUninitialize();
    return result;
}

const PageRegistrar kXmlResourcesPage({
    .name = "xml-resources",
    .about = "a dialog, its texts and its menu bar built by the XML resource manager from an XML document",
    .run = RunXmlResourcesPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--test-font]",
});

}  // namespace

}  // namespace gallery
