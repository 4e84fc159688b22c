// The wizard's first page (template 131): the greeting, the model and the
// firmware this package carries (TesselApp.ini), the maker's logo and a
// picture at their hidden markers, the banner on top. It starts the window
// skin on itself and widens the sheet's Next and Finish buttons.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "win/classlib/classlib.h"

class CDlgWelcome : public CPropertyPage {
public:
    // Starts GDI+ for the page's pictures.
    CDlgWelcome();
    // Shuts GDI+ down again.
    ~CDlgWelcome() override;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();
    void DrawPictures(HDC dc);

    CBrush m_background;
    CWnd* m_sheet = nullptr;
    CMarkupStatic m_statics[9];
    CFont m_heading, m_bold, m_normal;
    ULONG_PTR m_gdiplus = 0;
};
