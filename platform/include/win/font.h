// Fonts and text (gdi). Faces resolve without case through one alias table
// to the installed families of nearest widths (fontconfig): "Segoe UI", "MS
// Shell Dlg", "MS Sans Serif", "Tahoma", "Arial" Liberation Sans (else DejaVu
// Sans Condensed), other names or missing families DejaVu Sans; "Marlett" the
// layer's symbols; "Tessel Box" the test font. Glyphs are grey anti-aliased, with no sub-pixel
// rendering, kerning or shaping; text writes alpha 0.
//
// The test font has integer metrics from the height: for a character height
// e (lfHeight -e, or a cell height h > 0 with e = h × 4 / 5) the cell is
// h = e + e / 4 pixels, ascent h - h / 5, descent h / 5; a blank advances
// max(1, e / 4), every other character max(1, e / 2) and draws a solid box
// from its left edge to one pixel before its advance, from 3 × e / 4 above
// the baseline down to it.
#pragma once

#include "win/gdi.h"

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2

#define OUT_DEFAULT_PRECIS 0
#define OUT_CHARACTER_PRECIS 2
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define DEFAULT_QUALITY 0
#define PROOF_QUALITY 2
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20

typedef struct tagLOGFONTW {
    LONG lfHeight;  // > 0: cell height; < 0: character height; 0: a 16-pixel cell
    LONG lfWidth;   // accepted; glyphs keep their own width
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

// tmPitchAndFamily: TMPF_FIXED_PITCH set means a variable pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

// TEXTMETRICW and the outline font's sizes.
typedef struct tagNEWTEXTMETRICW : TEXTMETRICW {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE, *LPFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

typedef struct tagENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

#define TRUETYPE_FONTTYPE 0x0004
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);

// Text alignment: the reference point of TextOutW and ExtTextOutW.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

extern "C" {

PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);
PLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                               DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                               DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
PLATFORM_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
// The text's width, with the extra of a pending SetTextJustification, and
// the font's height.
PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// The next texts spread extra pixels over count blanks: each blank gets
// extra / count, and the first extra % count blanks one more. Drawing uses up
// the blanks it spreads over; (0, 0) ends justification.
PLATFORM_API BOOL SetTextJustification(HDC dc, int extra, int count);
PLATFORM_API UINT SetTextAlign(HDC dc, UINT align);
PLATFORM_API UINT GetTextAlign(HDC dc);
PLATFORM_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// ETO_OPAQUE fills rect with the background colour first, ETO_CLIPPED keeps
// the text inside it; advances, when given, place each character.
PLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                              const INT* advances);
// The character set of the selected font (ANSI_CHARSET for DEFAULT_CHARSET).
PLATFORM_API int GetTextCharsetInfo(HDC dc, LPFONTSIGNATURE signature, DWORD flags);
// The alias faces matching font->lfFaceName (all of them for an empty
// name), once each; stops when the procedure answers 0 and gives its last
// answer (1 when nothing matched).
PLATFORM_API int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW procedure, LPARAM lParam, DWORD flags);

}  // extern "C"
