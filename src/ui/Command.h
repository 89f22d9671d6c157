#pragma once

#include "BusyScope.h"
#include "SisApplication.h"

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <utility>

// Every command of a window runs through here. An error that leaves its body is handed over at
// once (the silent abort ends it quietly; anything else goes to TSisException::OnException once
// intercepting), so no exception unwinds through Qt's own frames, which Qt does not allow: the
// event objects on its stack would never be destroyed. TSisApplication::notify stays only as
// the last resort.

// Runs one command; senderClass names the control in the log ("QPushButton"). While a load or a
// critique runs, the command is refused quietly (BusyScope).
template <typename Body> void runCommand(const char *senderClass, Body &&body) noexcept
{
    if (BusyScope::active())
        return;
    try {
        std::forward<Body>(body)();
    } catch (...) {
        TSisApplication::reportError(senderClass, std::current_exception());
    }
}

// Connects a signal to a command: body takes no arguments and may throw.
template <typename Sender, typename Signal, typename Body>
QMetaObject::Connection connectCommand(const Sender *sender, Signal signal, const QObject *context, Body body)
{
    const char *senderClass = sender->metaObject()->className();
    return QObject::connect(sender, signal, context,
                            [senderClass, body = std::move(body)]() { runCommand(senderClass, body); });
}
