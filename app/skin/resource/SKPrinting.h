// Printing helpers: margins in the user's measurement system, page headers
// and footers of three text columns with field codes, the printing-progress
// dialog with its abort procedure, and the default printer's name (empty:
// the layer has no printers).
#pragma once

#include "win/classlib/classlib.h"
#include "win/font.h"

class CSKPrintOptions;

class CSKPrinterInfo : public CCmdTarget {
public:
    // 0 driver, 1 device, 2 port of the default printer; empty without one.
    static CString GetPrinterName(int kind);
};

class CSKPrintPageHeaderFooter : public CCmdTarget {
public:
    CSKPrintPageHeaderFooter(CSKPrintOptions* options, BOOL header);

    virtual void ExpandFieldCodes(CPrintInfo* info, LPCWSTR windowTitle);
    // The rectangle shrinks to the band (header: from the top, footer: from
    // the bottom); the texts are drawn unless measuring only.
    virtual void Layout(CDC* dc, CRect& rect, BOOL measureOnly);
    virtual void CopyFrom(const CSKPrintPageHeaderFooter* other);
    virtual void Reset();
    virtual BOOL HasNoText() const;
    // The columns' widths (cx) and heights (cy); the band's height.
    virtual int FitColumns(CDC* dc, int width, const CString& left, const CString& centre, const CString& right,
                           CSize& leftColumn, CSize& centreColumn, CSize& rightColumn);
    // -1 unless exactly one text is present, which then gets the full width.
    virtual int FitSingleColumn(CDC* dc, int width, const CString& left, const CString& centre, const CString& right,
                                CSize& leftColumn, CSize& centreColumn, CSize& rightColumn);
    virtual void SplitColumns(const CString& text);
    virtual void ExpandDateTimeCodes(CString& text, LCID locale);

    LOGFONTW m_font{};
    COLORREF m_crText = 0;
    CString m_strFormat;
    CString m_strLeft, m_strCentre, m_strRight;
    BOOL m_bHeader;
    CSKPrintOptions* m_pOptions;  // not counted
};

class CSKPrintOptions : public CCmdTarget {
public:
    CSKPrintOptions();
    ~CSKPrintOptions() override;

    virtual BOOL IsMarginsInInches();
    virtual CRect MarginsInHimetric();
    virtual CRect MarginsInLogicalUnits(CDC* dc);
    virtual LCID GetActiveLocale() { return 1024; }

    void CopyFrom(const CSKPrintOptions* other);
    CSKPrintPageHeaderFooter* HeaderBlock() const { return m_pHeader; }
    CSKPrintPageHeaderFooter* FooterBlock() const { return m_pFooter; }

    // Thousandths of an inch when IsMarginsInInches, else hundredths of a millimetre.
    CRect m_rcMargins;
    BOOL m_bOption1 = FALSE;
    BOOL m_bOption2 = FALSE;

protected:
    // Derived options that answer another locale set the margins again.
    void SetDefaultMargins();

private:
    CSKPrintPageHeaderFooter* m_pHeader;
    CSKPrintPageHeaderFooter* m_pFooter;
};

// The process's print state: the user's abort.
struct SK_PRINT_STATE {
    virtual ~SK_PRINT_STATE() = default;
    BOOL m_bUserAbort = FALSE;
};
SK_PRINT_STATE* SKPrintState();

// The modeless progress dialog of template 30722; its Cancel sets the abort flag.
class CSKPrintingDialog : public CDialog {
public:
    static constexpr UINT IDD = 30722;
    explicit CSKPrintingDialog(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnCancel() override;
};

BOOL CALLBACK PrintAbortProc(HDC dc, int code);
CString GetWindowCaption(CWnd* window);
// Menu 9977 at the anchor; the chosen field code replaces the edit's selection.
void ShowFieldCodeMenu(CWnd* owner, CEdit* edit, CWnd* anchor);
