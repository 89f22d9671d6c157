#include "ProgressPacer.h"

#include <QCoreApplication>

ProgressPacer::ProgressPacer(int intervalMs) : m_intervalMs(intervalMs)
{
    m_timer.start();
}

void ProgressPacer::yield()
{
    QCoreApplication::processEvents();
}
