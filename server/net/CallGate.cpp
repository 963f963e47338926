/*
 * Bounds how many calls run at once. A caller of run() finding a free place and an empty line
 * makes the call on its own thread; otherwise it links a Waiter from its own stack into a list,
 * and a worker thread takes it from the head. One mutex guards the list, flags and worker count,
 * and is released while a call runs.
 */
#include "server/net/CallGate.h"

#include <chrono>
#include <poll.h>

namespace {

int defaultWidth()
{
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; 4 cores give 32 places, the
    // same as that fallback.
    return n > 0 ? 8 * int(n) : 32;
}

} // namespace

CallGate::CallGate(int width) : m_width(width > 0 ? width : defaultWidth())
{
}

CallGate::~CallGate()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_workToDo.notify_all();
    // Joined without the mutex, which each worker needs to see m_closing and return.
    for (std::thread &t : m_workers)
        t.join();
}

bool CallGate::run(const std::function<void()> &call, int socket, const std::atomic<bool> &peerGone,
                   const std::atomic<bool> &stopping)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A non-empty line sends newcomers to its end even if a place is free, so none overtakes.
    if (!m_head && m_running.load(std::memory_order_relaxed) < m_width) {
        m_running.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        call();
        lock.lock();
        m_running.fetch_sub(1, std::memory_order_relaxed);
        // This thread takes no queued call itself, so the freed place is passed to a worker.
        dispatchLocked();
        return true;
    }
    Waiter me;
    me.call = &call;
    (m_tail ? m_tail->next : m_head) = &me;
    m_tail = &me;
    dispatchLocked();
    bool onSocket = socket >= 0;
    while (!me.finished) {
        // Once started, a worker uses this Waiter and the caller's function, so leaving is no
        // longer possible.
        if (!me.started && (peerGone.load() || stopping.load())) {
            Waiter **link = &m_head;
            Waiter *before = nullptr;
            while (*link != &me) {
                before = *link;
                link = &(*link)->next;
            }
            *link = me.next;
            // If it stood alone, before is null and the line becomes empty at both ends.
            if (m_tail == &me)
                m_tail = before;
            return false;
        }
        if (onSocket) {
            lock.unlock();
            pollfd p{socket, POLLIN, 0};
            // The 20 ms limit lets the flags be looked at again even when the socket stays quiet.
            const int r = ::poll(&p, 1, 20);
            lock.lock();
            // Bytes or a hang-up before the call is done: the socket would
            // wake at once again, so wait on the worker instead.
            if (r != 0 && !me.finished)
                onSocket = false;
        } else {
            me.done.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    return true;
}

void CallGate::dispatchLocked()
{
    if (!m_head || m_running.load(std::memory_order_relaxed) >= m_width)
        return;
    if (m_idleWorkers > 0)
        m_workToDo.notify_one();
    else if (int(m_workers.size()) < m_width)
        m_workers.emplace_back([this] { work(); });
}

void CallGate::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (!m_closing && (!m_head || m_running.load(std::memory_order_relaxed) >= m_width)) {
            ++m_idleWorkers;
            m_workToDo.wait(lock);
            --m_idleWorkers;
        }
        if (m_closing)
            return;
        Waiter *w = m_head;
        m_head = w->next;
        if (!m_head)
            m_tail = nullptr;
        w->started = true;
        m_running.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        (*w->call)();
        lock.lock();
        m_running.fetch_sub(1, std::memory_order_relaxed);
        // The waiter may leave as soon as it sees this: wake it first.
        w->finished = true;
        // Notified under the mutex, so run() cannot return and destroy the Waiter meanwhile.
        w->done.notify_one();
    }
}
