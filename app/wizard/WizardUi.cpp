/*
 * Provides the drawing helpers the wizard's sheet and pages share: fonts in the chosen language's
 * charset, PNG resources drawn through GDI+, mirroring, marker positions, line heights for markup
 * statics, and the window skin. CreateWizardFont reads gAppSettings.fontCharset, so the language
 * must be chosen before pages make their fonts.
 */
#include "app/wizard/WizardUi.h"

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/font.h"
#include "win/muldiv.h"

// Both flags start at 0 until a page sets them.
BYTE gWelcomePageSeen = 0;
BYTE gLicensePageSeen = 0;

void CreateWizardFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, static_cast<BYTE>(gAppSettings.fontCharset),
                    OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

SIZE DrawWizardPng(HDC dc, LPCWSTR name, int x, int y, int extraWidth, int extraHeight)
{
    CBrisk2_Image image(L"PNG", name);
    if (image.GetLastStatus() != Gdiplus::Ok)
        return SIZE{0, 0};
    const SIZE own{static_cast<LONG>(image.GetWidth()), static_cast<LONG>(image.GetHeight())};
    Gdiplus::Graphics graphics(dc);
    // The picture is stretched by the extras, but its own size is returned. Example: a 40x20
    // picture with extraWidth 10 is drawn 50 wide, and 40x20 is returned.
    graphics.DrawImage(&image, x, y, own.cx + extraWidth, own.cy + extraHeight);
    return own;
}

void MirrorWizardWindow(CWnd* window)
{
    // A null window, or one without a handle, is left alone.
    if (window && window->m_hWnd)
        window->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
}

POINT WizardMarker(CWnd* page, int id)
{
    RECT pageRect{}, marker{};
    page->GetWindowRect(&pageRect);
    if (CWnd* item = page->GetDlgItem(id))
        item->GetWindowRect(&marker);
    // A mirrored page draws from its right edge: the marker's leading corner
    // is its right one.
    if (page->GetExStyle() & WS_EX_LAYOUTRTL)
        return POINT{pageRect.right - marker.right, marker.top - pageRect.top};
    return POINT{marker.left - pageRect.left, marker.top - pageRect.top};
}

void FitMarkupLines(CWnd* page, std::initializer_list<int> ids, int points)
{
    HDC dc = ::GetDC(page->m_hWnd);
    CFont font;
    // Points become pixels here: 12 points at 96 dpi is MulDiv(12, 96, 72) = 16.
    CreateWizardFont(font, MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), FW_NORMAL);
    HGDIOBJ previous = SelectObject(dc, font.GetSafeHandle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The old font is put back before the DC is released; the CFont is freed when it goes out of
    // scope.
    SelectObject(dc, previous);
    ::ReleaseDC(page->m_hWnd, dc);
    for (int id : ids) {
        CWnd* item = page->GetDlgItem(id);
        if (!item)
            continue;
        RECT rect{};
        item->GetWindowRect(&rect);
        // Statics only grow, and their width and position are kept.
        if (rect.bottom - rect.top < metrics.tmHeight)
            item->SetWindowPos(nullptr, 0, 0, rect.right - rect.left, metrics.tmHeight,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool StartWizardSkin(HWND window, const CString& folder)
{
    const CString path = folder + L"Application.hskin";
    CSKSkinManager* manager = SKGetSkinManager();
    if (!manager)
        return false;
    manager->SetApplyFlags(7);
    manager->LoadSkinFile(path, L"ZIZ_popupwindow.ini");
    CSKSkinManagerSchema* schema = manager->OpenSchema(path, L"ZIZ_popupwindow.ini");
    if (!schema)
        return false;
    manager->SkinWindowTree(window);
    manager->SetWindowSchema(window, schema);
    // Drops the reference that OpenSchema returned, once the schema has been set on the window.
    schema->InternalRelease();
    return true;
}
