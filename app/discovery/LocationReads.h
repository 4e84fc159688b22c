// The device-list page's location readers: network printers' locations
// asked beside the page's thread.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <vector>

#include "app/wizard/CDlgDeviceList.h"
#include "win/cstring.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/winmsg.h"

// The locations asked beside the page. Readers are started as questions
// come, never more than kLocationReadsInFlight, and end when no question is
// left; the answers wait here until the page's thread takes them (the
// readers only post the page a message, so nothing is lost or leaked when
// the window has gone). Stop drops the questions not yet asked and waits for
// the readers, each of which ends within one try (one time-out).
class LocationReads {
public:
    struct Answer {
        CString port;
        int row;
        CString location;
    };

    explicit LocationReads(HWND page) : m_page(page) {}
    ~LocationReads() { Stop(); }
    LocationReads(const LocationReads&) = delete;
    LocationReads& operator=(const LocationReads&) = delete;

    void Ask(const CString& port, int row, const CString& community)
    {
        std::lock_guard<std::mutex> lock(m_guard);
        if (m_stop)
            return;
        m_questions.push_back({port, row, community});
        ++m_pending;
        JoinEndedReaders();
        if (m_readers.size() < static_cast<size_t>(CDlgDeviceList::kLocationReadsInFlight)) {
            m_readers.push_back({nullptr, false});
            Reader& reader = m_readers.back();
            reader.thread =
                CreateThread(nullptr, 0, &LocationReads::ReaderProc, new ReaderStart{this, &reader}, 0, nullptr);
            if (!reader.thread)
                m_readers.pop_back();
        }
    }

    std::vector<Answer> Take()
    {
        std::lock_guard<std::mutex> lock(m_guard);
        std::vector<Answer> answers;
        answers.swap(m_answers);
        m_pending -= static_cast<int>(answers.size());
        return answers;
    }

    int Pending() const
    {
        std::lock_guard<std::mutex> lock(m_guard);
        return m_pending;
    }

    void Stop()
    {
        std::list<Reader> readers;
        {
            std::lock_guard<std::mutex> lock(m_guard);
            m_stop = true;
            m_pending -= static_cast<int>(m_questions.size());
            m_questions.clear();
            readers.swap(m_readers);
        }
        for (Reader& reader : readers) {
            WaitForSingleObject(reader.thread, INFINITE);
            CloseHandle(reader.thread);
        }
    }

private:
    struct Question {
        CString port;
        int row;
        CString community;
    };
    struct Reader {
        HANDLE thread;
        bool ended;
    };
    struct ReaderStart {
        LocationReads* reads;
        Reader* reader;
    };

    static DWORD WINAPI ReaderProc(LPVOID parameter)
    {
        const ReaderStart start = *static_cast<ReaderStart*>(parameter);
        delete static_cast<ReaderStart*>(parameter);
        start.reads->Read(start.reader);
        return 0;
    }

    void Read(Reader* self)
    {
        for (;;) {
            Question question;
            {
                std::lock_guard<std::mutex> lock(m_guard);
                if (m_stop || m_questions.empty()) {
                    self->ended = true;
                    return;
                }
                question = m_questions.front();
                m_questions.pop_front();
            }
            const CString location = CDlgDeviceList::ReadPrinterLocation(question.port, question.community, &m_stop);
            std::lock_guard<std::mutex> lock(m_guard);
            m_answers.push_back({question.port, question.row, location});
            if (m_answers.size() == 1 && !m_stop)
                PostMessageW(m_page, CDlgDeviceList::kLocationMessage, 0, 0);
        }
    }

    // With the lock held: the readers that have ended are joined (they are
    // at their return) and forgotten.
    void JoinEndedReaders()
    {
        for (auto reader = m_readers.begin(); reader != m_readers.end();) {
            if (!reader->ended) {
                ++reader;
                continue;
            }
            WaitForSingleObject(reader->thread, INFINITE);
            CloseHandle(reader->thread);
            reader = m_readers.erase(reader);
        }
    }

    HWND m_page;
    mutable std::mutex m_guard;
    std::deque<Question> m_questions;
    std::vector<Answer> m_answers;
    // Questions whose answer the page has not taken yet.
    int m_pending = 0;
    std::list<Reader> m_readers;
    std::atomic<bool> m_stop{false};
};
