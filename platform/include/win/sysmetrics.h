// System colours, metrics and parameters (user, "USER32.DLL"), from one
// table of fixed values (below) that tests change with SetSysColors and
// tessel/screen.h.
#pragma once

#include "win/font.h"
#include "win/gdi.h"

// System colour indexes, with their values here.
#define COLOR_SCROLLBAR 0   // RGB(200, 200, 200)
#define COLOR_BACKGROUND 1  // RGB(0, 0, 0)
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2    // RGB(153, 180, 209)
#define COLOR_INACTIVECAPTION 3  // RGB(191, 205, 219)
#define COLOR_MENU 4             // RGB(240, 240, 240)
#define COLOR_WINDOW 5           // RGB(255, 255, 255)
#define COLOR_WINDOWFRAME 6      // RGB(100, 100, 100)
#define COLOR_MENUTEXT 7         // RGB(0, 0, 0)
#define COLOR_WINDOWTEXT 8       // RGB(0, 0, 0)
#define COLOR_CAPTIONTEXT 9      // RGB(0, 0, 0)
#define COLOR_ACTIVEBORDER 10    // RGB(180, 180, 180)
#define COLOR_INACTIVEBORDER 11  // RGB(244, 247, 252)
#define COLOR_APPWORKSPACE 12    // RGB(171, 171, 171)
#define COLOR_HIGHLIGHT 13       // RGB(51, 153, 255)
#define COLOR_HIGHLIGHTTEXT 14   // RGB(255, 255, 255)
#define COLOR_BTNFACE 15         // RGB(240, 240, 240)
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16  // RGB(160, 160, 160)
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17             // RGB(109, 109, 109)
#define COLOR_BTNTEXT 18              // RGB(0, 0, 0)
#define COLOR_INACTIVECAPTIONTEXT 19  // RGB(67, 78, 84)
#define COLOR_BTNHIGHLIGHT 20         // RGB(255, 255, 255)
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21               // RGB(105, 105, 105)
#define COLOR_3DLIGHT 22                  // RGB(227, 227, 227)
#define COLOR_INFOTEXT 23                 // RGB(0, 0, 0)
#define COLOR_INFOBK 24                   // RGB(255, 255, 225)
#define COLOR_HOTLIGHT 26                 // RGB(0, 102, 204)
#define COLOR_GRADIENTACTIVECAPTION 27    // RGB(185, 209, 234)
#define COLOR_GRADIENTINACTIVECAPTION 28  // RGB(215, 228, 242)
#define COLOR_MENUHILIGHT 29              // RGB(51, 153, 255)
#define COLOR_MENUBAR 30                  // RGB(240, 240, 240)

// System metrics, with their values here; indexes not listed are 0.
#define SM_CXSCREEN 0    // 1024 (the headless screen)
#define SM_CYSCREEN 1    // 768
#define SM_CXVSCROLL 2   // 17
#define SM_CYHSCROLL 3   // 17
#define SM_CYCAPTION 4   // 22
#define SM_CXBORDER 5    // 1
#define SM_CYBORDER 6    // 1
#define SM_CXDLGFRAME 7  // 3
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYDLGFRAME 8  // 3
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9       // 17
#define SM_CXHTHUMB 10      // 17
#define SM_CXICON 11        // 32
#define SM_CYICON 12        // 32
#define SM_CXCURSOR 13      // 32
#define SM_CYCURSOR 14      // 32
#define SM_CYMENU 15        // 20
#define SM_CXFULLSCREEN 16  // 1024
#define SM_CYFULLSCREEN 17  // 746 (the screen less a caption)
#define SM_MOUSEPRESENT 19  // 1
#define SM_CYVSCROLL 20     // 17
#define SM_CXHSCROLL 21     // 17
#define SM_CXMIN 28         // 112
#define SM_CYMIN 29         // 27
#define SM_CXSIZE 30        // 22 (caption buttons)
#define SM_CYSIZE 31        // 21
#define SM_CXFRAME 32       // 4 (sizing frame)
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYFRAME 33  // 4
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34      // 112
#define SM_CYMINTRACK 35      // 27
#define SM_CXDOUBLECLK 36     // 4
#define SM_CYDOUBLECLK 37     // 4
#define SM_CXEDGE 45          // 2
#define SM_CYEDGE 46          // 2
#define SM_CXSMICON 49        // 16
#define SM_CYSMICON 50        // 16
#define SM_CYSMCAPTION 51     // 18
#define SM_CXSMSIZE 52        // 18
#define SM_CYSMSIZE 53        // 17
#define SM_CXMENUSIZE 54      // 19
#define SM_CYMENUSIZE 55      // 19
#define SM_CXMENUCHECK 71     // 13
#define SM_CYMENUCHECK 72     // 13
#define SM_MIDEASTENABLED 74  // 0
#define SM_CMONITORS 80       // 1
#define SM_CXFOCUSBORDER 83   // 1
#define SM_CYFOCUSBORDER 84   // 1

// System parameters that the layer answers.
#define SPI_GETBORDER 0x0005            // int: 1
#define SPI_GETICONTITLELOGFONT 0x001F  // LOGFONTW: "Segoe UI", -12
#define SPI_GETNONCLIENTMETRICS 0x0029  // NONCLIENTMETRICSW
#define SPI_GETWORKAREA 0x0030          // RECT: the whole screen
#define SPI_GETMENUSHOWDELAY 0x006A     // DWORD: 400 ms
#define SPI_GETDROPSHADOW 0x1024        // BOOL: FALSE

// Fonts "Segoe UI" -12 (captions bold); borders 1, scroll bars 17, caption
// buttons 22 x 21, small ones 18 x 17, menu items 19 x 19.
typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;

extern "C" {

// 0 for an index outside the table.
IMPORTED_API(DWORD, GetSysColor, (int index));
// The system's brush of a colour: shared, never deleted by DeleteObject, and
// recoloured when SetSysColors changes its colour. Null outside the table.
IMPORTED_API(HBRUSH, GetSysColorBrush, (int index));
PLATFORM_API BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors);
IMPORTED_API(int, GetSystemMetrics, (int index));
// The structures' sizes (NONCLIENTMETRICSW in cbSize and parameter,
// LOGFONTW in parameter) must be the layer's sizeof; other sizes fail with
// ERROR_INVALID_PARAMETER, as do actions the layer does not answer.
IMPORTED_API(BOOL, SystemParametersInfoW, (UINT action, UINT parameter, PVOID buffer, UINT winIni));

}  // extern "C"
