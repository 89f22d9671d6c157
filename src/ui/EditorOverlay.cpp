/*
 * Keeps a transparent widget matched to the editor's viewport and paints on it the gradient gutter
 * with its line numbers and a bar caret, with Scintilla's own caret made invisible. Event filters
 * on the editor and its viewport redo the geometry on resize, move and show, and restart the blink
 * on focus changes. SCN_UPDATEUI repaints the gutter after a scroll or a content change and
 * restarts the blink when the selection moves. The caret's position is never stored: paintEvent
 * reads it from Scintilla through caretRect each time, and the timer only flips m_caretOn.
 */
#include "EditorOverlay.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace {

using Sci = QsciScintillaBase;

constexpr int kNumberPadding = 3; // pixels right of the numbers, as Scintilla leaves them
// Thickness in pixels of the caret bar drawn in insert mode.
constexpr int kBarHeight = 2;

} // namespace

EditorOverlay::EditorOverlay(QsciScintilla *editor) : QWidget(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("editorOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_editor->SendScintilla(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_INVISIBLE);
    // The viewport is watched for its geometry, the editor for focus; focus changes on either
    // restart the blink.
    m_editor->viewport()->installEventFilter(this);
    m_editor->installEventFilter(this);
    // Each tick repaints only the caret's cell.
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update(caretRect());
    });
    // Only what changed is painted again: the viewport under the overlay repaints with it.
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        const QRect before = caretRect();
        if (updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_CONTENT))
            update(0, 0, int(send(Sci::SCI_GETMARGINWIDTHN, 0)), height());
        if (updated & Sci::SC_UPDATE_SELECTION)
            restartBlink();
        update(before);
    });
    follow();
}

void EditorOverlay::setGutterColours(const QColor &left, const QColor &right)
{
    m_left = left;
    m_right = right;
    update();
}

long EditorOverlay::send(unsigned int message, unsigned long w, long l) const
{
    return m_editor->SendScintilla(message, w, l);
}

void EditorOverlay::follow()
{
    setGeometry(m_editor->viewport()->geometry());
    raise();
}

bool EditorOverlay::hasEditorFocus() const
{
    return m_editor->hasFocus() || m_editor->viewport()->hasFocus();
}

void EditorOverlay::restartBlink()
{
    // Any move or focus change shows the caret at once; cursorFlashTime is a full on-off cycle, so
    // each toggle takes half of it, and a value of 0 or less, or no focus, stops blinking.
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasEditorFocus())
        m_blink.start(flash / 2);
    else
        m_blink.stop();
    update(caretRect());
}

QRect EditorOverlay::caretRect() const
{
    long position;
    long virtualSpace;
    // A rectangular selection keeps its caret separately from the main selection.
    if (send(Sci::SCI_SELECTIONISRECTANGLE)) {
        position = send(Sci::SCI_GETRECTANGULARSELECTIONCARET);
        virtualSpace = send(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    } else {
        position = send(Sci::SCI_GETCURRENTPOS);
        virtualSpace = send(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, send(Sci::SCI_GETMAINSELECTION));
    }
    const long line = send(Sci::SCI_LINEFROMPOSITION, position);
    const int cell = int(m_editor->SendScintilla(Sci::SCI_TEXTWIDTH, std::uintptr_t(Sci::STYLE_DEFAULT), " "));
    // Virtual space places the caret past the end of the line: 3 virtual spaces with an 8-pixel
    // cell add 24 pixels.
    const int x = int(send(Sci::SCI_POINTXFROMPOSITION, 0, position)) + int(virtualSpace) * cell;
    const int y = int(send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const QRect r(x, y, cell, int(send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))));
    int textStart = 0;
    // Margins 0 to 4 together mark where the text starts; a caret scrolled under them yields an
    // empty rectangle, as does one outside the overlay.
    for (int margin = 0; margin < 5; ++margin)
        textStart += int(send(Sci::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin)));
    if (r.left() < textStart || !rect().intersects(r))
        return {};
    return r;
}

void EditorOverlay::paintGutter(QPainter &painter, int width) const
{
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, m_left);
    gradient.setColorAt(1, m_right);
    painter.fillRect(QRect(0, 0, width, height()), gradient);

    painter.setFont(m_editor->font());
    painter.setPen(Qt::black);
    const long lines = send(Sci::SCI_GETLINECOUNT);
    const int lineHeight = int(send(Sci::SCI_TEXTHEIGHT, 0));
    if (lineHeight <= 0)
        return;
    // The first visible display line is mapped back to a document line before numbering.
    const long first = send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(send(Sci::SCI_GETFIRSTVISIBLELINE)));
    const int top = int(send(Sci::SCI_POINTYFROMPOSITION, 0, send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first))));
    for (long line = first, y = top; line < lines && y < height(); ++line, y += lineHeight)
        painter.drawText(QRect(0, int(y), width - kNumberPadding, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(line + 1));
}

void EditorOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int gutter = int(send(Sci::SCI_GETMARGINWIDTHN, 0));
    if (gutter > 0)
        paintGutter(painter, gutter);
    if (!caretShown())
        return;
    const QRect cell = caretRect();
    if (cell.isEmpty())
        return;
    // With a 16-pixel cell, overwrite mode fills its lower 8 rows and insert mode only its bottom
    // 2.
    const QRect bar = send(Sci::SCI_GETOVERTYPE) ? cell.adjusted(0, cell.height() / 2, 0, 0)
                                                  : QRect(cell.left(), cell.bottom() - kBarHeight + 1, cell.width(), kBarHeight);
    painter.fillRect(bar, Qt::black);
}

bool EditorOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        // Only the viewport's geometry moves the overlay; the same events on the editor are
        // ignored.
        if (watched == m_editor->viewport())
            follow();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        restartBlink();
        break;
    default:
        break;
    }
    // Nothing is consumed: every event still reaches its target.
    return QWidget::eventFilter(watched, event);
}
