/*
 * Tests TPngSpeedButtonKeyLabel, a tool button whose TCaptionKey caption names a key. Setting the
 * caption picks a virtual key through VirtualKeys, which also maps between names, codes and Qt
 * keys. Pressing that key while the button's window is active clicks the button, whichever control
 * has focus. A disabled button, a modal dialog in front, or a second button on the same key
 * changes who gets the key. The Window helper builds two buttons on F10 and F11 plus one focused
 * control. Each test must get showActive to succeed before it sends keys.
 */
#include "PngSpeedButtonKeyLabel.h"

#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A focusable control that records the keys that reach it.
class KeyRecorder : public QWidget
{
public:
    // StrongFocus lets setFocus in showActive give this control the focus, so key clicks are aimed
    // at it.
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    // A key lands here only when no button has taken it first. disabledButtonLetsTheKeyPass relies
    // on this.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// A window with two command buttons and a focusable control of the given kind.
struct Window
{
    QWidget widget;
    TPngSpeedButtonKeyLabel *first;
    TPngSpeedButtonKeyLabel *second;
    // The control that holds focus while keys are sent. Any name other than the three listed gives
    // a KeyRecorder.
    QWidget *focused;

    explicit Window(const QString &control)
    {
        auto *layout = new QVBoxLayout(&widget);
        first = new TPngSpeedButtonKeyLabel(&widget);
        second = new TPngSpeedButtonKeyLabel(&widget);
        if (control == u"line edit")
            focused = new QLineEdit(&widget);
        else if (control == u"grid")
            focused = new QTableWidget(3, 3, &widget);
        else if (control == u"viewer")
            focused = new QPlainTextEdit(QStringLiteral("texto"), &widget);
        else
            focused = new KeyRecorder;
        layout->addWidget(first);
        layout->addWidget(second);
        // The KeyRecorder is created without a parent. addWidget reparents it into widget, so
        // widget owns every control either way.
        layout->addWidget(focused);
        // F10 and F11 are the keys that the firing tests send to reach first and second.
        first->CaptionKey()->setCaption(QStringLiteral("F10"));
        second->CaptionKey()->setCaption(QStringLiteral("F11"));
    }

    bool showActive()
    {
        widget.show();
        widget.activateWindow();
        focused->setFocus();
        // Returns false when the window never became active. Callers wrap it in QVERIFY so they
        // stop before sending keys to an inactive window.
        return QTest::qWaitForWindowActive(&widget);
    }
};

} // namespace

class TestKeyLabelButton : public QObject
{
    Q_OBJECT

private slots:
    void captionChoosesTheKey_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<int>("qtKey");
        // Columns: the caption set, the caption read back, the numeric code, VirtualKeys::name of
        // that code, and the Qt key it maps to.
        QTest::newRow("F10") << QStringLiteral("F10") << QStringLiteral("F10") << 121 << QStringLiteral("vkF10")
                             << int(Qt::Key_F10);
        QTest::newRow("F24") << QStringLiteral("F24") << QStringLiteral("F24") << 135 << QStringLiteral("vkF24")
                             << int(Qt::Key_F24);
        // The lookup ignores case, but the caption is read back exactly as typed, lower case
        // included.
        QTest::newRow("letter case ignored")
            << QStringLiteral("f12") << QStringLiteral("f12") << 123 << QStringLiteral("vkF12") << int(Qt::Key_F12);
        QTest::newRow("letter") << QStringLiteral("Q") << QStringLiteral("Q") << 81 << QStringLiteral("vkQ")
                                << int(Qt::Key_Q);
        // A keypad digit maps to Key_7 combined with KeypadModifier, so the expected value carries
        // the modifier bit.
        QTest::newRow("keypad digit") << QStringLiteral("NUMPAD7") << QStringLiteral("NUMPAD7") << 103
                                      << QStringLiteral("vkNUMPAD7") << (Qt::KeypadModifier | Qt::Key_7).toCombined();
        // LBUTTON has a code of 1 but no Qt key, so qtKey yields 0.
        QTest::newRow("mouse button has no key")
            << QStringLiteral("LBUTTON") << QStringLiteral("LBUTTON") << 1 << QStringLiteral("vkLBUTTON") << 0;
        // An unknown or empty caption does not stay as typed: it reads back as vkNONE with code 0.
        QTest::newRow("unknown") << QStringLiteral("F25") << QStringLiteral("vkNONE") << 0 << QStringLiteral("vkNONE")
                                 << 0;
        QTest::newRow("empty") << QString() << QStringLiteral("vkNONE") << 0 << QStringLiteral("vkNONE") << 0;
    }

    void captionChoosesTheKey()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(int, code);
        QFETCH(QString, keyName);
        QFETCH(int, qtKey);

        TPngSpeedButtonKeyLabel button;
        TCaptionKey *key = button.CaptionKey();
        key->setCaption(caption);
        QCOMPARE(key->Caption(), shown);
        QCOMPARE(int(key->VirtualKey()), code);
        QCOMPARE(VirtualKeys::name(key->VirtualKey()), keyName);
        // Checks that code(name) undoes name(code) in every row, including vkNONE giving 0.
        QCOMPARE(VirtualKeys::code(keyName), code);
        QCOMPARE(VirtualKeys::qtKey(key->VirtualKey()).toCombined(), qtKey);
    }

    void defaultsAndChangeNotification()
    {
        TCaptionKey key;
        QCOMPARE(key.Caption(), QStringLiteral("F1"));
        QCOMPARE(key.VirtualKey(), vkF1);
        QCOMPARE(key.FontName(), QStringLiteral("Arial"));
        QCOMPARE(key.FontSize(), 7);
        QCOMPARE(key.FontStyle(), TCaptionKey::TFontStyles(TCaptionKey::fsBold));
        QCOMPARE(key.MargimX(), 5);
        QCOMPARE(key.MargimY(), 5);

        // Setters emit changed only when the value differs. The four writes of current values emit
        // nothing, and each of the six real changes that follow emits once.
        QSignalSpy changed(&key, &TCaptionKey::changed);
        key.setCaption(QStringLiteral("F1"));
        key.setFontSize(7);
        key.setMargimX(5);
        key.setFontColor(key.FontColor());
        QCOMPARE(changed.count(), 0);
        key.setCaption(QStringLiteral("F9"));
        key.setFontSize(8);
        key.setMargimY(2);
        key.setFontStyle(TCaptionKey::fsItalic);
        key.setFontName(QStringLiteral("Tahoma"));
        key.setVirtualKey(vkF2);
        QCOMPARE(changed.count(), 6);
    }

    void keyFiresTheButtonFromAnyControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("line edit") << QStringLiteral("line edit");
        QTest::newRow("grid") << QStringLiteral("grid");
        QTest::newRow("viewer") << QStringLiteral("viewer");
    }

    void keyFiresTheButtonFromAnyControl()
    {
        QFETCH(QString, control);
        Window window(control);
        QVERIFY(window.showActive());
        QSignalSpy first(window.first, &QToolButton::clicked);
        QSignalSpy second(window.second, &QToolButton::clicked);

        // F10 reaches the first button and F11 the second even though focus sits in a control that
        // takes key input itself.
        QTest::keyClick(window.focused, Qt::Key_F10);
        QCOMPARE(first.count(), 1);
        QCOMPARE(second.count(), 0);
        QTest::keyClick(window.focused, Qt::Key_F11);
        QCOMPARE(second.count(), 1);
    }

    // Shift+F10 alone stays the desktop's context-menu key.
    void keyFiresWhateverModifiersAreHeld_data()
    {
        QTest::addColumn<int>("key"); // F10: the first button, F11: the second
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("fires");
        // This Shift row uses F11, so it fires the second button.
        QTest::newRow("Shift") << int(Qt::Key_F11) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Alt") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+Shift+Alt") << int(Qt::Key_F10)
                                        << (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << true;
        QTest::newRow("Ctrl+Shift") << int(Qt::Key_F10) << (Qt::ControlModifier | Qt::ShiftModifier) << true;
        // The only row expected not to fire: Shift held with F10.
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }

    void keyFiresWhateverModifiersAreHeld()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, fires);
        Window window(QStringLiteral("line edit"));
        QVERIFY(window.showActive());
        QSignalSpy first(window.first, &QToolButton::clicked);
        QSignalSpy second(window.second, &QToolButton::clicked);
        QTest::keyClick(window.focused, Qt::Key(key), modifiers);
        QCOMPARE(first.count() + second.count(), fires ? 1 : 0);
        // Picks the spy for the key that was sent, so a click on the wrong button fails even when
        // the total is right.
        QCOMPARE((key == Qt::Key_F10 ? first : second).count(), fires ? 1 : 0);
    }

    void disabledButtonLetsTheKeyPass()
    {
        Window window(QStringLiteral("recorder"));
        QVERIFY(window.showActive());
        // The cast holds because "recorder" matches none of the three names, so Window made a
        // KeyRecorder.
        auto *recorder = static_cast<KeyRecorder *>(window.focused);
        QSignalSpy first(window.first, &QToolButton::clicked);

        window.first->setEnabled(false);
        QTest::keyClick(recorder, Qt::Key_F10);
        QCOMPARE(first.count(), 0);
        // The disabled button does not swallow F10: the key goes on to the focused control.
        QCOMPARE(recorder->keys, QList<int>{Qt::Key_F10});

        window.first->setEnabled(true);
        QTest::keyClick(recorder, Qt::Key_F10);
        QCOMPARE(first.count(), 1);
        // Once the button is enabled again it takes F10, and the recorder still holds only the one
        // earlier key.
        QCOMPARE(recorder->keys.size(), 1);
    }

    void twoButtonsOnOneKeyFireOnlyTheFirstEnabled_data()
    {
        QTest::addColumn<bool>("firstEnabled");
        QTest::addColumn<int>("firstClicks");
        QTest::addColumn<int>("secondClicks");
        QTest::newRow("both enabled") << true << 1 << 0;
        QTest::newRow("first disabled") << false << 0 << 1;
    }

    void twoButtonsOnOneKeyFireOnlyTheFirstEnabled()
    {
        QFETCH(bool, firstEnabled);
        QFETCH(int, firstClicks);
        QFETCH(int, secondClicks);
        Window window(QStringLiteral("line edit"));
        // Both buttons now answer F10. The first created one takes the key when it is enabled,
        // otherwise the second does.
        window.second->CaptionKey()->setCaption(QStringLiteral("F10"));
        window.first->setEnabled(firstEnabled);
        QVERIFY(window.showActive());
        QSignalSpy first(window.first, &QToolButton::clicked);
        QSignalSpy second(window.second, &QToolButton::clicked);

        QTest::keyClick(window.focused, Qt::Key_F10);
        QCOMPARE(first.count(), firstClicks);
        QCOMPARE(second.count(), secondClicks);
    }

    void changingTheCaptionMovesTheKey()
    {
        Window window(QStringLiteral("line edit"));
        QVERIFY(window.showActive());
        QSignalSpy first(window.first, &QToolButton::clicked);
        // After the caption moves to F8, pressing F10 does nothing and F8 clicks, so the count is
        // 1 after both keys.
        window.first->CaptionKey()->setCaption(QStringLiteral("F8"));
        QTest::keyClick(window.focused, Qt::Key_F10);
        QTest::keyClick(window.focused, Qt::Key_F8);
        QCOMPARE(first.count(), 1);
        // "nada" is no key name, so the caption maps to vkNONE and F8 no longer fires.
        window.first->CaptionKey()->setCaption(QStringLiteral("nada"));
        QTest::keyClick(window.focused, Qt::Key_F8);
        QCOMPARE(first.count(), 1);
    }

    void modalWindowKeepsTheKeyFromWindowsBehindIt()
    {
        Window window(QStringLiteral("line edit"));
        QVERIFY(window.showActive());
        QSignalSpy first(window.first, &QToolButton::clicked);
        QDialog modal(&window.widget);
        auto *edit = new QLineEdit(&modal);
        // exec blocks in its own event loop, so the key is sent from a zero-delay timer that runs
        // inside that loop. accept then ends exec.
        QTimer::singleShot(0, &modal, [&] {
            QTest::keyClick(edit, Qt::Key_F10);
            modal.accept();
        });
        modal.exec();
        // The button in the window behind the modal dialog must not fire for a key typed in the
        // dialog.
        QCOMPARE(first.count(), 0);
    }

    void keyLabelIsPaintedInTheTopRightCorner()
    {
        TPngSpeedButtonKeyLabel button;
        button.resize(90, 40);
        TCaptionKey *key = button.CaptionKey();
        key->setCaption(QStringLiteral("F12"));
        key->setFontColor(QColor(0xFF, 0x00, 0x00));
        key->setMargimX(6);
        key->setMargimY(3);
        // A white ARGB32 background means the strongly red pixels can come only from the red label
        // text.
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        button.render(&image);

        QRect red;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // These thresholds keep only strongly red pixels. Pale antialiased edges blended
                // with white, and the button's own colours, are left out.
                if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                    red |= QRect(x, y, 1, 1);
            }
        }
        const QFontMetrics metrics(key->font());
        // The expected box has its right edge at the width minus MargimX and its top at MargimY.
        // For a text advance w, x = 90 - w - 6 and y = 3.
        const QRect expected(90 - metrics.horizontalAdvance(QStringLiteral("F12")) - 6, 3,
                             metrics.horizontalAdvance(QStringLiteral("F12")), metrics.height());
        QVERIFY(!red.isEmpty());
        QVERIFY2(
            expected.contains(red),
            qPrintable(
                QStringLiteral("label at %1,%2 %3x%4").arg(red.x()).arg(red.y()).arg(red.width()).arg(red.height())));
        // contains alone would also pass for text drawn at the box's left side. This check
        // requires the text to reach within 2 pixels of the right edge.
        QVERIFY(red.right() >= expected.right() - 2); // right-aligned to the margin
    }

    void disabledPictureIsGreyAndFaded()
    {
        QPixmap picture(4, 4);
        picture.fill(QColor(0x20, 0xA0, 0x40));
        // disabledPicture must make the channels equal, which makes it grey, and give a partial
        // alpha strictly between 96 and 160.
        const QImage grey = TPngSpeedButtonKeyLabel::disabledPicture(picture).toImage();
        const QColor c = grey.pixelColor(1, 1);
        QCOMPARE(c.red(), c.green());
        QCOMPARE(c.green(), c.blue());
        QVERIFY(c.alpha() < 160 && c.alpha() > 96);
    }
};

QTEST_MAIN(TestKeyLabelButton)
#include "TestKeyLabelButton.moc"
