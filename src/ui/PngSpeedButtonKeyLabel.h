#pragma once

#include "VirtualKey.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QToolButton>

#include <cstdint>

// The key label of a command button: its text, font and place, and the key that fires the button.
// changed() is the change callback: it is emitted only when a value really changes.
class TCaptionKey : public QObject
{
    Q_OBJECT

public:
    enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    explicit TCaptionKey(QObject *parent = nullptr);

    QString Caption() const { return FCaption; }
    // "F10" makes the key F10; a text that names no key leaves no key and the caption "vkNONE".
    void setCaption(const QString &Value);
    // A label that names no single key ("Ctrl+S"): painted as given, bound to no key; the
    // window's own shortcut clicks the button.
    void setCaptionText(const QString &Value);
    QString FontName() const { return FFontName; }
    void setFontName(const QString &Value);
    std::uint8_t FontSize() const { return FFontSize; }
    void setFontSize(std::uint8_t Value);
    QColor FontColor() const { return FFontColor; }
    void setFontColor(const QColor &Value);
    TFontStyles FontStyle() const { return FFontStyle; }
    void setFontStyle(TFontStyles Value);
    std::int16_t MargimX() const { return FMargimX; }
    void setMargimX(std::int16_t Value);
    std::int16_t MargimY() const { return FMargimY; }
    void setMargimY(std::int16_t Value);
    TVirtualKey VirtualKey() const { return FVirtualKey; }
    void setVirtualKey(TVirtualKey Value);

    // The label's font, ready for painting.
    QFont font() const;

signals:
    void changed();

private:
    template <class T> void assign(T &field, const T &value);

    std::uint8_t FFontSize = 7;
    TFontStyles FFontStyle = fsBold;
    std::int16_t FMargimX = 5;
    std::int16_t FMargimY = 5;
    QString FFontName = QStringLiteral("Arial");
    QString FCaption = QStringLiteral("F1");
    QColor FFontColor;
    TVirtualKey FVirtualKey = vkF1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCaptionKey::TFontStyles)

// A flat picture button that paints its key's name in the top right corner and clicks itself
// when that key is pressed anywhere in the program.
class TPngSpeedButtonKeyLabel : public QToolButton
{
    Q_OBJECT

public:
    explicit TPngSpeedButtonKeyLabel(QWidget *parent = nullptr);
    ~TPngSpeedButtonKeyLabel() override;

    TCaptionKey *CaptionKey() const { return FCaptionKey; }
    // The picture; a disabled button shows it grey and faded.
    void setPngImage(const QPixmap &picture);
    QPixmap PngImage() const { return m_picture; }

    // The grey, half-transparent form of a picture.
    static QPixmap disabledPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void captionKeyChanged();

    TCaptionKey *FCaptionKey;
    QPixmap m_picture;
};
