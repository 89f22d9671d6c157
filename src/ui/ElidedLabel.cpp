/*
 * Paints a label's text elided in the middle to fit its contents width, leaving text() whole. The
 * Ignored horizontal policy and the zero minimum width let layouts shrink it below the text's
 * length.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QRect ElidedLabel::textRect() const
{
    const QString shown = shownText();
    if (shown.isEmpty())
        return {};
    // Uses the same shortened string, font and alignment as paintEvent, so the rectangle matches
    // what is painted.
    return style()->itemTextRect(fontMetrics(), contentsRect(), int(alignment()), isEnabled(), shown);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}
