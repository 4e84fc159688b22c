/*
 * Filters the characters an edit receives, both typed and pasted, by its charClass, and removes
 * its context menu. Typing and pasting share Accepts. A refusal beeps, and for class 2 it also
 * clears the whole edit and drops the paste.
 */
#include "configdeck/SNMPEdit.h"

#include "win/clipboard.h"
#include "win/globalmem.h"

BEGIN_MESSAGE_MAP(CSNMPEdit, CEdit)
ON_WM_CHAR()
ON_WM_RBUTTONUP()
ON_MESSAGE(WM_PASTE, &CSNMPEdit::OnPaste)
END_MESSAGE_MAP()

bool CSNMPEdit::Accepts(int charClass, wchar_t ch)
{
    // Class 1 refuses only the space. Class 2 allows letters, digits, space, backspace and
    // #&'*+,-./_. Class 3 allows digits and backspace. Any other class, including 0, allows
    // everything.
    switch (charClass) {
    case 1:
        return ch != L' ';
    case 2:
        return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L' ' ||
               ch == VK_BACK || wcschr(L"#&'*+,-./_", ch) != nullptr;
    case 3:
        return (ch >= L'0' && ch <= L'9') || ch == VK_BACK;
    default:
        return true;
    }
}

void CSNMPEdit::Refuse()
{
    MessageBeep(MB_OK);
    if (charClass == 2) {
        SetSel(0, -1);
        Clear();
    }
}

void CSNMPEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // A zero character goes straight to default handling.
    if (ch != 0 && !Accepts(charClass, static_cast<wchar_t>(ch))) {
        Refuse();
        return;
    }
    Default();
}

void CSNMPEdit::OnRButtonUp(UINT, CPoint)
{
    // No context menu.
}

LRESULT CSNMPEdit::OnPaste(WPARAM, LPARAM)
{
    if (charClass == 0)
        return Default();
    CString text;
    if (OpenClipboard(m_hWnd)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    CString kept;
    bool refused = false;
    // For example, in class 1 pasting "a b" inserts "ab" and beeps.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (Accepts(charClass, text[i]))
            kept += text[i];
        else
            refused = true;
    }
    if (refused) {
        Refuse();
        if (charClass == 2)
            return 0;  // the set class takes nothing once it refused
    }
    // Passing TRUE lets the user undo the paste.
    if (!kept.IsEmpty())
        ReplaceSel(kept, TRUE);
    return 0;
}
