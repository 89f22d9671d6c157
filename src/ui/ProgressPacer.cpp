/*
 * Holds the process-wide default interval and the test hook. Each pacer reads the interval once,
 * when it is built; yield() reads the hook on every call.
 */
#include "ProgressPacer.h"

#include <QCoreApplication>

namespace {

int g_intervaloPadrao = ProgressPacer::kIntervalMs;
std::function<void()> g_ganchoTestes;

} // namespace

ProgressPacer::ProgressPacer(int intervalMs) : m_intervalMs(intervalMs >= 0 ? intervalMs : g_intervaloPadrao)
{
    m_timer.start();
}

void ProgressPacer::yield()
{
    if (g_ganchoTestes)
        g_ganchoTestes();
    QCoreApplication::processEvents();
}

void ProgressPacer::setIntervalForTests(int intervalMs)
{
    g_intervaloPadrao = intervalMs >= 0 ? intervalMs : kIntervalMs;
}

void ProgressPacer::setYieldHookForTests(std::function<void()> hook)
{
    g_ganchoTestes = std::move(hook);
}
