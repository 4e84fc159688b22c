// The class library's printing state. Printers are absent: the print
// dialog's values are kept for the views that lay out pages, and the
// application has no printer defaults.
#pragma once

#include "win/types.h"

// The print dialog's fields that page layout reads.
struct CPrintDialogValues {
    WORD nFromPage = 1;
    WORD nToPage = 0xFFFF;
    WORD nMinPage = 1;
    WORD nMaxPage = 0xFFFF;  // 0xFFFF: the number of pages is not known
    WORD nCopies = 1;
};

class CPrintInfo {
public:
    CPrintInfo() = default;

    void SetMinPage(UINT page) { m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pd.nMaxPage = WORD(page); }
    UINT GetMinPage() const { return m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pd.nFromPage; }
    UINT GetToPage() const { return m_pd.nToPage; }

    CPrintDialogValues m_pd;
    UINT m_nCurPage = 1;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
};

// The printer defaults an application would hand to a print dialog: the
// device-mode and device-names blocks.
struct CPrinterDefaults {
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
};

// The device-names block: offsets in characters from its start to the
// driver, device and port names.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
