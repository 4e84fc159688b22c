// The MAC addresses of the stored network devices that were stored without
// one: asked through the dialog's question pool, side by side, the answers
// taken on the dialog's thread (the list's read is StoredDeviceList.cpp).
// The stored selected device's question after a refresh is UpdateMode.cpp's.
#include <atomic>
#include <memory>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/StatusQuestions.h"

std::unique_ptr<MacQuestions> CBrisk2_SearcherDlg::MakeMacQuestions(HWND window)
{
    return std::make_unique<MacQuestions>(window, WM_STORED_MAC,
                                          [this](MacAsking::Question& question, const std::atomic<bool>&) {
                                              return MacAsking::Answer{question.serial, GetMacAddress(question.record)};
                                          });
}

bool CBrisk2_SearcherDlg::AskStoredMacs(bool windowed)
{
    for (size_t i = 0; i < m_pStoredIntake->read.size(); ++i) {
        if (!m_pStoredIntake->read[i].macDue)
            continue;
        if (!m_pStoredMacs) {
            // Without the window nothing is posted: the caller drains the pool.
            m_pStoredMacs = MakeMacQuestions(windowed ? m_hWnd : nullptr);
        }
        m_pStoredMacs->Put({static_cast<int>(i), m_pStoredIntake->read[i].record});
    }
    return m_pStoredMacs != nullptr;
}

void CBrisk2_SearcherDlg::DrainStoredMacs()
{
    if (m_pStoredMacs)
        m_pStoredMacs->Drain();
}

void CBrisk2_SearcherDlg::TakeStoredMacAnswers()
{
    if (!m_pStoredMacs)
        return;
    StoredIntake& pending = *m_pStoredIntake;
    for (const MacQuestions::Answer& answer : m_pStoredMacs->Take()) {
        if (answer.serial < 0 || static_cast<size_t>(answer.serial) >= pending.read.size())
            continue;
        StoredEntry& entry = pending.read[static_cast<size_t>(answer.serial)];
        entry.record.macaddress = answer.mac;
        entry.macDue = false;
    }
}

void CBrisk2_SearcherDlg::EndStoredMacs()
{
    if (m_pStoredMacs)
        m_pStoredMacs->Stop();
    m_pStoredMacs.reset();
}

int CBrisk2_SearcherDlg::StoredMacsPending() const
{
    return m_pStoredIntake && m_pStoredMacs ? m_pStoredMacs->Pending() : 0;
}

void CBrisk2_SearcherDlg::SettleStoredMacs()
{
    if (!m_pStoredIntake)
        return;
    DrainStoredMacs();
    TakeStoredEntries();
}

void CBrisk2_SearcherDlg::StopStoredMacs()
{
    StopSelectionMac();
    EndStoredMacs();
    if (m_pStoredIntake && m_pStoredIntake->holdsRefresh)
        m_bStatusThreadRunning = 0;
    m_pStoredIntake.reset();
}

LRESULT CBrisk2_SearcherDlg::OnStoredMac(WPARAM, LPARAM)
{
    if (m_pStoredIntake)
        TakeStoredEntries();
    TakeSelectionMac();
    return 0;
}
