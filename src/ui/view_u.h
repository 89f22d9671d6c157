#pragma once

#include "FromForm.h"

#include <QFlags>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class EditorOverlay;
class QKeyEvent;
class QLabel;
class QWindow;
class QsciScintilla;

// The raw-file viewer: the submission file as stored, read-only, with line numbers, a red guide
// after column 375 and a status line with the caret's line and column, the selection size and
// the length of the caret's line; beside it the field of the layout under the caret. Ctrl+G goes
// to a line. Modal, freed when closed.
class TView : public TForm
{
    Q_OBJECT

public:
    enum TStatusChange { scAll = 0x1, scCaretX = 0x2, scCaretY = 0x4, scSelection = 0x8 };
    Q_DECLARE_FLAGS(TStatusChanges, TStatusChange)

    static constexpr int kGuideColumn = 375;
    // Characters of one line that are shown; the rest of a longer line is counted, not shown.
    static constexpr int kShownColumns = 10000;

    // A line cut for display (from 0) and its whole length in characters.
    struct CutLine
    {
        std::int64_t line;
        std::int64_t columns;
    };

    explicit TView(QWidget *parent = nullptr);
    ~TView() override;

    // Loads the file (blanks around the name trimmed) and shows it modally; the viewer is freed
    // when it closes. A file that is missing, unreadable or not UTF-8 raises an ESisErro with a
    // Portuguese message before anything is shown.
    static void open(const QString &pFilename);

    // Fills the editor with the file's lines, joined with CR LF. Raises ESisErro on failure.
    void loadFile(const QString &path);

    QsciScintilla *const arq;
    QLabel *const pl_Memo;
    QLabel *const lb_Campo; // "Campo: Nascimento (201–208)"

    // The caret to the start of the line (from 1), the line brought to the middle.
    void vaiParaLinha(long linha);

public slots:
    void arqStatusChange(TView::TStatusChanges changes);
    void img_RestaurarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Caret
    {
        long line = 0;   // from 0
        long column = 0; // characters from the line start, virtual space included
    };

    void FormCreate();
    void FormShow();
    void FormActivate();
    void setUpEditor();
    void bindColumnSelectionKeys();
    void fitLineNumbers();
    void onUpdateUi(int updated);
    void onFocusWindowChanged(QWindow *now);
    void showContextMenu(const QPoint &at);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportMouse(QEvent *event);
    void selectWordAt(const QPoint &at);
    bool isOwnWindow(const QWindow *window) const;
    static bool isEditingKey(const QKeyEvent *key);

    Caret caret() const;
    long characters(long from, long to) const;
    long selectionSize() const;
    QString statusText() const;
    QString fieldText() const;

    TStatusChanges m_changes;
    Caret m_lastCaret{-1, -1};
    bool m_ascii = true; // every character one byte: positions count characters
    bool m_activated = false;
    QPointer<QWindow> m_previousFocus;
    std::vector<CutLine> m_cut; // in line order
    EditorOverlay *m_overlay = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TView::TStatusChanges)
