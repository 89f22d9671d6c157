#pragma once

#include <QElapsedTimer>

#include <functional>

// Lets a long loop on the user-interface thread show progress by time, not by step: due() turns
// true once the interval has passed since the last time it did, and the caller then repaints
// its labels and yields to the event loop.
class ProgressPacer
{
public:
    static constexpr int kIntervalMs = 30;

    // A negative interval takes the program's (kIntervalMs, or the one a test set).
    explicit ProgressPacer(int intervalMs = -1);

    // Cheap enough for every step: one read of the monotonic clock (some 20 ns). Steps may be
    // uneven (a line, or a part of a sort), so the clock is read every time.
    bool due()
    {
        if (m_intervalMs > 0 && !m_timer.hasExpired(m_intervalMs)) // 0: every step
            return false;
        m_timer.restart();
        return true;
    }
    // Runs the pending events (repaints, input, resizes) once.
    static void yield();

    // Tests: the interval of pacers made from now on (negative: kIntervalMs again), and a hook
    // run at every yield before the events, so that a test can act in the middle of a long loop.
    static void setIntervalForTests(int intervalMs);
    static void setYieldHookForTests(std::function<void()> hook);

private:
    QElapsedTimer m_timer;
    int m_intervalMs;
};
