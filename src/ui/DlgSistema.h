#pragma once

#include "WindowMover.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>

class QFrame;
class QLabel;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

enum TTipoDialogo { tdInfo, tdQuest, tdWarning, tdErro };

// What a dialog would have shown; recorded instead of showing it when a test has answered in advance.
struct TDlgRegistro
{
    TTipoDialogo Tipo;
    QString Titulo;   // as passed by the caller
    QString Mensagem; // as the dialog holds it (red-font markup for errors)
    std::uint8_t Tamanho;
    bool NaoPadrao = false; // a question whose "Sim" loses work: "Não" was the default
};

// The program's own message window: coloured title strip, HTML message, kind picture and buttons.
class TDlgSistema : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgSistema(QWidget *parent = nullptr);

    QString titulo() const { return Ftitulo; }
    void setTitulo(const QString &Value) { Ftitulo = QStringLiteral("<b>") + Value + QStringLiteral("</b>"); }
    bool Retorno() const { return FRetorno; }
    void setRetorno(bool Value) { FRetorno = Value; }
    std::uint8_t Size() const { return FSize; }
    void setSize(std::uint8_t Value) { FSize = Value; }
    QString Mensagem() const { return FMensagem; }
    void setMensagem(const QString &Value) { FMensagem = Value; }
    TTipoDialogo Tipo() const { return FTipo; }
    void setTipo(TTipoDialogo Value) { FTipo = Value; }
    // Default point size of the message area.
    void setTamanho(std::uint8_t Tamanho);
    // A question whose "Sim" loses work: "Não" is the default, and Enter, Space and Esc keep the
    // work; only S or the "Sim" button answer yes.
    void setNaoPadrao(bool naoPadrao) { FNaoPadrao = naoPadrao; }
    bool naoPadrao() const { return FNaoPadrao; }

    // The answer: true only after a confirming button or key.
    bool resultado() const { return fResult; }

    // Tests: the next dialog-level operation returns this answer at once and records what it would
    // have shown. Answers queue up; a dialog that is never shown does not take one.
    static void setNextAnswer(bool answer);
    static QList<TDlgRegistro> takeRecorded();
    static void resetForTests();

public slots:
    void bt_CienteClick();
    void bt_SimClick();
    void bt_NaoClick();
    void img_FecharClick();
    void hv_msgRightClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTitleStrip();
    QWidget *buildPictures();
    void buildMessageArea();
    QWidget *buildButtons();
    void FormShow();
    bool FormKeyDown(QKeyEvent *event);
    bool ArrastoForm(QObject *watched, QEvent *event);
    void closeWith(bool answer);
    void centerOnScreen();

    QString Ftitulo;
    bool FRetorno = false;
    std::uint8_t FSize = 0;
    QString FMensagem;
    TTipoDialogo FTipo = tdInfo;
    bool FNaoPadrao = false;
    bool fResult = false;

    QFrame *pl_FormTitulo = nullptr;
    QLabel *lb_FormTitulo = nullptr;
    QLabel *img_Fechar = nullptr;
    QStackedWidget *nbImgs = nullptr;
    QTextBrowser *hv_msg = nullptr;
    QStackedWidget *nbBtns = nullptr;
    QToolButton *bt_Ciente = nullptr;
    QToolButton *bt_Sim = nullptr;
    QToolButton *bt_Nao = nullptr;
    WindowMover m_mover{this};
};

void MostrarErro(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho);
void MostrarInformacao(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho);
bool Perguntar(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho);
// A question whose "Sim" loses work: "Não" is the default answer (Enter, Space, Esc).
bool PerguntarPerda(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho);
void MostrarAviso(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho);

// The usual titles, reached as Dlg.Erro(...). Every caller of the program passes size 16.
struct TDlg
{
    static void Erro(const QString &Mensagem, std::uint8_t Tamanho = 16);
    static void Informacao(const QString &Mensagem, std::uint8_t Tamanho = 16);
    static bool Confirmacao(const QString &Mensagem, std::uint8_t Tamanho = 16);
    // Confirmacao for a "Sim" that throws work away: Enter and Esc keep it.
    static bool ConfirmacaoDePerda(const QString &Mensagem, std::uint8_t Tamanho = 16);
    static void Aviso(const QString &Mensagem, std::uint8_t Tamanho = 16);
};

inline constexpr TDlg Dlg{};
