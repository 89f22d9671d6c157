#pragma once

#include <QLabel>

// A one-line label that shortens a text too long for it in the middle with an ellipsis; text()
// keeps the whole text.
class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // Where the text is drawn, as shortened to fit; empty when there is no text.
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText() const;
};
