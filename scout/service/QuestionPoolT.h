// Questions to printers asked beside a window's thread. Askers (threads)
// are started as questions come, never more than Side::kInFlight, and end
// when no question is left; the answers wait here until the window's thread
// takes them (an asker only posts the window a message when the first
// answer waits, so nothing is lost or leaked when the window has gone).
// Stop drops the questions not yet asked and waits for the askers, each
// within the one question it is asking (bounded by that printer's
// time-outs; an asker may heed the stop between its tries).
//
// TesselApp's device-list page (LocationReads, its printers' locations),
// ScoutDlg's search dialog (StatusQuestions, mode 2's statuses; MacQuestions,
// the stored list's missing MAC addresses) and its status refresh (each
// network device's identity) each have an instance; Side gives the Question
// and Answer types and kInFlight. Without a window (0) no message is posted:
// the caller drains the pool, or, on a thread of its own, waits for each
// answer (WaitAndTake).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "win/types.h"

template <class Side> class QuestionPoolT {
public:
    using Question = typename Side::Question;
    using Answer = typename Side::Answer;
    // Asks one question on an asker's thread; stop is set once the pool stops.
    using Ask = std::function<Answer(Question& question, const std::atomic<bool>& stop)>;

    QuestionPoolT(HWND window, UINT message, Ask ask);
    ~QuestionPoolT();
    QuestionPoolT(const QuestionPoolT&) = delete;
    QuestionPoolT& operator=(const QuestionPoolT&) = delete;

    // Queues a question; an asker is started for it unless kInFlight ask.
    void Put(Question question);
    // The answers that have come since the last call, in the order they came.
    std::vector<Answer> Take();
    // Take, once an answer waits: waits while questions are being asked and
    // none has its answer yet (each is asked within its printer's time-outs).
    // Returns without answers when none can come: every answer was taken,
    // the pool stopped, or no asker is left for the questions that wait (none
    // could be started).
    std::vector<Answer> WaitAndTake();
    // Questions whose answer has not been taken yet.
    int Pending() const;
    void Stop();
    // Waits until every question put so far has its answer (each within its
    // printer's time-outs), for a caller that cannot wait for the message;
    // no question may be put meanwhile.
    void Drain();

private:
    struct Asker {
        HANDLE thread;
        bool ended;
    };
    struct Start {
        QuestionPoolT* pool;
        Asker* asker;
    };

    static DWORD WINAPI AskerProc(LPVOID parameter);
    void Work(Asker* self);
    // With the lock held: askers that have ended are joined and forgotten.
    void JoinEndedAskers();
    // With the lock held: whether an asker is still at work.
    bool Asking() const;

    HWND m_window;
    UINT m_message;
    Ask m_ask;
    mutable std::mutex m_guard;
    // Told when an answer comes, an asker ends or the pool stops.
    std::condition_variable m_changed;
    std::deque<Question> m_questions;
    std::vector<Answer> m_answers;
    int m_pending = 0;
    std::list<Asker> m_askers;
    std::atomic<bool> m_stop{false};
};
