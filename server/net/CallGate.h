#pragma once
// At most `width` calls run at once; the others wait their turn in the
// order they came.
//
// When a place is free a call runs at once on its connection's own
// thread. When none is, the call joins the line and is carried out by one
// of the gate's workers, which go from one call to the next without
// sleeping while the line is not empty. A place is thus never left idle
// while a woken thread waits for a processor, as it would be if each
// freed place were handed to a sleeping connection thread; on a busy
// machine that wait is longer than the call.
//
// Why it cannot deadlock: a session holds no transaction and no database
// lock between its calls (a writing method opens and ends its transaction
// within the call, and client statements cannot open one), so whoever
// holds a lock that a running call waits for is itself a running call
// with a place of its own, or the server's own work outside any call. A
// call waiting for a lock thus keeps its place only while the holder runs.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CallGate {
public:
    // width <= 0: eight places per processor core. Calls also wait on the
    // disk and on one another's write lock, and a narrower gate cost more
    // in hand-overs than it saved: on 8 cores with 200 desks, 16 places gave
    // 43,000 look-ups a second and 64 places 57,600, both with p99 about
    // 10 ms; without a gate, 57,700 with p99 13 ms.
    explicit CallGate(int width);
    ~CallGate();
    CallGate(const CallGate &) = delete;
    CallGate &operator=(const CallGate &) = delete;

    int width() const { return m_width; }
    // Runs `call` within the bound and returns once it has run. Returns
    // false without running it when the peer goes or the server stops
    // while it waits in line (both looked at every few milliseconds), so
    // that a call nobody awaits takes no place.
    //
    // While a worker has the call, the caller sleeps on `socket`, the
    // connection the call came in on: the reply goes out from the worker,
    // and the next request, which the client sends only once it has read
    // the reply, is what wakes the caller. A finished call needs no
    // wake-up of its own, and a busy server pays one per call, as it
    // would without the gate.
    bool run(const std::function<void()> &call, int socket, const std::atomic<bool> &peerGone,
             const std::atomic<bool> &stopping);
    // Calls running now.
    int running() const { return m_running.load(std::memory_order_relaxed); }

private:
    struct Waiter {
        const std::function<void()> *call = nullptr;
        std::condition_variable done;
        Waiter *next = nullptr;
        bool started = false;
        bool finished = false;
    };

    void work();
    // Wakes or starts a worker when calls wait and a place is free. Under m_mutex.
    void dispatchLocked();

    const int m_width;
    std::mutex m_mutex;
    std::condition_variable m_workToDo;
    // Guarded by m_mutex: the line, first come first; the workers.
    Waiter *m_head = nullptr;
    Waiter *m_tail = nullptr;
    std::vector<std::thread> m_workers;
    int m_idleWorkers = 0;
    bool m_closing = false;
    std::atomic<int> m_running{0};
};
