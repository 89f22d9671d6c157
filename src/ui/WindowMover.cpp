#include "WindowMover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool TWindowMover::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWindow *handle = m_window->windowHandle();
    if (handle && handle->startSystemMove())
        return true;
    // Some window managers (and the offscreen platform) refuse a system move.
    m_byHand = true;
    m_offset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
    return true;
}

bool TWindowMover::move(QMouseEvent *event)
{
    if (!m_byHand)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        m_byHand = false;
        return false;
    }
    m_window->move(event->globalPosition().toPoint() - m_offset);
    return true;
}

bool TWindowMover::release(QMouseEvent *event)
{
    if (!m_byHand || event->button() != Qt::LeftButton)
        return false;
    m_byHand = false;
    return true;
}
