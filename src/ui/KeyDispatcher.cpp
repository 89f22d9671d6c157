#include "KeyDispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QShortcut>

namespace {

struct Dispatcher
{
    QList<QPointer<QAbstractButton>> buttons;
    QHash<QWidget *, QPointer<QShortcut>> shortcuts; // by window
};

QHash<int, Dispatcher> g_dispatchers; // by combined key
QHash<QAbstractButton *, int> g_keyOf;

bool hiddenByModal(const QAbstractButton *button)
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && button->window() != modal && !modal->isAncestorOf(button);
}

void dispatch(int key)
{
    const auto it = g_dispatchers.constFind(key);
    if (it == g_dispatchers.cend())
        return;
    // Copy: the click may open windows or bind other buttons.
    const QList<QPointer<QAbstractButton>> buttons = it->buttons;
    for (const QPointer<QAbstractButton> &pointer : buttons) {
        QAbstractButton *button = pointer.data();
        if (button && button->isEnabled() && !hiddenByModal(button)) {
            button->click();
            return;
        }
    }
}

// Shift+F10 is the desktop's key for a context menu: it never clicks a button.
bool opensContextMenu(QKeyCombination key)
{
    return key.key() == Qt::Key_F10 && key.keyboardModifiers() == Qt::ShiftModifier;
}

// The key fires its button whatever Shift, Ctrl or Alt are held with it.
QList<QKeySequence> withAnyModifiers(int key)
{
    const QKeyCombination plain = QKeyCombination::fromCombined(key);
    const Qt::KeyboardModifiers held[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
    QList<QKeySequence> sequences;
    for (int mask = 0; mask < 8; ++mask) {
        Qt::KeyboardModifiers modifiers = plain.keyboardModifiers();
        for (int bit = 0; bit < 3; ++bit) {
            if (mask & (1 << bit))
                modifiers |= held[bit];
        }
        if (!opensContextMenu(QKeyCombination(modifiers, plain.key())))
            sequences.append(QKeySequence(QKeyCombination(modifiers, plain.key())));
    }
    return sequences;
}

QShortcut *newShortcut(int key, QWidget *window)
{
    auto *shortcut = new QShortcut(window);
    shortcut->setKeys(withAnyModifiers(key));
    shortcut->setContext(Qt::ApplicationShortcut);
    shortcut->setAutoRepeat(false); // once per press
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [key] { dispatch(key); });
    // Two windows on the same key both match; Qt then tells only one of them.
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, shortcut, [key] { dispatch(key); });
    return shortcut;
}

// Shortcuts follow the windows of the key's buttons; create is false while windows are being torn down.
void sync(int key, bool create)
{
    Dispatcher &d = g_dispatchers[key];
    d.buttons.removeAll(nullptr);
    QHash<QWidget *, bool> windows; // window -> any enabled button
    for (const QPointer<QAbstractButton> &pointer : std::as_const(d.buttons)) {
        if (QAbstractButton *button = pointer.data())
            windows[button->window()] |= button->isEnabled();
    }
    for (auto it = d.shortcuts.begin(); it != d.shortcuts.end();) {
        if (!it.value() || !windows.contains(it.key())) {
            if (it.value()) {
                it.value()->setEnabled(false);
                it.value()->deleteLater();
            }
            it = d.shortcuts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        QPointer<QShortcut> &shortcut = d.shortcuts[it.key()];
        if (!shortcut && create)
            shortcut = newShortcut(key, it.key());
        if (shortcut)
            shortcut->setEnabled(it.value());
    }
}

} // namespace

namespace KeyDispatcher {

void bind(QAbstractButton *button, QKeyCombination key)
{
    unbind(button);
    const int combined = key.toCombined();
    if (combined == 0 || key.key() == Qt::Key_unknown)
        return;
    g_keyOf.insert(button, combined);
    g_dispatchers[combined].buttons.append(button);
    sync(combined, true);
}

void unbind(QAbstractButton *button)
{
    const auto it = g_keyOf.constFind(button);
    if (it == g_keyOf.cend())
        return;
    const int key = it.value();
    g_keyOf.erase(it);
    g_dispatchers[key].buttons.removeAll(button);
    sync(key, false);
}

void refresh(QAbstractButton *button)
{
    const auto it = g_keyOf.constFind(button);
    if (it != g_keyOf.cend())
        sync(it.value(), true);
}

} // namespace KeyDispatcher
