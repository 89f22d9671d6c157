#include "Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_mutex;
QDateTime g_fixed;              // guarded by g_mutex
std::atomic<bool> g_isFixed{false};
std::atomic<std::int64_t> g_cachedSecond{-1};
std::atomic<std::int64_t> g_cachedJulianDay{0};

std::int64_t coarseSecond()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return ts.tv_sec;
}

} // namespace

namespace Clock {

QDateTime now()
{
    if (g_isFixed.load(std::memory_order_acquire)) {
        const std::lock_guard lock(g_mutex);
        return g_fixed;
    }
    return QDateTime::currentDateTime();
}

QDate today()
{
    if (g_isFixed.load(std::memory_order_acquire))
        return now().date();
    const std::int64_t second = coarseSecond();
    if (g_cachedSecond.load(std::memory_order_acquire) != second) {
        g_cachedJulianDay.store(QDate::currentDate().toJulianDay(), std::memory_order_relaxed);
        g_cachedSecond.store(second, std::memory_order_release);
    }
    return QDate::fromJulianDay(g_cachedJulianDay.load(std::memory_order_relaxed));
}

void setNowForTests(const QDateTime &fixed)
{
    const std::lock_guard lock(g_mutex);
    g_fixed = fixed;
    g_isFixed.store(fixed.isValid(), std::memory_order_release);
    g_cachedSecond.store(-1, std::memory_order_release);
}

} // namespace Clock
