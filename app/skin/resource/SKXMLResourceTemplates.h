// Menu and dialog templates built in memory from the elements of an XML
// resource document (the "menu" and "dialog" sections that the XML resource
// manager finds by identifier), in the layouts LoadMenuIndirectW and the
// dialog manager read.
#pragma once

#include <vector>

#include "app/skin/settings/SKPropExchangeXMLNode.h"

// One menu item while a menu is built.
struct SKMenuItemTemplateInfo {
    WORD options = 0;  // 0x10 popup, 0x800 separator, 0x80 last of its level
    WORD id = 0;
    CString caption;
};

// One dialog control while a dialog is built.
struct SKDlgItemTemplateInfo {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0x50020000;  // child, visible, group
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0xFFFFFFFF;
    CString caption;
    CString className = L"STATIC";
    DWORD resource = 0;  // not 0: the title is this resource number
};

// The "menuitem" elements of the section, depth-first: a parent with
// children is a popup followed by them; identifier 0 without children is a
// separator; the last of each level is marked. Empty when there are none.
std::vector<SKMenuItemTemplateInfo> SKCollectMenuItems(CSKPropExchangeXMLNode* menu);
// The classic menu template of the records (a zero header, then options,
// the identifier unless a popup, and the caption); FALSE for no records.
BOOL SKBuildMenuTemplate(const std::vector<SKMenuItemTemplateInfo>& items, std::vector<BYTE>& bytes);

// The most controls a template can count.
constexpr size_t kSKMostDialogControls = 0xFFFF;

// The extended dialog template of the "dialog" section: its style (with
// DS_SETFONT), position, caption, font ("MS Sans Serif" 8 unless named) and
// the "control" children. FALSE when there are more controls than a template
// counts or its size leaves 32 bits.
BOOL SKBuildDialogTemplate(CSKPropExchangeXMLNode* dialog, DWORD helpId, std::vector<BYTE>& bytes);
