// The keyboard half of the skinned menus' tracking: moving through the
// items, mnemonics and typed characters, the arrow, Enter and Escape keys,
// and the menu bar's keyboard start.
#include "app/skin/menu/SKSkinMenuTracker.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "app/skin/menu/SKSkinPopupMenu.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/sysmetrics.h"

namespace {

// Upper-cases one character through CString so that mnemonic matching ignores case. A character
// that upper-cases to an empty string is returned unchanged.
UINT UpperMenuCharacter(UINT character)
{
    CString text(static_cast<wchar_t>(character));
    text.MakeUpper();
    return text.IsEmpty() ? character : UINT(text[0]);
}

}  // namespace

// Steps from start to the next selectable item, skipping separators and, on a menu bar that is not
// the system menu, MDI buttons. A start of -1 begins at the first item (forward) or the last
// (backward). Stepping past an end wraps round, unless noWrap is set, in which case it returns -1.
// The loop makes at most count steps, so a level with no selectable item returns -1. Example:
// count 4, start 3, forward with wrapping: i becomes 4, then wraps to 0.
int SkinMenuTracker::NextItem(CSKSkinPopupMenu* level, int start, BOOL forward, BOOL noWrap)
{
    const int count = level ? level->GetItemCount() : 0;
    int i = start;
    for (int step = 0; step < count; ++step) {
        if (forward)
            i = i < 0 ? 0 : i + 1;
        else
            i = i < 0 ? count - 1 : i - 1;
        if (i < 0 || i >= count) {
            if (noWrap)
                return -1;
            i = forward ? 0 : count - 1;
        }
        CSKSkinPopupMenuItem* item = level->GetItem(i);
        if (item->IsSeparator())
            continue;
        if (level->m_menuBar && !level->m_systemMenu && item->IsMDIButton())
            continue;
        return i;
    }
    return -1;
}

// Searches the items after start, wrapping round, for one whose text has '&' followed by the
// wanted character, ignoring case. If no item has such a marked mnemonic, it returns the first
// item whose text begins with that character, or -1. Because the search begins one past start, the
// item at start is reached last.
int SkinMenuTracker::FindMnemonic(CSKSkinPopupMenu* level, UINT character, int start)
{
    const int count = level ? level->GetItemCount() : 0;
    if (count <= 0)
        return -1;
    const UINT wanted = UpperMenuCharacter(character);
    int first = -1;
    int i = start < 0 ? -1 : start;
    for (int step = 0; step < count; ++step) {
        i = (i + 1) % count;
        CSKSkinPopupMenuItem* item = level->GetItem(i);
        if (item->IsSeparator())
            continue;
        CString text = item->GetText();
        text.MakeUpper();
        // Each step skips two characters past the '&', so '&&' (a literal ampersand) is not read
        // as a marker for the character after it. Example: in "A&&B" the B is not a mnemonic.
        for (int at = text.Find(L'&'); at >= 0 && at + 1 < text.GetLength(); at = text.Find(L'&', at + 2)) {
            if (UINT(text[at + 1]) == wanted)
                return i;
            if (text[at + 1] == L'&')
                continue;
        }
        // A leading character is only a fallback. Any item with a real '&' mnemonic returns first,
        // even if it comes later.
        if (first < 0 && !text.IsEmpty() && UINT(text[0]) == wanted)
            first = i;
    }
    return first;
}

void SkinMenuTracker::HandleChar(CSKSkinPopupMenu* level, UINT character)
{
    if (!level)
        return;
    int count = level->GetItemCount();
    int found = FindMnemonic(level, character, level->m_selected);
    BOOL execute = FALSE;
    if (found >= 0) {
        // Disabled matches are passed over.
        const int firstMatch = found;
        // Keeps searching while the match found is disabled. Running out of matches, or coming
        // back round to the first match, means every match is disabled, and the menu ends.
        while (!level->GetItem(found)->IsEnabled()) {
            found = FindMnemonic(level, character, found);
            if (found < 0 || found == firstMatch) {
                EndMenu(0, 0, 0);
                return;
            }
        }
        // Executed at once when no other enabled item shares the mnemonic.
        execute = TRUE;
        // Looks for a second enabled item with the same mnemonic. The walk is bounded by count and
        // stops when it comes back to found.
        int other = found;
        for (int step = 0; step < count; ++step) {
            other = FindMnemonic(level, character, other);
            if (other < 0 || other == found)
                break;
            if (level->GetItem(other)->IsEnabled()) {
                execute = FALSE;
                break;
            }
        }
    }
    // No match on a menu bar. A space on the system menu opens it. A space on the ordinary bar, or
    // a character the other root has as a mnemonic, switches roots and retries there.
    if (found < 0 && level->m_menuBar) {
        if (character == L' ' && level->m_systemMenu) {
            SelectItem(level, 0);
            OpenSubMenu(level);
            return;
        }
        if (m_alternate && m_alternate != level &&
            ((character == L' ' && !level->m_systemMenu) || FindMnemonic(m_alternate, character, -1) >= 0)) {
            SwapRoots();
            // SwapRoots has made the other root m_root, so this call searches it. For a space it
            // lands on the system menu, which the space rule above then opens.
            HandleChar(m_root, character);
            return;
        }
    }
    if (found < 0) {
        // Nothing matched, so the owner is asked with WM_MENUCHAR, unless notifications are off or
        // the owner window is gone.
        if (m_noNotify || !level->m_owner || !::IsWindow(level->m_owner))
            return;
        const UINT flags = (level->m_systemMenu ? MF_SYSMENU : 0) | (level->m_menuBar ? 0 : MF_POPUP);
        const LRESULT answer = ::SendMessageW(level->m_owner, WM_MENUCHAR, MAKEWPARAM(character, flags),
                                              reinterpret_cast<LPARAM>(level->m_menu));
        // Answers with a high word above 3 (any MNC code other than 0 to 3) are treated as no
        // answer, and the key is dropped. Example: MAKELRESULT(2, MNC_EXECUTE) is 0x20002 and
        // passes, while 0x40000 does not.
        if (ULONG_PTR(answer) > 0x3FFFF)
            return;
        const int index = int(LOWORD(answer));
        // Read again because the owner may have changed the menu while answering, and the returned
        // index is checked against the new count.
        count = level->GetItemCount();
        switch (HIWORD(answer)) {
        case MNC_IGNORE:
            ::MessageBeep(MB_OK);
            if (level->m_menuBar)
                EndMenu(0, 0, 0);
            return;
        case MNC_EXECUTE:
            if (index >= count)
                return;
            found = index;
            execute = TRUE;
            break;
        case MNC_SELECT:
            if (index >= count)
                return;
            found = index;
            break;
        // MNC_CLOSE and any other code end the menu.
        default:
            EndMenu(0, 0, 0);
            return;
        }
    }
    SelectItem(level, found);
    // Execution goes through the Enter handling, so a submenu item opens and a disabled item ends
    // the menu, just as a pressed Enter would.
    if (execute)
        HandleKey(level, VK_RETURN);
}

void SkinMenuTracker::HandleKey(CSKSkinPopupMenu* level, UINT key)
{
    // Keys are ignored while the tracker records a mouse button as down.
    if (!level || m_buttonDown)
        return;
    switch (key) {
    case VK_RETURN: {
        CSKSkinPopupMenuItem* item = level->GetItem(level->m_selected);
        if (!item)
            return;
        if (!item->IsEnabled()) {
            EndMenu(0, 0, 0);
        } else if (item->GetSubMenu()) {
            OpenSubMenu(level);
        } else if (!item->IsSeparator()) {
            Command(level->m_menu, level->m_selected);
        }
        return;
    }
    case VK_MENU:
    case VK_F10:
        EndMenu(0, 0, 0);
        return;
    case VK_ESCAPE:
        // Escape in a submenu closes only that submenu and turns its parent's open mode off, so
        // later horizontal moves do not reopen popups. On a root or a menu bar, Escape ends the
        // menu.
        if (!level->m_menuBar && level != m_root && level->m_parent) {
            CSKSkinPopupMenu* parent = level->m_parent;
            CloseSubMenus(parent);
            parent->m_openMode = FALSE;
        } else {
            EndMenu(0, 0, 0);
        }
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        // MirrorArrowKey may rewrite the key for the menu window's layout before it is acted on.
        UINT mirrored = key;
        if (level->m_hWnd)
            CSKDrawHelpers::MirrorArrowKey(level->m_hWnd, mirrored);
        HandleHorizontalKey(level, mirrored);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        // On the menu bar, Up and Down open the selected item's popup. In a popup they move the
        // selection, wrapping round at the ends.
        if (level->m_menuBar) {
            OpenSubMenu(level);
        } else {
            const int next = NextItem(level, level->m_selected, key == VK_DOWN, FALSE);
            if (next >= 0)
                SelectItem(level, next);
        }
        return;
    default:
        return;  // VK_CANCEL and VK_F1 change nothing
    }
}

// Right on a popup item with a submenu opens it. Left in a popup with an open child closes the
// child. Any other case climbs the parents up to the menu bar, which moves to the neighbouring
// item and crosses to the other root at either end. openAfterMove, taken at the bar, keeps a popup
// shown after the move when one was open or open mode was on.
void SkinMenuTracker::HandleHorizontalKey(CSKSkinPopupMenu* level, UINT key)
{
    if (!level->m_menuBar && !level->m_child && key == VK_RIGHT && OpenSubMenu(level))
        return;
    const BOOL openAfterMove = level->m_child ? TRUE : level->m_openMode;
    if (!level->m_menuBar && level->m_child && key == VK_LEFT) {
        CloseSubMenus(level);
        return;
    }
    if (level->m_parent) {
        HandleHorizontalKey(level->m_parent, key);
        return;
    }
    if (!level->m_menuBar)
        return;
    const BOOL forward = key == VK_RIGHT;
    CSKSkinPopupMenu* target = level;
    // noWrap is set so that running off either end of the bar switches to the other root instead
    // of wrapping within this one. With no other root the key does nothing.
    int next = NextItem(level, level->m_selected, forward, TRUE);
    if (next < 0) {
        if (!m_alternate)
            return;
        SwapRoots();
        target = m_root;
        next = NextItem(target, -1, forward, FALSE);
        if (next < 0)
            return;
    }
    CloseSubMenus(target);
    SelectItem(target, next);
    if (openAfterMove)
        OpenSubMenu(target);
}

// Starts tracking from the keyboard. Character 0 selects the first bar item. A space, or '-' for a
// child window, goes to the system menu and opens it. Any other character acts as a mnemonic, and
// the menu ends at once if that selects nothing.
void SkinMenuTracker::StartKeyboard(UINT character)
{
    if (m_buttonDown || !m_root || !InitTracking(TRUE))
        return;
    m_active = TRUE;
    const BOOL childOwner = (::GetWindowLongW(m_root->m_owner, GWL_STYLE) & WS_CHILD) != 0;
    if (character == 0) {
        SelectItem(m_root, NextItem(m_root, -1, TRUE, FALSE));
    } else if (character == L' ' || (character == L'-' && childOwner)) {
        // A space with no system menu to switch to ends the menu.
        if (!m_alternate && !m_root->m_systemMenu) {
            EndMenu(0, 0, 0);
        } else {
            CloseSubMenus(m_root);
            if (!m_root->m_systemMenu)
                SwapRoots();
            SelectItem(m_root, NextItem(m_root, -1, TRUE, FALSE));
            OpenSubMenu(m_root);
            // Cleared so that the next button release on this item does not end the menu through
            // ReleaseItem.
            m_root->m_closeOnRelease = FALSE;
        }
    } else {
        HandleChar(m_root, character);
        if (m_root && m_root->m_selected < 0)
            EndMenu(0, 0, 0);
    }
    // HandleChar or EndMenu above may have cleared m_active. The loop runs only if tracking is
    // still active.
    if (m_active)
        RunLoop(character);
    else
        EndMenu(0, 0, 0);
}
