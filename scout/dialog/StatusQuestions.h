// Mode 2's status questions: every option device's status asked beside the
// dialog's thread, at most kInFlight devices at once. Askers are started as
// questions come and end when none is left; the answers wait here until the
// dialog's thread takes them (an asker only posts the dialog a message, so
// nothing is lost or leaked when the window has gone). Stop drops the
// questions not yet asked and waits for the askers, each within the one
// question it is asking (bounded by that device's time-outs).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "scout/service/PrinterInfo.h"
#include "win/cstring.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/winmsg.h"

class StatusQuestions {
public:
    static constexpr size_t kInFlight = 16;

    struct Answer {
        int serial;
        int code;
        CString message;
    };
    // The question itself: the status code (0 when the device is as listed)
    // and its message.
    typedef std::function<int(PrinterInfo& record, CString* message)> Ask;

    StatusQuestions(HWND window, UINT message, Ask ask) : m_window(window), m_message(message), m_ask(std::move(ask)) {}
    ~StatusQuestions() { Stop(); }
    StatusQuestions(const StatusQuestions&) = delete;
    StatusQuestions& operator=(const StatusQuestions&) = delete;

    void Put(int serial, const PrinterInfo& record)
    {
        std::lock_guard<std::mutex> lock(m_guard);
        if (m_stop)
            return;
        m_questions.push_back({serial, record});
        ++m_pending;
        JoinEndedAskers();
        if (m_askers.size() < kInFlight) {
            m_askers.push_back({nullptr, false});
            Asker& asker = m_askers.back();
            asker.thread = CreateThread(nullptr, 0, &StatusQuestions::AskerProc, new Start{this, &asker}, 0, nullptr);
            if (!asker.thread)
                m_askers.pop_back();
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

    // Questions whose answer has not been taken yet.
    int Pending() const
    {
        std::lock_guard<std::mutex> lock(m_guard);
        return m_pending;
    }

    void Stop()
    {
        std::list<Asker> askers;
        {
            std::lock_guard<std::mutex> lock(m_guard);
            m_stop = true;
            m_pending -= static_cast<int>(m_questions.size());
            m_questions.clear();
            askers.swap(m_askers);
        }
        for (Asker& asker : askers) {
            WaitForSingleObject(asker.thread, INFINITE);
            CloseHandle(asker.thread);
        }
    }

private:
    struct Question {
        int serial;
        PrinterInfo record;
    };
    struct Asker {
        HANDLE thread;
        bool ended;
    };
    struct Start {
        StatusQuestions* questions;
        Asker* asker;
    };

    static DWORD WINAPI AskerProc(LPVOID parameter)
    {
        const Start start = *static_cast<Start*>(parameter);
        delete static_cast<Start*>(parameter);
        start.questions->Work(start.asker);
        return 0;
    }

    void Work(Asker* self)
    {
        for (;;) {
            Question question;
            {
                std::lock_guard<std::mutex> lock(m_guard);
                if (m_stop || m_questions.empty()) {
                    self->ended = true;
                    return;
                }
                question = std::move(m_questions.front());
                m_questions.pop_front();
            }
            CString message;
            const int code = m_ask(question.record, &message);
            std::lock_guard<std::mutex> lock(m_guard);
            m_answers.push_back({question.serial, code, message});
            if (m_answers.size() == 1 && !m_stop)
                PostMessageW(m_window, m_message, 0, 0);
        }
    }

    // With the lock held: askers that have ended are joined and forgotten.
    void JoinEndedAskers()
    {
        for (auto asker = m_askers.begin(); asker != m_askers.end();) {
            if (!asker->ended) {
                ++asker;
                continue;
            }
            WaitForSingleObject(asker->thread, INFINITE);
            CloseHandle(asker->thread);
            asker = m_askers.erase(asker);
        }
    }

    HWND m_window;
    UINT m_message;
    Ask m_ask;
    mutable std::mutex m_guard;
    std::deque<Question> m_questions;
    std::vector<Answer> m_answers;
    int m_pending = 0;
    std::list<Asker> m_askers;
    bool m_stop = false;
};
