#pragma once

#include <QDate>
#include <QDateTime>

// The program's notion of "now". Tests fix it; the rules ask for today once per cell, so
// today() is cheap: it only converts the clock again when the second changes.
namespace Clock {

QDateTime now();
QDate today();
// A valid value fixes the clock for tests; an invalid one goes back to the system clock.
void setNowForTests(const QDateTime &fixed);

} // namespace Clock
