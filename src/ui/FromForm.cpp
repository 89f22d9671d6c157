/*
 * Base window of the program's forms. It is built on QDialog but acts as a plain window: it
 * records the first parentless one as main form, lets Escape and Enter through without closing,
 * and passes wheel turns to the focused control. Each time it becomes active, it looks up its own
 * children named as a title strip or as minimize, maximize and close controls, styles them, and
 * routes their mouse events through eventFilter to the title drag and the button handlers. The
 * visibility of these controls follows the border icons held in the window flags. It also keeps a
 * text and a numeric ID in step, with signals around each change, runs itself modally, and prints
 * a grab of itself.
 */
#include "FromForm.h"

#include "Colours.h"

#include "DlgSistema.h"

#include "support/Txt.h"
#include "support/os/Memory.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QWheelEvent>

#include <cmath>


namespace {

// A QPointer, so it turns null when the main form is destroyed, and the next parentless TForm
// created then takes its place.
QPointer<QWidget> g_mainForm;

// Every name here that matches a child is attached in turn. Names with "pl_" are styled as a panel
// strip.
constexpr const char16_t *kTitleNames[] = {u"lb_TituloForm", u"lb_FormTitulo", u"pl_FormTitulo", u"pl_TituloForm",
                                           u"lb_TitleForm",  u"lb_FormTitle",  u"pl_FormTitle",  u"pl_TitleForm"};

bool isNormalState(const QWidget *window)
{
    // True only when none of minimized, maximized or full screen is set. The title drag and the
    // maximize toggle depend on it.
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// What printing changes on the window (colour, cursor, focus), put back whatever happens.
class PrintGuard
{
public:
    // Saves the focus widget, the palette and whether the window had a palette of its own, before
    // turning the background white. repaint paints it at once, ahead of the grab that follows.
    PrintGuard(QWidget *window, bool clearFocus)
        : m_window(window), m_focus(window->focusWidget()), m_palette(window->palette()),
          m_ownPalette(window->testAttribute(Qt::WA_SetPalette))
    {
        if (clearFocus && m_focus)
            m_focus->clearFocus(); // no focus frame on paper
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setColour(window, QPalette::Window, Qt::white);
        window->repaint();
    }
    ~PrintGuard()
    {
        // A window without its own palette gets a default-constructed one, so it goes back to the
        // palette it inherits.
        m_window->setPalette(m_ownPalette ? m_palette : QPalette());
        QApplication::restoreOverrideCursor();
        // Focus is given back only if that widget still exists.
        if (m_focus)
            m_focus->setFocus();
    }
    PrintGuard(const PrintGuard &) = delete;
    PrintGuard &operator=(const PrintGuard &) = delete;

private:
    QWidget *m_window;
    QPointer<QWidget> m_focus;
    QPalette m_palette;
    bool m_ownPalette;
};

} // namespace

// A parentless TForm is a top-level window and a parented one is a dialog. Each starts with all
// override cursors popped and all three border icons on.
TForm::TForm(QWidget *parent) : QDialog(parent, parent ? Qt::Dialog : Qt::Window)
{
    restoreNormalCursor();
    setBorderIcons(biSystemMenu | biMinimize | biMaximize);
    if (!parent && !g_mainForm)
        g_mainForm = this;
}

TForm::~TForm()
{
    Os::releaseFreedMemory(); // hand the freed window memory back to the system
}

QWidget *TForm::mainForm()
{
    return g_mainForm;
}

void TForm::setMainForm(QWidget *window)
{
    g_mainForm = window;
}

TForm::TBorderIcons TForm::borderIcons() const
{
    const Qt::WindowFlags flags = windowFlags();
    TBorderIcons icons;
    // The system menu counts as present when either the system-menu hint or the close hint is set.
    icons.setFlag(biSystemMenu, flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    icons.setFlag(biMinimize, flags & Qt::WindowMinimizeButtonHint);
    icons.setFlag(biMaximize, flags & Qt::WindowMaximizeButtonHint);
    return icons;
}

void TForm::setBorderIcons(TBorderIcons icons)
{
    // CustomizeWindowHint lets each button hint take effect on its own. Flags are set only on a
    // change, because Qt hides a window whose flags are set.
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowSystemMenuHint, icons.testFlag(biSystemMenu));
    flags.setFlag(Qt::WindowCloseButtonHint, icons.testFlag(biSystemMenu));
    flags.setFlag(Qt::WindowMinimizeButtonHint, icons.testFlag(biMinimize));
    flags.setFlag(Qt::WindowMaximizeButtonHint, icons.testFlag(biMaximize));
    if (flags != windowFlags())
        setWindowFlags(flags);
}

void TForm::setID(const QString &Value)
{
    // An unchanged value emits nothing. Otherwise the before signal carries the old text, and the
    // number is derived from the new text by Txt.DigitsToInt with 0 as fallback.
    if (Value == fID)
        return;
    emit OnBeforeChangeID(this, fID);
    fID = Value;
    fiID = Txt.DigitsToInt(Value, 0);
    emit OnAfterChangeID(this, fID);
}

void TForm::setiID(std::int32_t Value)
{
    if (Value == fiID)
        return;
    emit OnBeforeChangeID(this, fID);
    fiID = Value;
    // The text is rewritten from the number, so 42 becomes "42".
    fID = QString::number(Value);
    emit OnAfterChangeID(this, fID);
}

void TForm::attachTitleBar()
{
    // The map is cleared and rebuilt on each activation, so chrome widgets created since the last
    // one are found.
    m_withTitle = false;
    m_chrome.clear();
    for (const char16_t *name : kTitleNames) {
        const QString title = QString::fromUtf16(name);
        if (auto *widget = ownChild(title))
            attachTitle(widget, title);
    }
    struct Button
    {
        const char16_t *suffix;
        Chrome role;
        TBorderIcon icon;
        const char16_t *hint;
    };
    static constexpr Button kButtons[] = {{u"Minimizar", Chrome::Minimize, biMinimize, u"Minimizar"},
                                          {u"Maximizar", Chrome::Maximize, biMaximize, u"Restaurar"},
                                          {u"Restaurar", Chrome::Maximize, biMaximize, u"Restaurar"},
                                          {u"Fechar", Chrome::Close, biSystemMenu, u"Fechar"}};
    // Both prefixes are tried with each suffix, so bt_Fechar and img_Fechar both map to Close.
    // Maximizar and Restaurar share the Maximize role.
    for (const char16_t *prefix : {u"img_", u"bt_"}) {
        for (const Button &b : kButtons) {
            const QString name = QString::fromUtf16(prefix) + QString::fromUtf16(b.suffix);
            if (auto *control = ownChild(name))
                attachButton(control, b.role, b.icon, QString::fromUtf16(b.hint));
        }
    }
    restoreNormalCursor();
}

// A widget of this window itself with that name: the children of a dialog opened over the
// window carry the same names and must not become this window's title bar.
QWidget *TForm::ownChild(const QString &name) const
{
    for (QWidget *widget : findChildren<QWidget *>(name)) {
        if (widget->window() == this)
            return widget;
    }
    return nullptr;
}

// A label shows the window caption over the window's own background; a panel (or a label named
// as one) is the blue strip, its caption hidden in its own colour when named "pl_".
void TForm::attachTitle(QWidget *title, const QString &name)
{
    tc = title;
    auto *label = qobject_cast<QLabel *>(title);
    // A QLabel named "lb_..." stays a caption over the window's background. A non-label widget is
    // always styled as a strip, with white text for "lb_" names and text in the strip's own colour
    // for "pl_" names.
    const bool asPanel = !label || name.contains(u"pl_", Qt::CaseInsensitive);
    if (label)
        label->setText(windowTitle());
    if (asPanel) {
        if (label)
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setColour(title, QPalette::Window, kCorTitulo);
        title->setAutoFillBackground(true);
        if (name.contains(u"pl_", Qt::CaseInsensitive))
            setColour(title, QPalette::WindowText, kCorTitulo);
        else if (name.contains(u"lb_", Qt::CaseInsensitive))
            setColour(title, QPalette::WindowText, Qt::white);
    } else {
        title->setAutoFillBackground(false);
    }
    m_chrome.insert(title, Chrome::Title);
    title->installEventFilter(this);
    m_withTitle = true;
}

void TForm::attachButton(QWidget *control, Chrome role, TBorderIcon icon, const QString &hint)
{
    tc = control;
    // Shown only when its border icon is on, so a form without biMinimize hides both minimize
    // controls.
    control->setVisible(borderIcons().testFlag(icon));
    control->setToolTip(hint);
    m_chrome.insert(control, role);
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        const auto slot = role == Chrome::Minimize   ? &TForm::MinimizarOnClick
                          : role == Chrome::Maximize ? &TForm::RestaurarOnClick
                                                     : &TForm::FecharOnClick;
        // UniqueConnection keeps repeated activations from stacking clicks. Other widgets, such as
        // images, are clicked through the event filter instead.
        connect(button, &QAbstractButton::clicked, this, slot, Qt::UniqueConnection);
    } else {
        control->installEventFilter(this);
    }
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    const auto it = m_chrome.constFind(watched);
    // Only registered chrome widgets are looked at; anything the chrome code declines goes on to
    // QDialog.
    if (it != m_chrome.cend() && chromeEvent(watched, it.value(), event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TForm::chromeEvent(QObject *watched, Chrome role, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // On the title, a press starts a drag only in the normal state, and only a left press is
    // consumed. Whether a move or release is consumed is whatever m_mover answers.
    if (role == Chrome::Title) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            TituloOnMouseDown(mouse);
            return mouse->button() == Qt::LeftButton;
        case QEvent::MouseMove:
            return m_mover.move(mouse);
        case QEvent::MouseButtonRelease:
            return m_mover.release(mouse);
        case QEvent::MouseButtonDblClick:
            TituloOnDlbClick();
            return true;
        default:
            return false;
        }
    }
    // Buttons act on a left release inside their own rect, so releasing outside cancels the click.
    if (event->type() != QEvent::MouseButtonRelease || mouse->button() != Qt::LeftButton ||
        !static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()))
        return false;
    if (role == Chrome::Minimize)
        MinimizarOnClick();
    else if (role == Chrome::Maximize)
        RestaurarOnClick();
    else
        FecharOnClick();
    return true;
}

void TForm::TituloOnMouseDown(QMouseEvent *event)
{
    if (isNormalState(this))
        m_mover.press(event);
}

void TForm::TituloOnDlbClick()
{
    // A double-click on the title toggles maximize only when the maximize icon is on.
    if (borderIcons().testFlag(biMaximize))
        RestaurarOnClick();
}

void TForm::MinimizarOnClick()
{
    if (!borderIcons().testFlag(biMinimize))
        return;
    // Minimizes every visible top-level window of the application, not just this one.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->showMinimized();
    }
}

void TForm::RestaurarOnClick()
{
    // Normal goes to maximized; any other state goes back to normal.
    if (isNormalState(this))
        showMaximized();
    else
        showNormal();
}

void TForm::FecharOnClick()
{
    if (!borderIcons().testFlag(biSystemMenu))
        return;
    // Closing the main form asks the user first; other forms close at once.
    if (this == mainForm() && !Dlg.Confirmacao(QStringLiteral("Voce deseja realmente sair do sistema?"), 16))
        return;
    close();
}

void TForm::restoreNormalCursor()
{
    // Pops every stacked override cursor, however deep the nesting.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        attachTitleBar();
}

void TForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    restoreNormalCursor();
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Not a dialog to the user: Escape and Enter do not close the window.
    QWidget::keyPressEvent(event); // skips QDialog on purpose
}

// Qt gives the wheel to the control under the pointer and passes it up while controls decline
// it; when it reaches the window, the focused control gets a turn.
void TForm::wheelEvent(QWheelEvent *event)
{
    QWidget *focused = focusWidget();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(focused))
        focused = area->viewport(); // scroll areas take the wheel through their viewport
    // The flag stops recursion: if the forwarded event is declined and climbs back to this window,
    // it goes to QDialog instead of being forwarded again.
    if (m_forwardingWheel || !focused || focused == this) {
        QDialog::wheelEvent(event);
        return;
    }
    m_forwardingWheel = true;
    QWheelEvent forwarded(focused->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                          event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                          event->source());
    QApplication::sendEvent(focused, &forwarded);
    m_forwardingWheel = false;
    // The original event is accepted only if the focused control accepted the copy.
    event->setAccepted(forwarded.isAccepted());
}

int TForm::runModal(TForm *window)
{
    // Takes ownership: the window is deleted after exec, and the caller must not touch it again.
    const int result = window->exec();
    delete window;
    return result;
}

bool TForm::continuar()
{
    return exec() == QDialog::Accepted;
}

bool TForm::continuar(const QString &sID)
{
    // The ID is set directly, without the change signals. After exec, the window is queued for
    // deletion by finalizar.
    fID = sID;
    fiID = Txt.DigitsToInt(sID, 0);
    const bool answer = continuar();
    finalizar();
    return answer;
}

void TForm::finalizar()
{
    deleteLater();
}

QRect TForm::printArea(int W, int H)
{
    // Margins are a fifth of an eighth of the width and a quarter of an eighth of the height. For
    // W=4800 and H=6400, w8=600 gives a=120 and h8=800 gives b=200, so the rect spans (120,200) to
    // (4679,6199). For h8=6, 1.5 rounds to 2.
    const int w8 = W / 8;
    const int h8 = H / 8;
    // Halves go to the even neighbour, as the original rounding did.
    const int a = int(std::nearbyint(w8 * 0.2));
    const int b = int(std::nearbyint(h8 * 0.25));
    return QRect(QPoint(a, b), QPoint(W - a - 1, H - b - 1));
}

bool TForm::ImprimirForm(TPrintScale aScale, QPrinter *printer)
{
    const PrintGuard guard(this, false);
    QPrinter fallback(QPrinter::HighResolution);
    QPrinter &target = printer ? *printer : fallback;
    const QPixmap image = grab();
    QSize size = image.size();
    // Proportional scales the pixel size by printer dpi over screen dpi: an 800-pixel grab at 96
    // dpi, on a 1200-dpi printer, becomes 10000. PrintToFit fills the page, keeping the aspect.
    // Any other scale prints pixel for pixel.
    if (aScale == poProportional) {
        const qreal screenDpi = logicalDpiX() * image.devicePixelRatio();
        size = (QSizeF(size) * (target.resolution() / screenDpi)).toSize();
    } else if (aScale == poPrintToFit) {
        size = size.scaled(target.width(), target.height(), Qt::KeepAspectRatio);
    }
    return printImage(target, image, QRect(QPoint(0, 0), size));
}

bool TForm::ImprimirForm(QPageLayout::Orientation aOrientation, QPrinter *printer)
{
    // Unlike the scaled print, this clears focus and scales the grab into the margins of
    // printArea.
    const PrintGuard guard(this, true);
    QPrinter fallback(QPrinter::HighResolution);
    QPrinter &target = printer ? *printer : fallback;
    const QPixmap image = grab();
    target.setPageOrientation(aOrientation);
    return printImage(target, image, printArea(target.width(), target.height()));
}

bool TForm::printImage(QPrinter &printer, const QPixmap &image, const QRect &target)
{
    QPainter painter;
    // Returns false when the printer can't be opened. Otherwise the result of ending the page is
    // returned.
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image);
    return painter.end();
}
