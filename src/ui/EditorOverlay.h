#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class QsciScintilla;

// Paints what Scintilla cannot over a read-only editor: a gradient behind the line numbers of
// margin 0 (the numbers drawn again on it) and the caret as a horizontal bar under the character
// (a lower half block in overwrite mode). The editor's own caret is hidden. Lies over the
// editor's viewport, a sibling of it so that Scintilla's scrolling never moves it, and lets every
// mouse event through.
class EditorOverlay final : public QWidget
{
public:
    explicit EditorOverlay(QsciScintilla *editor);

    // The gradient's ends, left to right.
    void setGutterColours(const QColor &left, const QColor &right);

    // The caret's cell in viewport coordinates (empty when it is off screen), and whether the bar
    // is drawn in this phase of the blink.
    QRect caretRect() const;
    bool caretShown() const { return m_caretOn && hasEditorFocus(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void restartBlink();
    bool hasEditorFocus() const;
    void paintGutter(QPainter &painter, int width) const;
    long send(unsigned int message, unsigned long w = 0, long l = 0) const;

    QsciScintilla *const m_editor;
    QColor m_left{Qt::white};
    QColor m_right{0xEC, 0xE9, 0xD9};
    QTimer m_blink;
    bool m_caretOn = true;
};
