#pragma once

#include <functional>
#include <memory>

// While a long command runs on the user-interface thread and yields to the event loop (a load,
// a critique scan), the program is busy. The rule for every other command is one: it is refused
// quietly. runCommand drops it, so buttons, function keys, F3, Ctrl+G, the grid's menus and a
// dropped file all follow it, and nothing re-enters the running command or opens a dialog inside
// it; scrolling the grid and resizing the window go on. Esc anywhere cancels the running command
// when it can be cancelled. Scopes nest.
class BusyScope
{
public:
    // cancel: what Esc does while this scope lives (nothing when empty).
    explicit BusyScope(std::function<void()> cancel = {});
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    static bool active();

private:
    class EscFilter;
    std::unique_ptr<EscFilter> m_esc;
};
