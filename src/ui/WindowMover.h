#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Drags a window by a title strip: the window manager's own move when it agrees, otherwise
// the window follows the pointer until the button is released.
class TWindowMover
{
public:
    explicit TWindowMover(QWidget *window) : m_window(window) {}

    // Feed the title strip's mouse events; each returns true when it used the event.
    bool press(QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);

    bool isMovingByHand() const { return m_byHand; }

private:
    QWidget *m_window;
    QPoint m_offset;
    bool m_byHand = false;
};
