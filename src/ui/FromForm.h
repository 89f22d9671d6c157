#pragma once

#include "WindowMover.h"

#include "SisException.h"

#include <QDialog>
#include <QHash>
#include <QPageLayout>
#include <QString>

#include <cstdint>

class QMouseEvent;
class QPrinter;

// The window base of the program's windows. A QDialog, so that the same class serves the main
// window (a plain top-level window) and the modal windows opened by execute/continuar, with
// their modal result; the dialog habits of Escape and Enter are switched off.
//
// A window may carry its own title bar: a label or panel named "lb_TituloForm", "lb_FormTitulo",
// "pl_FormTitulo", "pl_TituloForm", "lb_TitleForm", "lb_FormTitle", "pl_FormTitle" or
// "pl_TitleForm", and pictures or buttons named "img_Minimizar", "img_Maximizar", "img_Restaurar",
// "img_Fechar", "bt_Minimizar", "bt_Maximizar", "bt_Restaurar" or "bt_Fechar". They are looked up
// at every activation, so parts added later are picked up.
class TForm : public QDialog
{
    Q_OBJECT

public:
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    enum TPrintScale { poNone, poProportional, poPrintToFit };

    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    // The program's main window: the owner of the windows opened by execute and New, and the one
    // whose close picture asks first. The first parentless TForm becomes it unless one is set.
    static QWidget *mainForm();
    static void setMainForm(QWidget *window);

    // The window buttons, read from and written to the window flags.
    TBorderIcons borderIcons() const;
    void setBorderIcons(TBorderIcons icons);

    QString ID() const { return fID; }
    void setID(const QString &Value);
    std::int32_t iID() const { return fiID; }
    void setiID(std::int32_t Value);
    bool WithTitle() const { return m_withTitle; }
    bool isGettingRecord() const { return m_isGettingRecord; }

    // Finds the title bar and window buttons by their names and wires them.
    void attachTitleBar();

    template <class TWindow> static bool execute(const QString &asID = QStringLiteral("0"));
    template <class TWindow> static bool execute(int aiID);
    template <class TWindow> static bool execute(TWindow *&aReference, const QString &asID = QStringLiteral("0"));
    template <class TWindow> static bool execute(TWindow *&aReference, int aiID);
    // Creates the window with no owner; an error of its constructor leaves Reference null and
    // comes out as an ESisErro with the same message (the silent abort stays silent).
    template <class TWindow> static TWindow *ConstructInstance(TWindow *&Reference);
    // "new" of the window family: owned by the main window, isGettingRecord set.
    template <class TWindow> static TWindow *New();

    bool continuar();
    bool continuar(const QString &sID);
    void finalizar();

    // Prints the window's image on printer (the system's default printer when null). False when
    // the printer could not start.
    bool ImprimirForm(TPrintScale aScale, QPrinter *printer = nullptr);
    bool ImprimirForm(QPageLayout::Orientation aOrientation, QPrinter *printer = nullptr);
    // Where ImprimirForm(aOrientation) stretches the image on a page of W x H device pixels.
    static QRect printArea(int W, int H);

public slots:
    void SistemaOnClick() {}
    void TituloOnDlbClick();
    void MinimizarOnClick();
    void RestaurarOnClick();
    void FecharOnClick();

signals:
    void OnBeforeChangeID(TForm *Sender, const QString &sID);
    void OnAfterChangeID(TForm *Sender, const QString &sID);

protected:
    void TituloOnMouseDown(QMouseEvent *event);

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Chrome { Title, Minimize, Maximize, Close };

    static int runModal(TForm *window);
    static void restoreNormalCursor();
    void attachTitle(QWidget *title, const QString &name);
    void attachButton(QWidget *control, Chrome role, TBorderIcon icon, const QString &hint);
    bool chromeEvent(QObject *watched, Chrome role, QEvent *event);
    bool printImage(QPrinter &printer, const QPixmap &image, const QRect &target);
    QWidget *ownChild(const QString &name) const;

    QObject *tc = nullptr;
    QString fID = QStringLiteral("0");
    std::int32_t fiID = 0;
    bool m_withTitle = false;
    bool m_isGettingRecord = false;
    bool m_forwardingWheel = false;

    QHash<QObject *, Chrome> m_chrome;
    WindowMover m_mover{this};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

template <class TWindow> bool TForm::execute(const QString &asID)
{
    auto *window = new TWindow(mainForm());
    window->setID(asID);
    return runModal(window) != QDialog::Rejected;
}

template <class TWindow> bool TForm::execute(int aiID)
{
    return execute<TWindow>(QString::number(aiID));
}

template <class TWindow> bool TForm::execute(TWindow *&aReference, const QString &asID)
{
    ConstructInstance(aReference);
    aReference->setID(asID);
    const int result = runModal(aReference);
    aReference = nullptr; // freed by runModal
    return result != QDialog::Rejected;
}

template <class TWindow> bool TForm::execute(TWindow *&aReference, int aiID)
{
    return execute(aReference, QString::number(aiID));
}

template <class TWindow> TWindow *TForm::ConstructInstance(TWindow *&Reference)
{
    Reference = nullptr;
    try {
        Reference = new TWindow(nullptr);
    } catch (const EAbort &) {
        throw;
    } catch (const ESisErro &e) {
        throw ESisErro(e.mensagem(), e.detalhe(), e.titulo());
    } catch (const std::exception &e) {
        throw ESisErro(QString::fromUtf8(e.what()));
    }
    return Reference;
}

template <class TWindow> TWindow *TForm::New()
{
    auto *window = new TWindow(mainForm());
    static_cast<TForm *>(window)->m_isGettingRecord = true;
    return window;
}
