/*
 * GUI tests for the TView file viewer: the file's bytes are written to a temporary folder, shown
 * in a live window, then driven by keys, mouse events or raw Scintilla messages. Results are read
 * back from the editor arq, the clipboard and the labels pl_Memo (status text built by status())
 * and lb_Campo. show() loads, exposes and settles a viewer, and settle() must run after each
 * action so Scintilla's caret and selection updates reach the status text. Cases cover read-only
 * editing, CR LF line joining, column selection, status counts, window activation, painting, long
 * lines, files that TView::open refuses, the field under the caret and Ctrl+G.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Plataforma.h"

#include "PerguntaLinha.h"
#include "view_u.h"

#include "pipeline/DetalheRecusa.h"
#include "submission/Utf8LineReader.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Sci = QsciScintillaBase;

// One repeated ASCII character, so the line's length in characters equals its length in bytes.
QByteArray columns(int n, char fill = 'A')
{
    return QByteArray(n, fill);
}

// Every line, the last included, gets the end, so the file always ends with one.
QByteArray lines(const QList<QByteArray> &list, const QByteArray &end = "\r\n")
{
    QByteArray bytes;
    for (const QByteArray &line : list)
        bytes += line + end;
    return bytes;
}

// Expected status text, line and column right-aligned to width 7: status(1, 1, 0, 375) gives "
// 1:      1   |  Selecionado: 0  |  Colunas: 375".
QString status(long line, long column, long selected, long lineColumns)
{
    return QString::asprintf("%7ld:%7ld   |  Selecionado: %ld  |  Colunas: %ld", line, column, selected, lineColumns);
}

} // namespace

class TestView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every show() call writes under the same default name in m_dir and gets back the path of the
    // written file.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("remessa.txt"))
    {
        return escreveArquivo(m_dir, name, bytes);
    }

    // A viewer shown without its modal loop, so the test can drive it.
    std::unique_ptr<TView> show(const QByteArray &bytes)
    {
        // Held by unique_ptr, so the viewer is destroyed when the test function returns.
        auto view = std::make_unique<TView>();
        view->loadFile(write(bytes));
        view->show();
        // Later pixel and mouse positions need a real window, so the run stops rather than going
        // on without one.
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("viewer not shown");
        settle(*view);
        return view;
    }

    // Scintilla tells caret and selection changes when it next paints.
    static void settle(TView &view)
    {
        // A synchronous repaint makes Scintilla report its changes now; processEvents then
        // delivers the queued updates to the labels.
        view.arq->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    static long send(TView &view, unsigned int message, unsigned long w = 0, long l = 0)
    {
        return view.arq->SendScintilla(message, w, l);
    }

    // The editor text back as UTF-8 bytes, to compare with the bytes written.
    static QByteArray text(TView &view) { return view.arq->text().toUtf8(); }

private slots:
    // Every test writes into this folder, so a failed creation stops the run here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // "Colunas" is the caret line's length in characters; the guide sits after column 375.
    void lineColumns_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("374") << columns(374) << 374;
        QTest::newRow("375") << columns(375) << 375;
        QTest::newRow("376") << columns(376) << 376;
        // The fixture's line holds 375 characters although the accented name takes more bytes.
        QTest::newRow("accents count one") << LinhaRemessa().nome("CONCEIÇÃO ÂNGELA").utf8() << 375;
        QTest::newRow("NUL kept") << QByteArray("A\0B", 3) << 3;
    }
    void lineColumns()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        auto view = show(lines({line, line, line}));
        // The guide line sits at the TView::kGuideColumn column.
        QCOMPARE(view->arq->edgeColumn(), TView::kGuideColumn);
        QCOMPARE(send(*view, Sci::SCI_GETLINECOUNT), 3L);
        for (long i = 0; i < 3; ++i) {
            send(*view, Sci::SCI_GOTOLINE, static_cast<unsigned long>(i));
            settle(*view);
            QCOMPARE(view->pl_Memo->text(), status(i + 1, 1, 0, expected));
        }
        // SCI_LINELENGTH counts bytes with the CR LF, hence the line's byte size plus 2.
        QCOMPARE(send(*view, Sci::SCI_LINELENGTH, 0), long(line.size()) + 2);
    }

    // Whatever the file's line ends, the lines are joined with CR LF; a final end adds no line.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("shown");
        // The shown text never ends with a line end, and LF, lone CR and CR LF all become CR LF.
        QTest::newRow("CR LF") << QByteArray("AB\r\nC\r\n") << QByteArray("AB\r\nC");
        QTest::newRow("LF") << QByteArray("AB\nC\n") << QByteArray("AB\r\nC");
        QTest::newRow("CR, no final end") << QByteArray("AB\rC") << QByteArray("AB\r\nC");
        // The UTF-8 byte order mark is not shown.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF"
                                           "AB\nC")
                             << QByteArray("AB\r\nC");
        QTest::newRow("blank lines kept") << QByteArray("\nAB\n\n") << QByteArray("\r\nAB\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, shown);
        auto view = show(bytes);
        QCOMPARE(text(*view), shown);
        // Nothing before the first character of line 1.
        QCOMPARE(view->pl_Memo->text(), status(1, 1, 0, shown.indexOf('\r') < 0 ? shown.size() : shown.indexOf('\r')));
    }

    void readOnly_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("typing") << 0;
        QTest::newRow("paste") << 1;
        QTest::newRow("delete and backspace") << 2;
        QTest::newRow("cut") << 3;
        QTest::newRow("drop") << 4;
    }
    void readOnly()
    {
        QFETCH(int, action);
        // Two 375-column lines give every action text to change if editing were allowed.
        const QByteArray bytes = lines({columns(375), columns(375, 'B')});
        auto view = show(bytes);
        QWidget *target = view->arq->viewport();
        // A selection from 5 to 15 gives cut, delete and typing something to replace.
        send(*view, Sci::SCI_SETSEL, 5, 15);
        // A non-empty clipboard so a paste would insert something.
        QGuiApplication::clipboard()->setText(QStringLiteral("COLADO"));
        switch (action) {
        case 0:
            QTest::keyClicks(view->arq, QStringLiteral("XYZ"));
            QTest::keyClick(view->arq, Qt::Key_Return);
            break;
        case 1:
            QTest::keyClick(view->arq, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(view->arq, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case 2:
            QTest::keyClick(view->arq, Qt::Key_Delete);
            QTest::keyClick(view->arq, Qt::Key_Backspace);
            break;
        case 3:
            QTest::keyClick(view->arq, Qt::Key_X, Qt::ControlModifier);
            break;
        case 4: {
            QMimeData mime;
            mime.setText(QStringLiteral("SOLTO"));
            const QPointF at(60, 5);
            // The drag enter is sent before the drop, as a real drag does, so a drop would be
            // accepted if the viewer took one.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            break;
        }
        }
        settle(*view);
        // chopped(2) drops the final CR LF, which the viewer never shows.
        QCOMPARE(text(*view), bytes.chopped(2));
        QCOMPARE(send(*view, Sci::SCI_GETANCHOR), 5L); // the selection stays too
        QCOMPARE(send(*view, Sci::SCI_GETCURRENTPOS), 15L);
    }

    void copy_givesTheColumnSelection()
    {
        auto view = show(lines({"0123456789", "abcdefghij"}));
        send(*view, Sci::SCI_GOTOPOS, 2);
        send(*view, Sci::SCI_CHOOSECARETX); // the column that Down keeps
        // Shift with the arrows makes a column selection: Down then two Rights cover columns 2-3
        // of both lines.
        QTest::keyClick(view->arq, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view->arq, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view->arq, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view->arq, Qt::Key_C, Qt::ControlModifier);
        // Each copied row ends with CR LF, the last one too.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("23\r\ncd\r\n"));
    }

    // The status text: caret line and column from 1, the selection as a stream distance with
    // line ends of two, the caret line's length.
    void statusText_data()
    {
        QTest::addColumn<QList<int>>("keys"); // Qt keys; negative: with Shift
        QTest::addColumn<QString>("expected");
        QTest::newRow("caret at 1,1") << QList<int>{} << status(1, 1, 0, 375);
        QTest::newRow("rectangle over two lines, columns 5-10")
            << QList<int>{Qt::Key_Right,  Qt::Key_Right,  Qt::Key_Right,  Qt::Key_Right,  -Qt::Key_Down, -Qt::Key_Right,
                          -Qt::Key_Right, -Qt::Key_Right, -Qt::Key_Right, -Qt::Key_Right, -Qt::Key_Right}
            << status(2, 11, 371 + 2 + 10, 375);
        // End then three Rights gives column 375+1+3 = 379, so the caret may move past the end of
        // the line.
        QTest::newRow("past the end of the line")
            << QList<int>{Qt::Key_End, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << status(1, 379, 0, 375);
        // The third line is one column shorter, 374.
        QTest::newRow("last line") << QList<int>{Qt::Key_Down, Qt::Key_Down} << status(3, 1, 0, 374);
    }
    void statusText()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        auto view = show(lines({columns(375), columns(375), columns(374)}));
        for (const int key : keys)
            QTest::keyClick(view->arq, Qt::Key(qAbs(key)), key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        settle(*view);
        QCOMPARE(view->pl_Memo->text(), expected);
    }

    void selectAll_countsLineEndsAsTwo()
    {
        auto view = show(lines({columns(375), LinhaRemessa().nome("JOÃO").utf8()}));
        // The caret starts at the end so select-all's own caret placement is what gets checked.
        send(*view, Sci::SCI_DOCUMENTEND);
        settle(*view);
        QTest::keyClick(view->arq, Qt::Key_A, Qt::ControlModifier);
        settle(*view);
        // The 375 of the second line are characters, not bytes, even with JOÃO in it.
        QCOMPARE(view->pl_Memo->text(), status(1, 1, 375 + 2 + 375, 375)); // Scintilla puts the caret at the start
    }

    void mouseDrag_selectsColumns()
    {
        auto view = show(lines({columns(375), columns(375)}));
        QWidget *area = view->arq->viewport();
        // Offsets of 2 and 4 pixels land inside the character cell rather than on its edge.
        const auto point = [&](long position) {
            return QPoint(int(send(*view, Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2,
                          int(send(*view, Sci::SCI_POINTYFROMPOSITION, 0, position)) + 4);
        };
        const long secondLine = send(*view, Sci::SCI_POSITIONFROMLINE, 1);
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, point(4));
        QTest::mouseMove(area, point(secondLine + 10));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, point(secondLine + 10));
        settle(*view);
        QVERIFY(send(*view, Sci::SCI_SELECTIONISRECTANGLE));
        // The mouse drag gives the same rectangle, and so the same 383, as the keyboard case.
        QCOMPARE(view->pl_Memo->text(), status(2, 11, 383, 375));
    }

    // A double click selects the word under the pointer, whatever the first click began.
    void doubleClick_selectsTheWord_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column"); // from 0, inside the word
        QTest::addColumn<QString>("word");
        QTest::newRow("first line") << 0 << 7 << QStringLiteral("BETA");
        QTest::newRow("far down, after a drag's anchor") << 2 << 14 << QStringLiteral("EPSILON");
        QTest::newRow("accented") << 1 << 1 << QStringLiteral("JOÃO");
    }
    void doubleClick_selectsTheWord()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, word);
        auto view = show(lines({"ALFA BETA GAMA", "JOÃO  DELTA", "ZETA     EPSILON  ETA"}));
        QWidget *area = view->arq->viewport();
        // SCI_FINDCOLUMN turns a character column into a document position, so the accented line
        // maps right too.
        const long position = send(*view, Sci::SCI_FINDCOLUMN, static_cast<unsigned long>(line), column);
        const QPoint at(int(send(*view, Sci::SCI_POINTXFROMPOSITION, 0, position)) + 2,
                        int(send(*view, Sci::SCI_POINTYFROMPOSITION, 0, position)) + 4);
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5)); // an anchor elsewhere
        QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, at);
        settle(*view);
        // A word selection is a stream selection, not a rectangle.
        QVERIFY(!send(*view, Sci::SCI_SELECTIONISRECTANGLE));
        QTest::keyClick(view->arq, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), word);
        // The count is the word's length in characters: 4 for JOÃO.
        QVERIFY(view->pl_Memo->text().contains(QStringLiteral("Selecionado: %1  |").arg(word.size())));
    }

    // Column selection from the keyboard with the editor's own keys too.
    void altShiftArrows_selectColumns()
    {
        auto view = show(lines({"0123456789", "abcdefghij"}));
        send(*view, Sci::SCI_GOTOPOS, 2);
        send(*view, Sci::SCI_CHOOSECARETX);
        // Alt+Shift+Down then Alt+Shift+Right give a one-column rectangle: "2" and "c".
        QTest::keyClick(view->arq, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(view->arq, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(view->arq, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2\r\nc\r\n"));
    }

    void marginClick_changesNothing()
    {
        auto view = show(lines({columns(375), columns(375)}));
        send(*view, Sci::SCI_GOTOPOS, 5);
        settle(*view);
        const QString before = view->pl_Memo->text();
        const int y = int(send(*view, Sci::SCI_POINTYFROMPOSITION, 0, send(*view, Sci::SCI_POSITIONFROMLINE, 1))) + 4;
        QTest::mouseClick(view->arq->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, y));
        settle(*view);
        QCOMPARE(send(*view, Sci::SCI_GETCURRENTPOS), 5L);
        QCOMPARE(send(*view, Sci::SCI_GETANCHOR), 5L);
        QCOMPARE(view->pl_Memo->text(), before);
    }

    // No character-counting accessible: a jump in a large file stays fast with a screen reader.
    void accessible_isPlain()
    {
        auto view = show(lines({columns(10)}));
        // Qt must find an accessible interface for the editor, yet with no text interface.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view->arq);
        QVERIFY(accessible);
        QVERIFY(!accessible->textInterface());
        QCOMPARE(accessible->role(), QAccessible::EditableText);
    }

    // The first activation maximises; a later one toggles only after another window of the
    // program had the focus, not on a return from another program.
    void activation_togglesMaximised()
    {
        auto view = show(lines({columns(10)}));
        // QTRY_VERIFY polls, since the window state changes after the activation is handled.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTRY_VERIFY(view->isMaximized());

        // A null focus window stands for the focus leaving to another program; coming back from
        // there must not toggle.
        emit qGuiApp->focusWindowChanged(nullptr); // another program
        emit qGuiApp->focusWindowChanged(view->windowHandle());
        QVERIFY(view->isMaximized());

        // A second window of this program takes the focus, so the later return to the viewer
        // toggles out of maximised.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTRY_VERIFY(!view->isMaximized());
    }

    // The viewer's own dialog (Ctrl+G) takes the focus and gives it back: no toggle.
    void activation_ownDialogKeepsTheState()
    {
        auto view = show(lines({columns(10)}));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTRY_VERIFY(view->isMaximized());
        QDialog dialog(view.get()); // still there when the focus comes back, as Ctrl+G's is
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.close();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Lets any pending toggle run before the state is checked.
        QCoreApplication::processEvents();
        QVERIFY(view->isMaximized());
    }

    // The caret is a bar under the character, drawn in black; the gutter fades from left to right.
    void caretAndGutter_painted()
    {
        auto view = show(lines({columns(375), columns(375)}));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->arq->setFocus();
        send(*view, Sci::SCI_GOTOPOS, 3);
        settle(*view);
        // Scintilla gives points relative to the viewport, so the viewport's offset inside the
        // grabbed editor is added.
        const QImage image = view->arq->grab().toImage();
        const QPoint origin = view->arq->viewport()->geometry().topLeft();
        const int x = int(send(*view, Sci::SCI_POINTXFROMPOSITION, 0, 3)) + origin.x();
        const int y = int(send(*view, Sci::SCI_POINTYFROMPOSITION, 0, 3)) + origin.y();
        const int height = int(send(*view, Sci::SCI_TEXTHEIGHT, 0));
        // The bottom row of the character cell is black, while its top row keeps the caret line's
        // background.
        QCOMPARE(image.pixelColor(x + 1, y + height - 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(x + 1, y + 1), QColor(0xEF, 0xED, 0xDE)); // no upright bar: the line's colour
        const int gutter = int(send(*view, Sci::SCI_GETMARGINWIDTHN, 0));
        // Sampled near the viewport's bottom, below the two text lines.
        const int below = origin.y() + view->arq->viewport()->height() - 4; // no number there
        // Allows two units per channel of rounding in the gradient.
        const auto perto = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
        };
        const QColor left = image.pixelColor(origin.x(), below);
        const QColor middle = image.pixelColor(origin.x() + gutter / 2, below);
        const QColor right = image.pixelColor(origin.x() + gutter - 1, below);
        QVERIFY2(perto(left, Qt::white), qPrintable(left.name()));
        QVERIFY2(perto(right, QColor(0xEC, 0xE9, 0xD9)), qPrintable(right.name()));
        // Blue falls from left to right, so the middle sample lies strictly between the ends.
        QVERIFY2(middle.blue() < left.blue() && middle.blue() > right.blue(), qPrintable(middle.name()));

        // Overwrite mode (Insert): the lower half of the cell.
        QTest::keyClick(view->arq, Qt::Key_Insert);
        settle(*view);
        const QImage overwrite = view->arq->grab().toImage();
        // Just below the cell's midpoint is now black, while the top stays the line colour.
        QCOMPARE(overwrite.pixelColor(x + 1, y + height / 2 + 1), QColor(Qt::black));
        QCOMPARE(overwrite.pixelColor(x + 1, y + 1), QColor(0xEF, 0xED, 0xDE));
    }

    // One line of more characters than are shown: cut for display (at a character, not a byte),
    // the whole length in the status line, the other lines whole.
    void longLine_cutForDisplay()
    {
        const int whole = TView::kShownColumns + 5000;
        // The two-byte Ã is the last shown character, so a cut by bytes would split it; the line
        // totals kShownColumns + 5000 characters.
        const QByteArray longLine = columns(TView::kShownColumns - 1) + "Ã" + columns(whole - TView::kShownColumns);
        auto view = show(lines({"ABC", longLine, "XYZ"}));
        QCOMPARE(send(*view, Sci::SCI_GETLINECOUNT), 3L);
        // The cut line keeps kShownColumns characters, one more byte for Ã, plus CR LF.
        QCOMPARE(send(*view, Sci::SCI_LINELENGTH, 1), long(TView::kShownColumns) + 1 + 2); // Ã is two bytes
        QCOMPARE(text(*view).right(5), QByteArray("\r\nXYZ"));
        send(*view, Sci::SCI_GOTOLINE, 1);
        settle(*view);
        // The status reports the whole length, then a note with the number of shown columns.
        QCOMPARE(view->pl_Memo->text(), status(2, 1, 0, whole) + QStringLiteral(" (linha longa: só as primeiras %1 "
                                                                                "exibidas)")
                                                                     .arg(TView::kShownColumns));
        send(*view, Sci::SCI_GOTOLINE, 2);
        settle(*view);
        // The line after the long one is shown whole, 3 columns.
        QCOMPARE(view->pl_Memo->text(), status(3, 1, 0, 3));
    }

    // A refused file shows no viewer: the error leaves open() with the path in its message.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("Latin-1") << QStringLiteral("latin1")
                                 << QStringLiteral(
                                        "O arquivo %1 não está no formato UTF-8 (deslocamento 7)"); // É, from 0
        // "missing" is never created, so its kind.txt path does not exist.
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("Arquivo não encontrado: %1");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Arquivo não encontrado: %1");
#ifdef Q_OS_WIN // a device name there is no file to the folder listing: not found
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("Arquivo não encontrado: %1");
#else
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("%1 não é um arquivo comum.");
#endif
        QTest::newRow("over 1 GiB") << QStringLiteral("huge")
                                    << QStringLiteral("O arquivo %1 é grande demais para o visualizador.");
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // Each kind's file is kind.txt in the temporary folder unless a branch below replaces the
        // path.
        QString path = m_dir.filePath(kind + QStringLiteral(".txt"));
        if (kind == u"latin1") {
            // "OK\r\n" fills offsets 0-3 and "JOS" 4-6, so the byte that is not UTF-8 is at offset
            // 7.
            write(QByteArray("OK\r\nJOS\xC9\r\n"), QStringLiteral("latin1.txt"));
        } else if (kind == u"folder") {
            path = m_dir.path();
        } else if (kind == u"device") {
            path = plataforma::dispositivo();
        } else if (kind == u"huge") {
            QFile sparse(path); // no disk blocks: a hole of the size
            // 2^30 + 1 bytes, one byte over 1 GiB.
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize((qint64(1) << 30) + 1));
        }
        QString error;
        try {
            // Blanks around the path are trimmed by open, since the expected message holds the
            // bare path.
            TView::open(QStringLiteral("  ") + path + QStringLiteral(" "));
        } catch (const ESisErro &e) {
            error = e.mensagem();
        }
        QCOMPARE(error, message.arg(path));
        if (kind == u"latin1") { // the main window's detail names the same byte
            // A sink that drops every line; only readFile's result is needed.
            struct : Utf8LineReader::Sink
            {
                void line(std::string_view, std::int64_t) override {}
            } ignore;
            // DetalheRecusa must report the same offset as the viewer's message.
            QVERIFY(DetalheRecusa(path, Utf8LineReader::readFile(path, ignore))
                        .contains(QStringLiteral("(deslocamento 7)")));
        }
        // A refusal must restore any override cursor and leave no TView window open.
        QVERIFY(!QApplication::overrideCursor()); // no hourglass left behind
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TView *>(window));
    }

    // Beside the status line, the field of the layout under the caret; Ctrl+G goes to a line.
    void fieldUnderTheCaretAndGoToLine_data()
    {
        QTest::addColumn<int>("coluna"); // from 1, on the second line (accented before it)
        QTest::addColumn<QString>("campo");
        QTest::newRow("first") << 1 << QStringLiteral("Campo: Escola (1–4)");
        QTest::newRow("after an accented name") << 60 << QStringLiteral("Campo: Mãe (55–104)");
        QTest::newRow("one character") << 155 << QStringLiteral("Campo: Sexo (155)");
        QTest::newRow("last") << 375 << QStringLiteral("Campo: CPF (365–375)");
        QTest::newRow("past the layout") << 380 << QStringLiteral("Campo: (fora do layout)");
    }

    void fieldUnderTheCaretAndGoToLine()
    {
        QFETCH(int, coluna);
        QFETCH(QString, campo);
        QByteArray linhas;
        for (int i = 0; i < 200; ++i)
            linhas += LinhaRemessa().nome("JOÃO ÇÃ").colunas(380).utf8() + "\r\n";
        auto view = show(linhas);
        const QString status = view->pl_Memo->text();
        // The column as a person counts it: characters, the name's accents one each.
        view->arq->setCursorPosition(1, coluna - 1);
        settle(*view);
        QCOMPARE(view->lb_Campo->text(), campo);
        // The status column, right-aligned to width 7, follows the colon.
        QVERIFY(view->pl_Memo->text().contains(QStringLiteral(":%1   |").arg(coluna, 7)));

        PerguntaLinha::setNextAnswer(150);
        QTest::keyClick(view->arq, Qt::Key_G, Qt::ControlModifier);
        settle(*view);
        int linha = -1, indice = -1;
        view->arq->getCursorPosition(&linha, &indice);
        QCOMPARE(linha, 149);
        QCOMPARE(indice, 0);
        const long primeira = send(*view, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long visiveis = send(*view, QsciScintillaBase::SCI_LINESONSCREEN);
        // The target line must be scrolled strictly inside the visible range.
        QVERIFY(primeira < 149 && 149 < primeira + visiveis);
        // The jump puts the caret at column 1, so the first field shows.
        QCOMPARE(view->lb_Campo->text(), QStringLiteral("Campo: Escola (1–4)"));
        // Cancelled: the caret stays.
        PerguntaLinha::setNextAnswer(std::nullopt);
        QTest::keyClick(view->arq, Qt::Key_G, Qt::ControlModifier);
        view->arq->getCursorPosition(&linha, &indice);
        QCOMPARE(linha, 149);
        // The status read right after showing must already hold text.
        QVERIFY(!status.isEmpty());
    }
};

// Creates a QApplication, which the widgets, clipboard and focus handling need.
QTEST_MAIN(TestView)
#include "TestView.moc"
