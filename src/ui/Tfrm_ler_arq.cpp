#include "Tfrm_ler_arq.h"

#include "BusyScope.h"
#include "Command.h"
#include "DlgSistema.h"
#include "EdicaoGrade.h"
#include "ElidedLabel.h"
#include "FerramentasGrade.h"
#include "GradeEstudantes.h"
#include "ImpressaoRemessa.h"
#include "IndicadorCarga.h"
#include "ModeloEstudantes.h"
#include "MostradorCarga.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "Pictures.h"
#include "PngSpeedButtonKeyLabel.h"
#include "ProgressPacer.h"
#include "SisApplication.h"
#include "SoltaArquivo.h"
#include "UserSettings.h"
#include "view_u.h"

#include "critique/ResumoCritica.h"
#include "pipeline/ConverteUtf8.h"
#include "support/Sis.h"
#include "SisException.h"
#include "support/Txt.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor kAzulEscuro(31, 73, 125);
constexpr int kAbertoMaximizado = 3; // the shell's maximised window state
// The share of the room below the top bar that the counts panel may take: a third, or what the
// user gave it by dragging the divider (kept for the next runs).
const QString kChaveParteDoPainel = QStringLiteral("janela/partePainelFalhas");
constexpr double kParteDoPainel = 1.0 / 3;
const QString kArquivoRecusado = QStringLiteral("Arquivo recusado");

QLabel *rotuloInferior(QWidget *parent, const char *nome, const QString &texto)
{
    auto *rotulo = new QLabel(texto, parent);
    rotulo->setObjectName(QString::fromLatin1(nome));
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(13);
    fonte.setBold(true);
    rotulo->setFont(fonte);
    QPalette cores = rotulo->palette();
    cores.setColor(QPalette::WindowText, kAzulEscuro);
    rotulo->setPalette(cores);
    return rotulo;
}

void pinta(QWidget *painel, const QColor &cor)
{
    painel->setAutoFillBackground(true);
    QPalette cores = painel->palette();
    cores.setColor(QPalette::Window, cor);
    painel->setPalette(cores);
}

} // namespace

// A load or a critique scan in progress: the other commands are refused (BusyScope), Esc
// cancels it, closing waits for it to end.
class Tfrm_ler_arq::Ocupacao
{
public:
    Ocupacao(bool &ocupado, std::function<void()> cancela) : m_ocupado(ocupado), m_busy(std::move(cancela))
    {
        m_ocupado = true;
    }
    ~Ocupacao() { m_ocupado = false; }
    Ocupacao(const Ocupacao &) = delete;
    Ocupacao &operator=(const Ocupacao &) = delete;

private:
    bool &m_ocupado;
    BusyScope m_busy;
};

Tfrm_ler_arq::Tfrm_ler_arq(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frm_ler_arq"));
    pinta(this, Qt::white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    montaBarraSuperior();
    vt_estudante = new TGradeEstudantes(this);
    vt_estudante->setObjectName(QStringLiteral("vt_estudante"));
    vt_estudante->modelo()->setRemessa(&m_remessa);
    montaBarraInferior();
    sb_Legenda = new QStatusBar(this);
    sb_Legenda->setObjectName(QStringLiteral("sb_Legenda"));
    sb_Legenda->setSizeGripEnabled(false);
    lb_Relatorio = new ElidedLabel(sb_Legenda);
    lb_Relatorio->setObjectName(QStringLiteral("lb_Relatorio"));
    sb_Legenda->addWidget(lb_Relatorio, 1);
    m_ferramentas = new TFerramentasGrade(this, vt_estudante, m_remessa, sb_Legenda);
    m_edicao = new TEdicaoGrade(this, vt_estudante, m_remessa, m_ferramentas, sb_Legenda);
    m_ferramentas->setAjustaTamanho(m_edicao->acaoAjustaTamanho());
    // The copy just saved opens as F8 opens a file: what is shown is what will be sent.
    m_edicao->setAbreCopia([this](const QString &caminho) {
        esvaziaJanela();
        carregaArquivo(caminho);
    });
    connect(m_edicao, &TEdicaoGrade::alteradaMudou, this, [this](bool alterada) {
        bt_SalvarCopia->setEnabled(alterada);
        atualizaTitulo();
        atualizaDitoDaCritica();
    });
    connect(m_edicao, &TEdicaoGrade::linhasJulgadas, this, [this] {
        atualizaImpressao();
        ajustaPainel(); // a code may have entered or left the counts
    });
    // The fault counts open below the grid; the user can drag the divider, and its place is kept.
    m_divisor = new QSplitter(Qt::Vertical, this);
    m_divisor->setObjectName(QStringLiteral("sp_GradeFalhas"));
    m_divisor->setChildrenCollapsible(false);
    m_divisor->addWidget(vt_estudante);
    m_divisor->addWidget(m_ferramentas->painel());
    m_divisor->setStretchFactor(0, 1);
    m_divisor->setStretchFactor(1, 0);
    connect(m_divisor, &QSplitter::splitterMoved, this, [this] {
        const int sala = m_divisor->height() - m_divisor->handleWidth();
        if (sala > 0)
            userSettings().setValue(kChaveParteDoPainel, double(m_ferramentas->painel()->height()) / sala);
    });
    layout->addWidget(pl_1);
    layout->addWidget(m_divisor, 1);
    layout->addWidget(Panel3);
    layout->addWidget(sb_Legenda);
    lb_Carreg = new TIndicadorCarga(this);
    // A file dropped on the window opens as F8 opens the one chosen.
    new TSoltaArquivo(
        this, [this](const QString &caminho) { runCommand("QDropEvent", [&] { abreArquivo(caminho); }); },
        [](const QString &mensagem) { runCommand("QDropEvent", [&] { Dlg.Aviso(mensagem, 16); }); });
    resize(863, 504);
    setMinimumSize(400, 250);
    vt_estudante->setFocus();

    m_version = Sis.Info(QString()).FileVersion;
    m_titulo = QStringLiteral(" QLDO - Quildovar - Módulo Crítica - v") + m_version;
    atualizaTitulo();
    Sis.Intercept();
    m_visualizador = [](Tfrm_ler_arq &, const QString &caminho) { TView::open(caminho); };
    // The shell's codes above 32 mean the document was handed to a program.
    m_abreRelatorio = [](const QString &caminho) { return Sis.xOpen(caminho, kAbertoMaximizado) > 32; };
    m_impressao = std::make_unique<TImpressaoRemessa>();
    m_listagem = [this](Tfrm_ler_arq &janela) {
        m_impressao->bt_ImprimirListagemClick(janela.cds_dados(), janela.estado().digital_signature,
                                              janela.caminhoArquivo(), &janela, janela.version());
    };
    m_folhaRosto = [this](Tfrm_ler_arq &janela) {
        m_impressao->bt_ImprimirFolhaRostoClick(janela.cds_dados(), janela.estado().digital_signature,
                                                janela.caminhoArquivo(), &janela, janela.version());
    };
}

Tfrm_ler_arq::~Tfrm_ler_arq() = default;

TPngSpeedButtonKeyLabel *Tfrm_ler_arq::novoBotao(const char *nome, const QString &tecla, const QString &dica,
                                                 const QPixmap &figura, QSize tamanho)
{
    auto *botao = new TPngSpeedButtonKeyLabel(this);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->CaptionKey()->setCaption(tecla);
    botao->CaptionKey()->setMargimY(3);
    botao->setPngImage(figura);
    botao->setIconSize(figura.size() / figura.devicePixelRatio());
    botao->setToolButtonStyle(Qt::ToolButtonIconOnly);
    botao->setFixedSize(tamanho);
    botao->setToolTip(dica);
    botao->setStatusTip(dica);
    botao->setFocusPolicy(Qt::NoFocus); // speed buttons: Tab walks the grid, never the buttons
    return botao;
}

void Tfrm_ler_arq::montaBarraSuperior()
{
    pl_1 = new QFrame(this);
    pl_1->setObjectName(QStringLiteral("pl_1"));
    pl_1->setFixedHeight(41);
    pinta(pl_1, QColor(249, 249, 249));
    lb_2 = rotuloInferior(pl_1, "lb_2", QStringLiteral("Arquivo"));
    lb_File_b = new QFrame(pl_1);
    lb_File_b->setObjectName(QStringLiteral("lb_File_b"));
    lb_File_b->setFrameShape(QFrame::Box);
    lb_File_b->setFrameShadow(QFrame::Plain);
    pinta(lb_File_b, Qt::white);
    QPalette borda = lb_File_b->palette();
    borda.setColor(QPalette::WindowText, QColor(171, 173, 179));
    lb_File_b->setPalette(borda);
    lb_File_b->installEventFilter(this);
    lb_File_b->setStatusTip(QStringLiteral("Clique aqui, fora do nome do arquivo, para limpar a janela"));
    lb_File = new ElidedLabel(lb_File_b);
    lb_File->setObjectName(QStringLiteral("lb_File"));
    lb_File->installEventFilter(this);
    QPalette texto = lb_File->palette();
    texto.setColor(QPalette::WindowText, Qt::black); // not the box's border colour
    lb_File->setPalette(texto);
    auto *caixa = new QHBoxLayout(lb_File_b);
    caixa->setContentsMargins(4, 3, 4, 3);
    caixa->addWidget(lb_File);
    bt_AbrirArquivo = novoBotao("bt_AbrirArquivo", QStringLiteral("F8"),
                                QStringLiteral("Clique aqui para abrir o arquivo texto da sua remessa"),
                                Pictures::openFile(26), QSize(58, 37));
    bt_View = novoBotao("bt_View", QStringLiteral("F9"),
                        QStringLiteral("Clique aqui para visualizar o arquivo texto da sua remessa"),
                        Pictures::viewFile(26), QSize(58, 37));
    bt_SalvarCopia = novoBotao("bt_SalvarCopia", QString(),
                               QStringLiteral("Clique aqui para gravar a cópia corrigida da sua remessa (Ctrl+S)"),
                               Pictures::saveCopy(26), QSize(92, 37)); // room for its longer label
    bt_SalvarCopia->CaptionKey()->setCaptionText(QStringLiteral("Ctrl+S"));
    bt_SalvarCopia->setEnabled(false);
    auto *linha = new QHBoxLayout(pl_1);
    linha->setContentsMargins(8, 2, 4, 2);
    linha->setSpacing(6);
    linha->addWidget(lb_2);
    linha->addWidget(lb_File_b, 1);
    linha->addWidget(bt_AbrirArquivo);
    linha->addWidget(bt_View);
    linha->addWidget(bt_SalvarCopia);
    connectCommand(bt_AbrirArquivo, &QToolButton::clicked, this, [this] { bt_AbrirArquivoClick(); });
    connectCommand(bt_View, &QToolButton::clicked, this, [this] { bt_ViewClick(); });
    connectCommand(bt_SalvarCopia, &QToolButton::clicked, this, [this] { m_edicao->salvaCopia(); });
}

void Tfrm_ler_arq::montaBarraInferior()
{
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(55);
    pinta(Panel3, QColor(249, 249, 249));
    Panel4 = new QFrame(Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    lb_R1 = rotuloInferior(Panel4, "lb_R1", QStringLiteral("Registros ( "));
    lb_Quantidade = rotuloInferior(Panel4, "lb_Quantidade", QStringLiteral("0"));
    lb_R2 = rotuloInferior(Panel4, "lb_R2", QStringLiteral(") :: "));
    lb_NomeAluno = rotuloInferior(Panel4, "lb_NomeAluno", QString());
    for (QLabel *rotulo : {lb_R1, lb_R2})
        rotulo->setTextFormat(Qt::PlainText);
    pBar = new QProgressBar(Panel4);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setFixedHeight(14);
    pBar->setRange(0, 100);
    pBar->setValue(0);
    auto *linha = new QHBoxLayout;
    linha->setSpacing(0);
    for (QLabel *rotulo : {lb_R1, lb_Quantidade, lb_R2})
        linha->addWidget(rotulo);
    linha->addWidget(lb_NomeAluno, 1);
    auto *coluna = new QVBoxLayout(Panel4);
    coluna->setContentsMargins(8, 4, 8, 4);
    coluna->addLayout(linha);
    coluna->addStretch(1);
    coluna->addWidget(pBar);
    bt_CriticarArquivo = novoBotao("bt_CriticarArquivo", QStringLiteral("F10"),
                                   QStringLiteral("Clique aqui para criticar o arquivo texto da sua remessa"),
                                   Pictures::critique(34), QSize(72, 49));
    bt_ImprimirListagem = novoBotao("bt_ImprimirListagem", QStringLiteral("F11"),
                                    QStringLiteral("Clique aqui para visualizar a Listagem da sua remessa"),
                                    Pictures::listing(34), QSize(72, 49));
    bt_ImprimirFolhaRosto = novoBotao("bt_ImprimirFolhaRosto", QStringLiteral("F12"),
                                      QStringLiteral("Clique aqui para visualizar a Folha de Rosto da sua remessa"),
                                      Pictures::coverSheet(34), QSize(72, 49));
    auto *barra = new QHBoxLayout(Panel3);
    barra->setContentsMargins(0, 3, 4, 3);
    barra->setSpacing(2);
    barra->addWidget(Panel4, 1);
    for (auto *botao : {bt_CriticarArquivo, bt_ImprimirListagem, bt_ImprimirFolhaRosto}) {
        botao->setEnabled(false);
        barra->addWidget(botao);
    }
    connectCommand(bt_CriticarArquivo, &QToolButton::clicked, this, [this] { bt_CriticarArquivoClick(); });
    connectCommand(bt_ImprimirListagem, &QToolButton::clicked, this, [this] { bt_ImprimirListagemClick(); });
    connectCommand(bt_ImprimirFolhaRosto, &QToolButton::clicked, this, [this] { bt_ImprimirFolhaRostoClick(); });
}

QString Tfrm_ler_arq::caminhoArquivo() const
{
    return Txt.AllTrim(lb_File->text());
}

void Tfrm_ler_arq::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    lb_Carreg->centraliza();
    // Qt shows the window again after it was minimised: that must not wipe a load.
    if (m_mostrada)
        return;
    m_mostrada = true;
    if (const QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    Limpar();
    m_titulo = QStringLiteral(" QLDO - Quildovar - Módulo Crítica - Versão: ") + m_version +
               QStringLiteral(" - Atualizado: ") + Sis.Info(QString()).Date;
    atualizaTitulo();
}

void Tfrm_ler_arq::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    lb_Carreg->centraliza();
    ajustaPainel(); // a maximised window shows every count it has room for
}

void Tfrm_ler_arq::closeEvent(QCloseEvent *event)
{
    if (m_ocupado) {
        event->ignore(); // the load or the scan would go on in a window that is gone
        return;
    }
    if (!m_edicao->podeDescartar()) {
        event->ignore();
        return;
    }
    TForm::closeEvent(event);
}

bool Tfrm_ler_arq::event(QEvent *event)
{
    // The hint of the control under the pointer goes to the status bar.
    if (event->type() == QEvent::StatusTip) {
        sb_Legenda->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return TForm::event(event);
}

bool Tfrm_ler_arq::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the file box anywhere but on the path's text is the clear command. The label
    // fills the box, so it answers for its own empty part too.
    if ((watched == lb_File_b || watched == lb_File) && event->type() == QEvent::MouseButtonPress) {
        const auto *clique = static_cast<QMouseEvent *>(event);
        const QPoint onde = static_cast<QWidget *>(watched)->mapTo(lb_File_b, clique->position().toPoint());
        const QRect texto = lb_File->textRect().translated(lb_File->pos());
        if (clique->button() == Qt::LeftButton && !texto.contains(onde)) {
            runCommand("QFrame", [this] { Limpar(); });
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// The grid's rows and their records go together; so does the valid-student table.
void Tfrm_ler_arq::limpaGrade()
{
    m_edicao->esquece();
    vt_estudante->clearSelection();
    m_ferramentas->limpa();
    vt_estudante->modelo()->limpa();
    m_remessa.limpa();
}

void Tfrm_ler_arq::setImpressao(bool habilitada)
{
    bt_ImprimirListagem->setEnabled(habilitada);
    bt_ImprimirFolhaRosto->setEnabled(bt_ImprimirListagem->isEnabled());
}

// After a critique the records keep its verdict through every edit, so its rule still applies:
// with faulty records, the listing needs one valid student; without, every record in the table.
void Tfrm_ler_arq::atualizaImpressao()
{
    if (!m_remessa.carregada() || !m_ferramentas->criticada()) {
        setImpressao(false);
        return;
    }
    const TCdsDados &tabela = m_remessa.cds_dados();
    setImpressao(m_ferramentas->contagem().registrosComFalha > 0 ? tabela.TemRegistro()
                                                                 : tabela.RecordCount() == m_remessa.quantidade());
}

void Tfrm_ler_arq::novoComando()
{
    sb_Legenda->clearMessage();
    m_ditoDaCritica.clear();
    lb_Relatorio->clear();
    lb_Relatorio->setToolTip(QString());
    pBar->setValue(0);
}

// What the last critique left in the status bar describes the file; once a correction makes the rows
// differ from it, the bar says so (and says it again as it was when the corrections are undone).
void Tfrm_ler_arq::atualizaDitoDaCritica()
{
    if (m_ditoDaCritica.isEmpty())
        return;
    if (!m_edicao->alterada()) {
        lb_Relatorio->setText(m_ditoDaCritica);
        return;
    }
    const QString caminho = lb_Relatorio->toolTip();
    lb_Relatorio->setText(caminho.isEmpty()
                              ? QStringLiteral("Crítica desatualizada: há correções depois dela (Ctrl+S grava a cópia "
                                               "corrigida; F10 critica a cópia).")
                              : QStringLiteral("Relatório da crítica desatualizado: há correções depois dele (Ctrl+S "
                                               "grava a cópia corrigida; F10 critica a cópia): ") +
                                    caminho);
}

void Tfrm_ler_arq::atualizaTitulo()
{
    setWindowTitle(m_edicao && m_edicao->alterada() ? QStringLiteral("*") + m_titulo : m_titulo);
}

void Tfrm_ler_arq::Limpar()
{
    if (m_ocupado || !m_edicao->podeDescartar())
        return;
    novoComando();
    limpaGrade();
    lb_Quantidade->setText(QStringLiteral("0"));
    lb_File->clear();
    bt_CriticarArquivo->setEnabled(false);
    setImpressao(false);
}

void Tfrm_ler_arq::od_FileClose()
{
    limpaGrade();
    lb_Quantidade->setText(QStringLiteral("0"));
}

// Before a file is chosen or given: no rows, no name, no counters, no command but open.
void Tfrm_ler_arq::esvaziaJanela()
{
    novoComando();
    limpaGrade();
    lb_File->clear();
    setImpressao(false);
    bt_CriticarArquivo->setEnabled(false);
    for (QLabel *rotulo : {lb_R1, lb_Quantidade, lb_R2, lb_NomeAluno})
        rotulo->clear();
}

void Tfrm_ler_arq::bt_AbrirArquivoClick()
{
    if (m_ocupado || !m_edicao->podeDescartar())
        return;
    esvaziaJanela();

    const std::optional<QString> escolhido =
        OpenFileDialog::getFile(this, {QStringLiteral("Selecionar arquivo da remessa"),
                                       QStringLiteral("Arquivo remessa (*.txt)"), QStringLiteral("txt"),
                                       QStringLiteral("abrir/ultimaPasta")});
    od_FileClose();
    if (!escolhido)
        return;
    carregaArquivo(*escolhido);
}

void Tfrm_ler_arq::abreArquivo(const QString &caminho)
{
    if (m_ocupado || !m_edicao->podeDescartar())
        return;
    esvaziaJanela();
    carregaArquivo(QFileInfo(caminho).absoluteFilePath());
}

void Tfrm_ler_arq::carregaArquivo(const QString &caminho)
{
    std::optional<ESisErro> win1252; // a refusal that offers to convert the file
    // Caught outside the load's scope, so its cleanup runs while the error is still on its way,
    // as for any other failed load.
    try {
        // Whatever way the load ends: the indicator goes and the pointer comes back.
        struct Limpeza
        {
            TIndicadorCarga *indicador;
            ~Limpeza()
            {
                indicador->hide();
                indicador->setTexto(QString());
                Sis.MouseDefault();
            }
        } limpeza{lb_Carreg};

        lb_File->setText(QStringLiteral(" ") + caminho);
        if (Txt.IsEmpty(lb_File->text())) {
            Dlg.Aviso(QStringLiteral("Selecione um arquivo texto colunado para continuar!"), 16);
            return;
        }
        lb_R1->setText(QStringLiteral("Registros ( "));
        lb_Quantidade->setText(QStringLiteral("0"));
        lb_R2->setText(QStringLiteral(")::"));
        lb_NomeAluno->clear();
        Carrega_Remessa();
    } catch (const ESisErro &e) {
        if (!RecusaPareceWin1252(e.detalhe()))
            throw;
        win1252 = e;
    }
    if (win1252)
        ofereceConversao(caminhoArquivo(), *win1252);
}

void Tfrm_ler_arq::Carrega_Remessa()
{
    const QString caminho = caminhoArquivo();
    TMostradorCarga mostrador(lb_Quantidade, lb_NomeAluno, lb_Carreg->relogio(), pBar);
    // The bar is the load's while it runs, and back at 0 once it ended, however it ended.
    const auto zera = qScopeGuard([this] { pBar->setValue(0); });
    const Ocupacao ocupacao(m_ocupado, [&mostrador] { mostrador.cancela(); });
    limpaGrade();
    m_repinturasCarga = 0;
    Sis.MouseHourGlass();
    lb_Carreg->setTexto(QStringLiteral("  Carregando...  "));
    lb_Carreg->relogio()->setPosicao(1);
    lb_Carreg->centraliza();
    lb_Carreg->show();
    lb_Carreg->repintaJa();
    lb_Quantidade->setText(QStringLiteral("0"));

    const QMetaObject::Connection link =
        connect(lb_Carreg, &TIndicadorCarga::cancelar, this, [&mostrador] { mostrador.cancela(); });
    const auto semLink = qScopeGuard([&link] { disconnect(link); });
    const Feito resultado = m_remessa.carrega(caminho, std::ref(mostrador));
    m_repinturasCarga = mostrador.repinturas();
    if (resultado) {
        m_impressao->frxPDFExport1.FileName = m_remessa.estado().caminhoPdf;
        concluiCarga();
        return;
    }
    const Falha &falha = resultado.falha();
    // A refused file already names the export target; a missing one leaves it as it was.
    if (falha.codigo == Falha::Codigo::Ausente)
        return;
    m_impressao->frxPDFExport1.FileName = m_remessa.estado().caminhoPdf;
    if (falha.codigo == Falha::Codigo::Cancelada) {
        // Back to no file: nothing of the cancelled load stays.
        limpaGrade();
        lb_Quantidade->setText(QStringLiteral("0"));
        lb_NomeAluno->clear(); // the name of a line that was not kept
        lb_File->clear();
        sb_Legenda->showMessage(QStringLiteral("Carga cancelada."));
        return;
    }
    // The message stays as it is; where and why go beside it.
    if (!falha.detalhe.isEmpty())
        sb_Legenda->showMessage(falha.detalhe);
    // A file not in UTF-8, or without a line, is refused: expected, not an error of the program.
    if (falha.codigo == Falha::Codigo::Conteudo)
        throw ESisErro(falha, kArquivoRecusado);
    throw ESisErro(falha);
}

// A file saved in Windows-1252: the refusal box offers to convert it. The copy goes beside it
// and opens as F8 would; the file itself stays as it is.
void Tfrm_ler_arq::ofereceConversao(const QString &caminho, const ESisErro &recusa)
{
    const QString copia = NomeCopiaUtf8(caminho);
    // The refusal's box as ever (its message, the detail beside it), with one more button.
    const QString titulo = TSisApplication::isIntercepting() ? recusa.titulo() : TSisApplication::title();
    const QMessageBox::Icon icone = recusa.titulo().isEmpty() ? QMessageBox::Critical : QMessageBox::Warning;
    if (!SisMessageBox::showWithAction(icone, titulo, recusa.mensagem(), recusa.detalhe(),
                                       QStringLiteral("Converter para UTF-8 e abrir")))
        return;
    exigeFeito(ConverteWin1252ParaUtf8(caminho, copia));
    esvaziaJanela();
    carregaArquivo(copia);
    if (m_remessa.carregada())
        sb_Legenda->showMessage(
            QStringLiteral("Cópia convertida para UTF-8 aberta: %1").arg(QDir::toNativeSeparators(copia)));
}

void Tfrm_ler_arq::concluiCarga()
{
    lb_Carreg->setTexto(QStringLiteral("  Carregado...  "));
    lb_Carreg->relogio()->limpa();
    ProgressPacer::yield();
    vt_estudante->modelo()->publica();
    lb_Quantidade->setText(QString::number(m_remessa.estado().QtdRegistros));
    lb_NomeAluno->clear();
    bt_CriticarArquivo->setEnabled(true);
}

void Tfrm_ler_arq::bt_ViewClick()
{
    if (m_ocupado)
        return;
    if (Txt.IsEmpty(lb_File->text()))
        Sis.Die(QStringLiteral("Informe o local onde se encontra o arquivo!"));
    if (m_visualizador)
        m_visualizador(*this, caminhoArquivo());
}

// A report, a listing and a cover sheet each describe one file on disk, whole.
bool Tfrm_ler_arq::naCopiaGravada(const QString &oQue, const QString &naoFeito)
{
    if (!m_edicao->alterada())
        return true;
    const QString nome = QFileInfo(m_remessa.caminho()).fileName();
    // The message dialog reads HTML; the error box, plain text.
    const auto recusa = [&](const QString &arquivo) {
        return QStringLiteral("%1: há correções que não foram gravadas em %2, e as linhas corrigidas não podem ser "
                              "misturadas com o arquivo no disco. Grave a cópia corrigida (Ctrl+S) ou desfaça as "
                              "correções (Ctrl+Z).")
            .arg(naoFeito, arquivo);
    };
    if (Dlg.Confirmacao(QStringLiteral("%1 descreve um arquivo gravado, inteiro, e há correções que não foram "
                                       "gravadas em<br>%2.<br>Gravar agora a cópia corrigida (Ctrl+S) e continuar com "
                                       "ela?")
                            .arg(oQue, nome.toHtmlEscaped()))) {
        try {
            m_edicao->salvaCopia();
        } catch (const EAbort &) {
            throw;
        } catch (const ESisErro &e) {
            throw ESisErro(e.mensagem() + QStringLiteral("\n\n") + recusa(nome), e.detalhe(), e.titulo());
        }
        // Saved and opened: the window now holds the copy, as it is on disk.
        if (!m_edicao->alterada() && m_remessa.carregada())
            return true;
        if (!m_edicao->alterada())
            return false; // the copy's load was cancelled or refused, and said so
    }
    Dlg.Aviso(recusa(nome.toHtmlEscaped()));
    return false;
}

void Tfrm_ler_arq::bt_CriticarArquivoClick()
{
    if (m_ocupado)
        return;
    novoComando();
    if (Txt.IsEmpty(lb_File->text()))
        Sis.Die(QStringLiteral("Informe o local onde se encontra o arquivo!"));
    if (!m_remessa.carregada())
        return; // the button is off then; a stray call finds nothing to judge
    if (!naCopiaGravada(QStringLiteral("A crítica (F10)"), QStringLiteral("A crítica não foi feita")))
        return;
    novoComando(); // the copy's own report: nothing said about the save may hide it
    Resultado<TResultadoCritica> resultado = TResultadoCritica{};
    {
        bool cancelada = false;
        const Ocupacao ocupacao(m_ocupado, [&cancelada] { cancelada = true; });
        // The counts of the last run stay on view, but choosing among them waits for this one.
        m_ferramentas->painel()->setEnabled(false);
        const auto reativa = qScopeGuard([this] { m_ferramentas->painel()->setEnabled(true); });
        ProgressPacer pacer;
        pBar->setRange(0, 1000);
        pBar->setValue(0);
        // Back to 0 once the scan ends, however it ends: a full bar would say the next load is done.
        const auto zera = qScopeGuard([this] { pBar->setValue(0); });
        const auto progresso = [&](std::int64_t feitos, std::int64_t total) {
            if (!pacer.due())
                return true;
            pBar->setValue(int(total > 0 ? feitos * 1000 / total : 0));
            ProgressPacer::yield();
            return !cancelada;
        };
        resultado = m_remessa.critica(progresso);
    }
    if (!resultado && resultado.falha().codigo == Falha::Codigo::Cancelada) {
        // No summary, no report: the buttons and an older report stay as they were.
        sb_Legenda->showMessage(QStringLiteral("Crítica cancelada."));
        return;
    }
    const TResultadoCritica critica = exigeValor(std::move(resultado));
    m_strNomeCrit = critica.Str_Nome_Crit;
    fimDaCritica(critica.escrito);
}

// The panel is as tall as its rows need, up to its share of the room, so that in a large window
// every count shows without a scroll bar and the grid keeps the rest; never so tall that the grid
// keeps fewer than four rows.
void Tfrm_ler_arq::ajustaPainel()
{
    TPainelFalhas *painel = m_ferramentas->painel();
    if (painel->isHidden())
        return;
    m_divisor->refresh(); // the handle comes with the panel now, not at the next layout pass
    const int sala = m_divisor->height() - m_divisor->handleWidth();
    const double parte = qBound(0.05, userSettings().value(kChaveParteDoPainel, kParteDoPainel).toDouble(), 0.95);
    int altura = qMin(painel->alturaPara(painel->lista()->topLevelItemCount()), qRound(sala * parte));
    altura = qBound(painel->minimumSizeHint().height(), altura,
                    qMax(0, sala - TGradeEstudantes::kAlturaCabecalho - 4 * TGradeEstudantes::kAlturaLinha));
    m_divisor->setSizes({sala - altura, altura});
}

void Tfrm_ler_arq::fimDaCritica(bool escrito)
{
    m_ferramentas->aposCritica();
    ajustaPainel();
    const QString resumo = resumoCritica(m_remessa.estado().QtdRegistros, m_remessa.estado().QtdValidos);
    if (escrito) {
        Dlg.Erro(resumo, 16);
        atualizaImpressao();
        // Where the report went stays in the status bar, above all when no program opened it.
        const QString caminho = QDir::toNativeSeparators(QFileInfo(m_strNomeCrit).absoluteFilePath());
        const bool aberto = m_abreRelatorio && m_abreRelatorio(m_strNomeCrit);
        // The path last: what is cut to fit is the middle of the line, never the file's name.
        m_ditoDaCritica = (aberto ? QStringLiteral("Relatório da crítica: ")
                                  : QStringLiteral("Relatório da crítica (nenhum programa o abriu): ")) +
                          caminho;
        lb_Relatorio->setText(m_ditoDaCritica);
        lb_Relatorio->setToolTip(caminho);
    } else {
        Dlg.Informacao(resumo, 16);
        atualizaImpressao();
        m_ditoDaCritica = QStringLiteral("Nenhum registro com falha: nenhum relatório gravado.");
        lb_Relatorio->setText(m_ditoDaCritica);
    }
}

void Tfrm_ler_arq::bt_ImprimirListagemClick()
{
    if (m_ocupado)
        return;
    if (!naCopiaGravada(QStringLiteral("A listagem (F11)"), QStringLiteral("A listagem não foi mostrada")))
        return;
    if (!m_remessa.cds_dados().TemRegistro()) {
        Dlg.Erro(QStringLiteral("Aluno não encontrado."), 16);
        return;
    }
    if (m_listagem)
        m_listagem(*this);
}

void Tfrm_ler_arq::bt_ImprimirFolhaRostoClick()
{
    if (m_ocupado)
        return;
    if (!naCopiaGravada(QStringLiteral("A folha de rosto (F12)"), QStringLiteral("A folha de rosto não foi mostrada")))
        return;
    if (!m_remessa.cds_dados().TemRegistro()) {
        Dlg.Erro(QStringLiteral("Aluno não encontrado."), 16);
        return;
    }
    if (m_folhaRosto)
        m_folhaRosto(*this);
}
