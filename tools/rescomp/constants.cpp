// The constant names a manifest may use, with their values from the layer's
// own headers, so a style written by name means what the layer means by it.
#include <cstring>
#include <iterator>

#include "rescomp.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/window.h"

namespace rescomp {

namespace {

// One lookup entry. It pairs the spelling a manifest may use with the header's value, narrowed to
// 32 bits.
struct Constant {
    const char* name;
    uint32_t value;
};

// The macro stringizes its argument and casts the same token. Each entry's name is therefore
// exactly the macro name, and its value is what that macro means in the included headers, so the
// two cannot drift apart. The #undef below keeps C local to this table.
#define C(name)                                                                                                        \
    {                                                                                                                  \
#name, static_cast < uint32_t>(name)                                                                           \
    }

// LookupConstant scans this table from the top. Order only matters if two entries share a name,
// and then the first wins. Adding a name takes one C(...) line, and the header defining it must be
// included above.
const Constant kConstants[] = {
    // Window styles.
    C(WS_OVERLAPPED),
    C(WS_POPUP),
    C(WS_CHILD),
    C(WS_MINIMIZE),
    C(WS_VISIBLE),
    C(WS_DISABLED),
    C(WS_CLIPSIBLINGS),
    C(WS_CLIPCHILDREN),
    C(WS_MAXIMIZE),
    C(WS_CAPTION),
    C(WS_BORDER),
    C(WS_DLGFRAME),
    C(WS_VSCROLL),
    C(WS_HSCROLL),
    C(WS_SYSMENU),
    C(WS_THICKFRAME),
    C(WS_GROUP),
    C(WS_TABSTOP),
    C(WS_MINIMIZEBOX),
    C(WS_MAXIMIZEBOX),
    C(WS_OVERLAPPEDWINDOW),
    C(WS_POPUPWINDOW),
    // Extended window styles.
    C(WS_EX_DLGMODALFRAME),
    C(WS_EX_NOPARENTNOTIFY),
    C(WS_EX_TOPMOST),
    C(WS_EX_TRANSPARENT),
    C(WS_EX_TOOLWINDOW),
    C(WS_EX_WINDOWEDGE),
    C(WS_EX_CLIENTEDGE),
    C(WS_EX_CONTEXTHELP),
    C(WS_EX_RIGHT),
    C(WS_EX_RTLREADING),
    C(WS_EX_LEFTSCROLLBAR),
    C(WS_EX_CONTROLPARENT),
    C(WS_EX_STATICEDGE),
    C(WS_EX_APPWINDOW),
    C(WS_EX_LAYOUTRTL),
    // Dialog styles.
    C(DS_ABSALIGN),
    C(DS_SYSMODAL),
    C(DS_LOCALEDIT),
    C(DS_SETFONT),
    C(DS_MODALFRAME),
    C(DS_NOIDLEMSG),
    C(DS_SETFOREGROUND),
    C(DS_3DLOOK),
    C(DS_FIXEDSYS),
    C(DS_NOFAILCREATE),
    C(DS_CONTROL),
    C(DS_CENTER),
    C(DS_CENTERMOUSE),
    C(DS_CONTEXTHELP),
    C(DS_SHELLFONT),
    // The standard controls' styles.
    C(BS_PUSHBUTTON),
    C(BS_DEFPUSHBUTTON),
    C(BS_CHECKBOX),
    C(BS_AUTOCHECKBOX),
    C(BS_RADIOBUTTON),
    C(BS_3STATE),
    C(BS_AUTO3STATE),
    C(BS_GROUPBOX),
    C(BS_USERBUTTON),
    C(BS_AUTORADIOBUTTON),
    C(BS_PUSHBOX),
    C(BS_OWNERDRAW),
    C(BS_LEFTTEXT),
    C(BS_RIGHTBUTTON),
    C(BS_TEXT),
    C(BS_ICON),
    C(BS_BITMAP),
    C(BS_LEFT),
    C(BS_RIGHT),
    C(BS_CENTER),
    C(BS_TOP),
    C(BS_BOTTOM),
    C(BS_VCENTER),
    C(BS_PUSHLIKE),
    C(BS_MULTILINE),
    C(BS_NOTIFY),
    C(BS_FLAT),
    C(SS_LEFT),
    C(SS_CENTER),
    C(SS_RIGHT),
    C(SS_ICON),
    C(SS_BITMAP),
    C(SS_LEFTNOWORDWRAP),
    C(SS_NOPREFIX),
    C(SS_NOTIFY),
    C(SS_CENTERIMAGE),
    C(SS_ENDELLIPSIS),
    C(ES_LEFT),
    C(ES_CENTER),
    C(ES_RIGHT),
    C(ES_MULTILINE),
    C(ES_UPPERCASE),
    C(ES_LOWERCASE),
    C(ES_PASSWORD),
    C(ES_AUTOVSCROLL),
    C(ES_AUTOHSCROLL),
    C(ES_NOHIDESEL),
    C(ES_READONLY),
    C(ES_WANTRETURN),
    C(ES_NUMBER),
    C(SBS_HORZ),
    C(SBS_VERT),
    C(SBS_SIZEBOX),
    C(SBS_SIZEGRIP),
    C(PBS_SMOOTH),
    C(PBS_VERTICAL),
    C(PBS_MARQUEE),
    // List box, combo box and tab control styles.
    C(LBS_NOTIFY),
    C(LBS_SORT),
    C(LBS_HASSTRINGS),
    C(CBS_SIMPLE),
    C(CBS_DROPDOWN),
    C(CBS_DROPDOWNLIST),
    C(CBS_SORT),
    C(CBS_HASSTRINGS),
    C(TCS_BOTTOM),
    C(TCS_RIGHT),
    C(TCS_VERTICAL),
    C(TCS_BUTTONS),
    C(TCS_FOCUSNEVER),
    // Command ids.
    C(IDOK),
    C(IDCANCEL),
    C(IDABORT),
    C(IDRETRY),
    C(IDIGNORE),
    C(IDYES),
    C(IDNO),
};

#undef C

}  // namespace

// Fills *value only on a match; after false, *value is left as it was. The comparison is exact and
// case-sensitive, so "ws_child" is not found. Reader::Term turns false into an "unknown constant"
// failure.
bool LookupConstant(const std::string& name, uint32_t* value)
{
    // A linear scan: each "|"-separated term of a manifest value costs one pass over the table.
    for (const Constant& constant : kConstants) {
        if (name == constant.name) {
            *value = constant.value;
            return true;
        }
    }
    // Numbers never reach this function, because Term tries ParseNumber first.
    return false;
}

}  // namespace rescomp
