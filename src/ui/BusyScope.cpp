/*
 * Counts live BusyScope objects in one shared depth and, for a scope given a cancel action,
 * installs an application-wide filter that turns Esc presses into that action.
 */
#include "BusyScope.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Number of scopes alive now; constructors raise it and destructors lower it, so nested scopes
// keep active() true until the outermost ends.
int g_depth = 0;

} // namespace

class BusyScope::EscFilter final : public QObject
{
public:
    explicit EscFilter(std::function<void()> cancel) : m_cancel(std::move(cancel))
    {
        // Qt runs the filter installed last first, so with nested scopes the innermost cancellable
        // one receives Esc.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EscFilter() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only Esc presses are taken; key releases and every other event pass on unchanged.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_cancel();
        return true; // never also closes a dialog or reaches the grid
    }

private:
    std::function<void()> m_cancel;
};

BusyScope::BusyScope(std::function<void()> cancel)
{
    ++g_depth;
    if (cancel)
        m_esc = std::make_unique<EscFilter>(std::move(cancel));
}

BusyScope::~BusyScope()
{
    m_esc.reset();
    --g_depth;
}

bool BusyScope::active()
{
    return g_depth > 0;
}
