/*
 * Builds the program's frameless message dialog and the free functions that show it. Every call
 * goes through mostrar, which drops the silent-abort message and wraps errors in red markup. It
 * then either takes a queued test answer and records what would have been shown, or runs a modal
 * TDlgSistema and returns its answer. The constructor assembles the dialog through the build
 * helpers; FormShow copies the fields into the title, message, picture page and button page at
 * show time. Keys from any child reach FormKeyDown through the event filter.
 */
#include "DlgSistema.h"

#include "Colours.h"

#include "Pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>

namespace {

const QColor kCorBotoes(0xE9, 0xE9, 0xE9);
// The dialog has a fixed size in pixels; a longer message scrolls vertically inside the message
// area.
constexpr int kLargura = 604;
constexpr int kAltura = 324;
// Side in pixels of the kind pictures.
constexpr int kLadoFigura = 96;

// Answers queued by setNextAnswer, consumed front first: one for each mostrar call while the queue
// is not empty.
std::deque<bool> g_respostas;
// What each answered-in-advance call would have shown, kept until takeRecorded empties it.
QList<TDlgRegistro> g_registros;

QFont fontPx(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A plain widget only paints its Window colour when it fills its background, so that is switched
// on together with the colour.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

// The stretch above the picture pushes it to the bottom of its page. The page's object name is the
// key that pageNamed finds it by.
QWidget *picturePage(const QString &page, const QString &name, const QPixmap &pixmap)
{
    auto *widget = new QWidget;
    widget->setObjectName(page);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(7, 7, 0, 7);
    layout->addStretch();
    auto *picture = new QLabel(widget);
    picture->setObjectName(name);
    picture->setPixmap(pixmap);
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    return widget;
}

QToolButton *button(const QString &name, const QString &text, const QPixmap &glyph, QWidget *parent)
{
    auto *result = new QToolButton(parent);
    result->setObjectName(name);
    result->setText(text);
    result->setIcon(QIcon(glyph));
    result->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Buttons are flat unless hovered; FormShow turns this off for the default button so it stands
    // out with a frame.
    result->setAutoRaise(true);
    result->setFixedSize(100, 32);
    result->setFont(fontPx(QStringLiteral("Arial"), 11, true));
    return result;
}

// The stretches on both sides centre the buttons in the strip.
QWidget *buttonPage(const QString &page, const QList<QToolButton *> &buttons)
{
    auto *widget = new QWidget;
    widget->setObjectName(page);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addStretch();
    for (QToolButton *b : buttons)
        layout->addWidget(b);
    layout->addStretch();
    return widget;
}

// These names must match the page names given in buildPictures. A value outside the enum falls
// back to the information page.
QString paginaFigura(TTipoDialogo tipo)
{
    switch (tipo) {
    case tdInfo:
        return QStringLiteral("INFO");
    case tdQuest:
        return QStringLiteral("QUEST");
    case tdWarning:
        return QStringLiteral("WARNING");
    case tdErro:
        return QStringLiteral("ERRO");
    }
    return QStringLiteral("INFO");
}

// Returns null when no page of the stack has that name.
QWidget *pageNamed(QStackedWidget *stack, const QString &name)
{
    return stack->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

bool mostrar(TTipoDialogo tipo, const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho,
             bool naoPadrao = false)
{
    // A command ended by the silent abort has nothing to tell the user.
    if ((tipo == tdErro || tipo == tdWarning) && Mensagem == u"Operation aborted")
        return false;
    // The markup is added before the queue check, so a record holds the same text the dialog would
    // have shown.
    const QString mensagem =
        tipo == tdErro ? QStringLiteral("<font color=\"#FF0000\">") + Mensagem + QStringLiteral("</font>") : Mensagem;
    // With an answer queued, no dialog is built at all, and the answer is returned at once.
    if (!g_respostas.empty()) {
        const bool answer = g_respostas.front();
        g_respostas.pop_front();
        g_registros.append({tipo, Titulo, mensagem, Tamanho, naoPadrao});
        return answer;
    }
    // A dialog raised from another modal window sits over it. With neither a modal nor an active
    // window the parent is null, and centerOnScreen then uses the primary screen.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    TDlgSistema dialog(parent);
    dialog.setTitulo(QStringLiteral("<b>") + Titulo + QStringLiteral("</b>"));
    dialog.setMensagem(mensagem);
    dialog.setTipo(tipo);
    dialog.setTamanho(Tamanho);
    dialog.setNaoPadrao(naoPadrao);
    dialog.exec();
    // The result is false unless a confirming button or key closed the dialog, since fResult
    // starts false.
    return dialog.resultado();
}

} // namespace

// Without a window frame, the title strip, the close picture and m_mover's dragging take its
// place.
TDlgSistema::TDlgSistema(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DlgSistema"));
    setFixedSize(kLargura, kAltura);
    setFont(fontPx(QStringLiteral("Tahoma"), 11));
    setColour(this, QPalette::Window, Qt::white);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1); // the thin frame is painted in the margin
    root->setSpacing(0);
    buildTitleStrip();
    root->addWidget(pl_FormTitulo);
    buildMessageArea();
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(buildPictures());
    body->addWidget(hv_msg, 1);
    root->addLayout(body, 1);
    root->addWidget(buildButtons());

    // FormShow copies this into the title label when the dialog is shown, so a title set later by
    // setTitulo replaces it.
    Ftitulo = QStringLiteral("Informação");
    // Only widgets that exist now get the filter; a control added after construction would not see
    // FormKeyDown's keys.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // The viewport gets the filter so the wheel check in eventFilter can match it.
    hv_msg->viewport()->installEventFilter(this);
}

void TDlgSistema::buildTitleStrip()
{
    pl_FormTitulo = new QFrame(this);
    pl_FormTitulo->setObjectName(QStringLiteral("pl_FormTitulo"));
    pl_FormTitulo->setFixedHeight(31);
    setColour(pl_FormTitulo, QPalette::Window, kCorTitulo);
    auto *layout = new QHBoxLayout(pl_FormTitulo);
    layout->setContentsMargins(7, 0, 4, 0);

    lb_FormTitulo = new QLabel(QStringLiteral("Informação"), pl_FormTitulo);
    lb_FormTitulo->setObjectName(QStringLiteral("lb_FormTitulo"));
    lb_FormTitulo->setTextFormat(Qt::RichText);
    lb_FormTitulo->setFont(fontPx(QStringLiteral("Arial"), 15));
    lb_FormTitulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColour(lb_FormTitulo, QPalette::WindowText, Qt::white);
    layout->addWidget(lb_FormTitulo, 1);

    img_Fechar = new QLabel(pl_FormTitulo);
    img_Fechar->setObjectName(QStringLiteral("img_Fechar"));
    img_Fechar->setFixedSize(24, 24);
    // The close picture is a label, not a button; eventFilter turns a left release inside it into
    // img_FecharClick.
    img_Fechar->setPixmap(Pictures::close(24));
    img_Fechar->setToolTip(QStringLiteral("Fechar (ESC)"));
    img_Fechar->setCursor(Qt::PointingHandCursor);
    layout->addWidget(img_Fechar);
}

QWidget *TDlgSistema::buildPictures()
{
    nbImgs = new QStackedWidget(this);
    nbImgs->setObjectName(QStringLiteral("nbImgs"));
    nbImgs->setFixedWidth(123);
    // The order of the pages does not matter, because pages are chosen by name.
    nbImgs->addWidget(picturePage(QStringLiteral("INFO"), QStringLiteral("img_Info"), Pictures::info(kLadoFigura)));
    nbImgs->addWidget(
        picturePage(QStringLiteral("QUEST"), QStringLiteral("img_Quest"), Pictures::question(kLadoFigura)));
    nbImgs->addWidget(picturePage(QStringLiteral("ERRO"), QStringLiteral("img_Error"), Pictures::error(kLadoFigura)));
    nbImgs->addWidget(picturePage(QStringLiteral("WARNING"), QStringLiteral("Image1"), Pictures::warning(kLadoFigura)));
    return nbImgs;
}

void TDlgSistema::buildMessageArea()
{
    hv_msg = new QTextBrowser(this);
    hv_msg->setObjectName(QStringLiteral("hv_msg"));
    hv_msg->setFrameShape(QFrame::NoFrame);
    hv_msg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hv_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Because the browser can neither take focus nor select text, Enter and Space reach the
    // dialog. A right click copies the whole message instead of a selection.
    hv_msg->setFocusPolicy(Qt::NoFocus);
    hv_msg->setTextInteractionFlags(Qt::NoTextInteraction);
    // Clicking a link in the message does not replace the message with the link's target.
    hv_msg->setOpenLinks(false);
    hv_msg->setContextMenuPolicy(Qt::CustomContextMenu);
    hv_msg->document()->setDocumentMargin(7); // as the picture page
    QPalette palette = hv_msg->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Link, Qt::black);
    palette.setColor(QPalette::LinkVisited, Qt::black);
    hv_msg->setPalette(palette);
    hv_msg->document()->setDefaultStyleSheet(QStringLiteral("pre { font-family: \"Courier New\"; }"));
    hv_msg->document()->setDefaultFont(QFont(QStringLiteral("Arial")));
    connect(hv_msg, &QWidget::customContextMenuRequested, this, &TDlgSistema::hv_msgRightClick);
}

QWidget *TDlgSistema::buildButtons()
{
    auto *pl_2 = new QFrame(this);
    pl_2->setObjectName(QStringLiteral("pl_2"));
    pl_2->setFixedHeight(46);
    pl_2->setFrameShape(QFrame::StyledPanel);
    pl_2->setFrameShadow(QFrame::Raised);
    setColour(pl_2, QPalette::Window, kCorBotoes);
    auto *layout = new QVBoxLayout(pl_2);
    layout->setContentsMargins(0, 0, 0, 0);

    nbBtns = new QStackedWidget(pl_2);
    nbBtns->setObjectName(QStringLiteral("nbBtns"));
    // The buttons are created on the dialog and moved into their pages by the page layouts.
    bt_Ciente = button(QStringLiteral("bt_Ciente"), QStringLiteral("&OK"), Pictures::tick(16), this);
    bt_Sim = button(QStringLiteral("bt_Sim"), QStringLiteral("&Sim"), Pictures::tick(16), this);
    bt_Nao = button(QStringLiteral("bt_Nao"), QStringLiteral("&Não"), Pictures::cross(16), this);
    // These page names are the ones FormShow looks up to pick the button row.
    nbBtns->addWidget(buttonPage(QStringLiteral("CIENTE"), {bt_Ciente}));
    nbBtns->addWidget(buttonPage(QStringLiteral("SIMNAO"), {bt_Sim, bt_Nao}));
    layout->addWidget(nbBtns);
    connect(bt_Ciente, &QToolButton::clicked, this, &TDlgSistema::bt_CienteClick);
    connect(bt_Sim, &QToolButton::clicked, this, &TDlgSistema::bt_SimClick);
    connect(bt_Nao, &QToolButton::clicked, this, &TDlgSistema::bt_NaoClick);
    return pl_2;
}

void TDlgSistema::setTamanho(std::uint8_t Tamanho)
{
    // A size of 0 keeps the message's default font size; the TDlg helpers pass 16, which gives 16
    // points.
    if (Tamanho == 0)
        return;
    QFont font = hv_msg->document()->defaultFont();
    font.setPointSize(Tamanho);
    hv_msg->document()->setDefaultFont(font);
}

void TDlgSistema::setNextAnswer(bool answer)
{
    g_respostas.push_back(answer);
}

QList<TDlgRegistro> TDlgSistema::takeRecorded()
{
    // The records are handed over and the list is left empty, so each record is taken once.
    return std::exchange(g_registros, {});
}

void TDlgSistema::resetForTests()
{
    g_respostas.clear();
    g_registros.clear();
}

// Called from showEvent, so the setters take effect only when they are called before exec.
void TDlgSistema::FormShow()
{
    lb_FormTitulo->setText(Ftitulo);
    hv_msg->setHtml(QStringLiteral("<html><body><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" "
                                   "style=\"height:100%; width:100%;text-align:justify\"><tr><td>") +
                    FMensagem + QStringLiteral("</td></tr></table></body></html>"));
    nbImgs->setCurrentWidget(pageNamed(nbImgs, paginaFigura(FTipo)));
    nbBtns->setCurrentWidget(pageNamed(nbBtns, FTipo == tdQuest ? QStringLiteral("SIMNAO") : QStringLiteral("CIENTE")));
    // The answer Enter gives stands out with a frame of its own and has the focus.
    QToolButton *padrao = FTipo != tdQuest ? bt_Ciente : FNaoPadrao ? bt_Nao : bt_Sim;
    for (QToolButton *botao : {bt_Ciente, bt_Sim, bt_Nao})
        botao->setAutoRaise(botao != padrao);
    padrao->setFocus(Qt::OtherFocusReason);
}

void TDlgSistema::showEvent(QShowEvent *event)
{
    FormShow();
    centerOnScreen();
    QDialog::showEvent(event);
}

void TDlgSistema::centerOnScreen()
{
    // The parent's screen is used, else the primary one; with no screen the dialog stays where it
    // is.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

bool TDlgSistema::FormKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Example: a plain question answers true, but a question with FNaoPadrao answers false;
        // other kinds answer true.
        closeWith(!(FTipo == tdQuest && FNaoPadrao));
        return true;
    // S and N work in every kind of dialog, not only questions, and modifiers are not checked.
    case Qt::Key_S:
        closeWith(true);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_N:
        closeWith(false);
        return true;
    default:
        return false;
    }
}

void TDlgSistema::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled here still reach QDialog's own handling.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

bool TDlgSistema::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The window sees the keys before its controls, so Space on a button is the key, not a click.
        return FormKeyDown(static_cast<QKeyEvent *>(event));
    case QEvent::Wheel:
        // Wheel events on the message viewport are stopped, so the wheel does not scroll the
        // message; its scroll bar still works.
        return watched == hv_msg->viewport();
    case QEvent::MouseButtonRelease:
        // The release must be a left-button release inside the picture, so pressing and then
        // dragging off the picture does not close the dialog.
        if (watched == img_Fechar && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            img_Fechar->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            img_FecharClick();
            return true;
        }
        // Other releases go to the mover so a drag that started on the title can end.
        return ArrastoForm(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        return ArrastoForm(watched, event);
    default:
        return QDialog::eventFilter(watched, event);
    }
}

bool TDlgSistema::ArrastoForm(QObject *watched, QEvent *event)
{
    // Only the title strip and its label start a drag; the close picture does not.
    if (watched != pl_FormTitulo && watched != lb_FormTitulo)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Whatever the mover returns decides whether the event is consumed.
        return m_mover.press(mouse);
    case QEvent::MouseMove:
        return m_mover.move(mouse);
    default:
        return m_mover.release(mouse);
    }
}

void TDlgSistema::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(kCorTitulo.darker(140));
    // The border is drawn after the base painting, in the 1-pixel margin left by the root layout.
    // The rect is shrunk by one because a 1-pixel outline covers one pixel past width and height.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDlgSistema::closeWith(bool answer)
{
    // fResult is set before done so resultado reads it once exec returns.
    fResult = answer;
    done(answer ? QDialog::Accepted : QDialog::Rejected);
}

void TDlgSistema::bt_CienteClick()
{
    closeWith(true);
}

void TDlgSistema::bt_SimClick()
{
    closeWith(true);
}

void TDlgSistema::bt_NaoClick()
{
    closeWith(false);
}

void TDlgSistema::img_FecharClick()
{
    // Closing from the picture leaves fResult as it was, false, so the caller sees a refusal.
    done(QDialog::Rejected);
}

void TDlgSistema::hv_msgRightClick()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Copying the same text again shows no second notice. FMensagem still holds the red markup for
    // errors, so that markup is copied too.
    if (clipboard->text() == FMensagem)
        return;
    clipboard->setText(FMensagem);
    // This notice opens as a nested modal over this dialog, since mostrar takes the active modal
    // widget as its parent.
    MostrarInformacao(QStringLiteral("Informação"), QStringLiteral("Valor copiado para a área de transferência."), 16);
}

void MostrarErro(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho)
{
    mostrar(tdErro, Titulo, Mensagem, Tamanho);
}

void MostrarInformacao(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho)
{
    mostrar(tdInfo, Titulo, Mensagem, Tamanho);
}

// Only the question forms return the answer; the others discard it.
bool Perguntar(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho)
{
    return mostrar(tdQuest, Titulo, Mensagem, Tamanho);
}

bool PerguntarPerda(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho)
{
    return mostrar(tdQuest, Titulo, Mensagem, Tamanho, true);
}

void MostrarAviso(const QString &Titulo, const QString &Mensagem, std::uint8_t Tamanho)
{
    mostrar(tdWarning, Titulo, Mensagem, Tamanho);
}

void TDlg::Erro(const QString &Mensagem, std::uint8_t Tamanho)
{
    MostrarErro(QStringLiteral("Erro"), Mensagem, Tamanho);
}

void TDlg::Informacao(const QString &Mensagem, std::uint8_t Tamanho)
{
    MostrarInformacao(QStringLiteral("Informação"), Mensagem, Tamanho);
}

bool TDlg::Confirmacao(const QString &Mensagem, std::uint8_t Tamanho)
{
    return Perguntar(QStringLiteral("Confirmação"), Mensagem, Tamanho);
}

bool TDlg::ConfirmacaoDePerda(const QString &Mensagem, std::uint8_t Tamanho)
{
    // The same title as Confirmacao, but with Não as the default answer.
    return PerguntarPerda(QStringLiteral("Confirmação"), Mensagem, Tamanho);
}

void TDlg::Aviso(const QString &Mensagem, std::uint8_t Tamanho)
{
    MostrarAviso(QStringLiteral("Aviso"), Mensagem, Tamanho);
}
