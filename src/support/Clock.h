#pragma once

#include <QDate>
#include <QDateTime>

#include <memory>

// The program's notion of "now", injectable as a whole: tests install a clock of their own (or
// fix the time), everything else reads the system's. Code that judges many values reads it once
// and passes the date on, so reading it costs nothing worth caching.
namespace Clock {

class Source
{
public:
    virtual ~Source() = default;
    virtual QDateTime now() const = 0;
};

QDateTime now();
QDate today();
// Replaces the clock; null goes back to the system clock.
void setSource(std::shared_ptr<const Source> source);
// A valid value fixes the clock at that moment; an invalid one goes back to the system clock.
void setNowForTests(const QDateTime &fixed);

} // namespace Clock
