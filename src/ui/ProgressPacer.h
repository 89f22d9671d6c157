#pragma once

#include <QElapsedTimer>

// Lets a long loop on the user-interface thread show progress by time, not by step: due() turns
// true once the interval has passed since the last time it did, and the caller then repaints
// its labels and yields to the event loop.
class ProgressPacer
{
public:
    static constexpr int kIntervalMs = 30;

    explicit ProgressPacer(int intervalMs = kIntervalMs);

    // Cheap enough for every step: one read of the monotonic clock (some 20 ns). Steps may be
    // uneven (a line, or a part of a sort), so the clock is read every time.
    bool due()
    {
        if (!m_timer.hasExpired(m_intervalMs))
            return false;
        m_timer.restart();
        return true;
    }
    // Runs the pending events (repaints, input, resizes) once.
    static void yield();

private:
    QElapsedTimer m_timer;
    int m_intervalMs;
};
