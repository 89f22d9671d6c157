#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Drags a window by a title strip. The drag starts once the pointer has moved a little with the
// button held, so a double-click on the strip still arrives; the window manager moves the window
// when it agrees, otherwise the window follows the pointer until the button is released.
class WindowMover
{
public:
    explicit WindowMover(QWidget *window) : m_window(window) {}

    // Feed the title strip's mouse events; each returns true when it used the event.
    bool press(QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);

private:
    enum class State { Idle, Armed, ByHand };

    QWidget *m_window;
    QPoint m_pressAt;
    QPoint m_offset;
    State m_state = State::Idle;
};
