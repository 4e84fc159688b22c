// The edit control of the SNMP page's four text fields, with a filter of the
// characters each field takes. Pasted text passes the same filter as typed
// text, so a field's rule cannot be bypassed with Ctrl+V.
#pragma once

#include "win/classlib/classlib.h"

class CSNMPEdit : public CEdit {
public:
    // 0 everything; 1 everything but the space (beep, dropped); 2 letters,
    // digits, space, backspace and # & ' * + , - . / _ (anything else beeps
    // and clears the whole text); 3 digits and backspace (beep, dropped).
    int charClass = 0;

    ~CSNMPEdit() override = default;

    // Whether the class takes the character.
    static bool Accepts(int charClass, wchar_t ch);

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Beeps; the set class also loses its whole text.
    void Refuse();
};
