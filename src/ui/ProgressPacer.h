#pragma once

#include <QElapsedTimer>

#include <cstdint>

// Lets a long loop on the user-interface thread show progress by time, not by step: due() turns
// true once the interval has passed since the last time it did, and the caller then repaints
// its labels and yields to the event loop.
class ProgressPacer
{
public:
    static constexpr int kIntervalMs = 30;

    explicit ProgressPacer(int intervalMs = kIntervalMs);

    // Cheap enough for every step: the clock is read once every few calls.
    bool due()
    {
        if ((++m_calls & kCheckMask) != 0)
            return false;
        if (!m_timer.hasExpired(m_intervalMs))
            return false;
        m_timer.restart();
        return true;
    }
    // Runs the pending events (repaints, input, resizes) once.
    static void yield();

private:
    static constexpr std::uint32_t kCheckMask = 31;

    QElapsedTimer m_timer;
    int m_intervalMs;
    std::uint32_t m_calls = 0;
};
