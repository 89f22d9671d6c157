/*
 * Clock::now() reads a replaceable process-wide time source, guarded by a mutex; a null source
 * means the system clock. setNowForTests() installs a source that returns one fixed time on every
 * call, and an invalid time goes back to the system clock.
 */
#include "Clock.h"

#include <mutex>

namespace {

class FixedSource final : public Clock::Source
{
public:
    explicit FixedSource(QDateTime fixed) : m_fixed(std::move(fixed)) {}
    QDateTime now() const override { return m_fixed; }

private:
    QDateTime m_fixed;
};

std::mutex g_mutex;
std::shared_ptr<const Clock::Source> g_source; // guarded by g_mutex; null: the system clock

std::shared_ptr<const Clock::Source> source()
{
    const std::lock_guard lock(g_mutex);
    // The shared pointer is copied under the lock, so a source replaced meanwhile stays alive
    // while now() runs unlocked.
    return g_source;
}

} // namespace

namespace Clock {

QDateTime now()
{
    const std::shared_ptr<const Source> s = source();
    return s ? s->now() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setSource(std::shared_ptr<const Source> replacement)
{
    const std::lock_guard lock(g_mutex);
    g_source = std::move(replacement);
}

void setNowForTests(const QDateTime &fixed)
{
    setSource(fixed.isValid() ? std::make_shared<FixedSource>(fixed) : nullptr);
}

} // namespace Clock
