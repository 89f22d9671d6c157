/*
 * TCaptionKey holds the label's text, font, margins and key, and emits changed() when one of them
 * is set. The button listens to that signal: it binds itself again in KeyDispatcher under the Qt
 * form of the key, then repaints. The label is painted over the normal QToolButton drawing, in the
 * top right corner. The button is bound when built and unbound when destroyed. It is refreshed in
 * the dispatcher after enabling, reparenting and showing.
 */
#include "PngSpeedButtonKeyLabel.h"

#include "KeyDispatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

// The label colour starts as the palette's disabled text colour.
TCaptionKey::TCaptionKey(QObject *parent)
    : QObject(parent), FFontColor(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text))
{}

// Assigns and emits only when the value differs, so setting the same value twice causes no
// rebinding or repaint.
template <class T> void TCaptionKey::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void TCaptionKey::setCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    bool found = false;
    // The key is looked up by its name with a "vk" prefix: "F10" becomes "vkF10". When no key has
    // that name, the key is whatever fromName returned and the caption becomes vkNONE's name.
    // Unlike assign(), a different caption always emits changed().
    FVirtualKey = VirtualKeys::fromName(QStringLiteral("vk") + Value, &found);
    FCaption = found ? Value : VirtualKeys::name(vkNONE);
    emit changed();
}

void TCaptionKey::setCaptionText(const QString &Value)
{
    // Clears the key and always emits, even when the text is unchanged.
    FVirtualKey = vkNONE;
    FCaption = Value;
    emit changed();
}

void TCaptionKey::setFontName(const QString &Value)
{
    assign(FFontName, Value);
}

void TCaptionKey::setFontSize(std::uint8_t Value)
{
    assign(FFontSize, Value);
}

void TCaptionKey::setFontColor(const QColor &Value)
{
    assign(FFontColor, Value);
}

void TCaptionKey::setFontStyle(TFontStyles Value)
{
    assign(FFontStyle, Value);
}

void TCaptionKey::setMargimX(std::int16_t Value)
{
    assign(FMargimX, Value);
}

void TCaptionKey::setMargimY(std::int16_t Value)
{
    assign(FMargimY, Value);
}

void TCaptionKey::setVirtualKey(TVirtualKey Value)
{
    assign(FVirtualKey, Value);
}

QFont TCaptionKey::font() const
{
    QFont result(FFontName);
    // A size of 0 keeps QFont's default point size.
    if (FFontSize > 0)
        result.setPointSize(FFontSize);
    result.setBold(FFontStyle.testFlag(fsBold));
    result.setItalic(FFontStyle.testFlag(fsItalic));
    result.setUnderline(FFontStyle.testFlag(fsUnderline));
    result.setStrikeOut(FFontStyle.testFlag(fsStrikeOut));
    return result;
}

TPngSpeedButtonKeyLabel::TPngSpeedButtonKeyLabel(QWidget *parent)
    : QToolButton(parent), FCaptionKey(new TCaptionKey(this))
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(FCaptionKey, &TCaptionKey::changed, this, &TPngSpeedButtonKeyLabel::captionKeyChanged);
    // The button is bound at once under the default key (vkF1).
    KeyDispatcher::bind(this, VirtualKeys::qtKey(FCaptionKey->VirtualKey()));
}

TPngSpeedButtonKeyLabel::~TPngSpeedButtonKeyLabel()
{
    KeyDispatcher::unbind(this);
}

void TPngSpeedButtonKeyLabel::captionKeyChanged()
{
    KeyDispatcher::bind(this, VirtualKeys::qtKey(FCaptionKey->VirtualKey()));
    update();
}

void TPngSpeedButtonKeyLabel::setPngImage(const QPixmap &picture)
{
    m_picture = picture;
    QIcon icon(picture);
    // Qt uses this second pixmap whenever the button is disabled.
    icon.addPixmap(disabledPicture(picture), QIcon::Disabled);
    setIcon(icon);
}

QPixmap TPngSpeedButtonKeyLabel::disabledPicture(const QPixmap &picture)
{
    // Converted to ARGB32 so each scan line can be read as QRgb. Each pixel becomes its grey value
    // with half its alpha, so an opaque pixel ends at alpha 127.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Keeps the source ratio; without it, a high-DPI picture would show at twice its size.
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

void TPngSpeedButtonKeyLabel::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QFont font = FCaptionKey->font();
    painter.setFont(font);
    painter.setPen(FCaptionKey->FontColor());
    const QFontMetrics metrics(font);
    const QString caption = FCaptionKey->Caption();
    // Right-aligns the caption MargimX from the right edge; adding the ascent puts the text top
    // MargimY below the top. Width 80, an advance of 20 and margin 5 give x = 55.
    const int x = width() - metrics.horizontalAdvance(caption) - FCaptionKey->MargimX();
    painter.drawText(QPoint(x, FCaptionKey->MargimY() + metrics.ascent()), caption);
}

bool TPngSpeedButtonKeyLabel::event(QEvent *event)
{
    // The base class runs first, so the refresh sees the new enabled state or parent.
    const bool result = QToolButton::event(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange)
        KeyDispatcher::refresh(this);
    return result;
}

void TPngSpeedButtonKeyLabel::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    KeyDispatcher::refresh(this); // an ancestor may have moved to another window since the key was bound
}
