// QuestionPoolT's members; included only by the files that instantiate it.
#pragma once

#include "scout/service/QuestionPoolT.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/winmsg.h"

template <class Side>
QuestionPoolT<Side>::QuestionPoolT(HWND window, UINT message, Ask ask)
    : m_window(window), m_message(message), m_ask(std::move(ask))
{
}

template <class Side> QuestionPoolT<Side>::~QuestionPoolT()
{
    // Stop joins every asker before the members they use are destroyed.
    Stop();
}

template <class Side> void QuestionPoolT<Side>::Put(Question question)
{
    std::lock_guard<std::mutex> lock(m_guard);
    // After Stop a question is dropped and is not counted in m_pending.
    if (m_stop)
        return;
    m_questions.push_back(std::move(question));
    ++m_pending;
    // Ended askers can be joined under the lock without a long wait, because an asker sets ended
    // as its last step under the lock and does not take the lock again.
    JoinEndedAskers();
    if (m_askers.size() < static_cast<size_t>(Side::kInFlight)) {
        // m_askers is a list, so this element keeps its address while others are added or erased;
        // the new thread holds a pointer to it.
        m_askers.push_back({nullptr, false});
        Asker& asker = m_askers.back();
        asker.thread = CreateThread(nullptr, 0, &QuestionPoolT::AskerProc, new Start{this, &asker}, 0, nullptr);
        // The question stays queued for a later asker, and WaitAndTake returns if no asker is
        // left.
        if (!asker.thread)
            m_askers.pop_back();
    }
}

template <class Side> std::vector<typename Side::Answer> QuestionPoolT<Side>::Take()
{
    std::lock_guard<std::mutex> lock(m_guard);
    std::vector<Answer> answers;
    answers.swap(m_answers);
    // m_pending counts questions put and not yet taken, so it drops by the number of answers
    // handed out.
    m_pending -= static_cast<int>(answers.size());
    return answers;
}

template <class Side> std::vector<typename Side::Answer> QuestionPoolT<Side>::WaitAndTake()
{
    std::unique_lock<std::mutex> lock(m_guard);
    m_changed.wait(lock, [this] { return !m_answers.empty() || m_pending == 0 || m_stop || !Asking(); });
    std::vector<Answer> answers;
    answers.swap(m_answers);
    m_pending -= static_cast<int>(answers.size());
    return answers;
}

template <class Side> int QuestionPoolT<Side>::Pending() const
{
    std::lock_guard<std::mutex> lock(m_guard);
    return m_pending;
}

template <class Side> void QuestionPoolT<Side>::Stop()
{
    std::list<Asker> askers;
    {
        std::lock_guard<std::mutex> lock(m_guard);
        m_stop = true;
        m_pending -= static_cast<int>(m_questions.size());
        m_questions.clear();
        // The askers are joined outside the lock, since a working asker needs the lock to store
        // its answer and to end.
        askers.swap(m_askers);
    }
    m_changed.notify_all();
    for (Asker& asker : askers) {
        WaitForSingleObject(asker.thread, INFINITE);
        CloseHandle(asker.thread);
    }
}

template <class Side> void QuestionPoolT<Side>::Drain()
{
    // An asker ends only once no question is left: when every asker has
    // been joined, every question has been answered.
    for (;;) {
        std::list<Asker> askers;
        {
            std::lock_guard<std::mutex> lock(m_guard);
            if (m_askers.empty())
                return;
            askers.swap(m_askers);
        }
        for (Asker& asker : askers) {
            WaitForSingleObject(asker.thread, INFINITE);
            CloseHandle(asker.thread);
        }
    }
}

template <class Side> DWORD WINAPI QuestionPoolT<Side>::AskerProc(LPVOID parameter)
{
    const Start start = *static_cast<Start*>(parameter);
    // Put made this Start block for this thread alone; the copy keeps its pointers after the block
    // is deleted.
    delete static_cast<Start*>(parameter);
    start.pool->Work(start.asker);
    return 0;
}

template <class Side> void QuestionPoolT<Side>::Work(Asker* self)
{
    for (;;) {
        Question question;
        {
            std::lock_guard<std::mutex> lock(m_guard);
            if (m_stop || m_questions.empty()) {
                self->ended = true;
                m_changed.notify_all();
                return;
            }
            question = std::move(m_questions.front());
            m_questions.pop_front();
        }
        // The question is asked without the lock, so other askers, Put and Take can go on
        // meanwhile.
        Answer answer = m_ask(question, m_stop);
        std::lock_guard<std::mutex> lock(m_guard);
        m_answers.push_back(std::move(answer));
        // A message is posted only for the first answer since the last Take. The window's thread
        // takes all waiting answers at once, so one message covers the later ones.
        if (m_answers.size() == 1 && !m_stop && m_window)
            PostMessageW(m_window, m_message, 0, 0);
        m_changed.notify_all();
    }
}

template <class Side> void QuestionPoolT<Side>::JoinEndedAskers()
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

template <class Side> bool QuestionPoolT<Side>::Asking() const
{
    for (const Asker& asker : m_askers) {
        if (!asker.ended)
            return true;
    }
    return false;
}
