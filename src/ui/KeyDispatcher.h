#pragma once

#include <QKeyCombination>

class QAbstractButton;

// Application-wide keys of the command buttons. Each key has one dispatcher: the buttons on that
// key in the order they took it, and one application shortcut per window that holds any of them.
// A press clicks the first enabled button that no modal window hides; when none of a window's
// buttons is enabled its shortcut is off, so the key goes on to the focused control. Shift, Ctrl
// and Alt held with the key change nothing, except Shift+F10, which stays the context-menu key.
namespace KeyDispatcher {

// Puts the button on the key (key 0 takes it off every key).
void bind(QAbstractButton *button, QKeyCombination key);
void unbind(QAbstractButton *button);
// The button's window or enabled state changed.
void refresh(QAbstractButton *button);

} // namespace KeyDispatcher
