/*
 * Turns a title strip's mouse events into a window drag: a left press arms it, a move past the
 * start-drag distance hands the move to the window manager, and on refusal the window follows the
 * pointer until release.
 */
#include "WindowMover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool WindowMover::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_state = State::Armed;
    m_pressAt = event->globalPosition().toPoint();
    // Kept so that a manual move leaves the pointer over the same spot of the frame.
    m_offset = m_pressAt - m_window->frameGeometry().topLeft();
    return true;
}

bool WindowMover::move(QMouseEvent *event)
{
    if (m_state == State::Idle)
        return false;
    // The button came up without a release reaching here, so the drag ends.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_state = State::Idle;
        return false;
    }
    const QPoint at = event->globalPosition().toPoint();
    if (m_state == State::Armed) {
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        QWindow *handle = m_window->windowHandle();
        if (handle && handle->startSystemMove()) {
            // The window manager now drives the move, so later events go unused.
            m_state = State::Idle;
            return true;
        }
        m_state = State::ByHand; // some window managers (and the offscreen platform) refuse
    }
    m_window->move(at - m_offset);
    return true;
}

bool WindowMover::release(QMouseEvent *event)
{
    if (m_state == State::Idle || event->button() != Qt::LeftButton)
        return false;
    m_state = State::Idle;
    return true;
}
