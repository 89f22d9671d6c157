#include "EdicaoGrade.h"

#include "Command.h"
#include "DlgSistema.h"
#include "EditorCampo.h"
#include "FerramentasGrade.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "OpenFileDialog.h"

#include "critique/CellText.h"
#include "critique/ContextoRegras.h"
#include "pipeline/CopiaCorrigida.h"
#include "pipeline/EdicaoLinha.h"
#include "support/Destino.h"
#include "support/Sis.h"
#include "SisException.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include <new>

// One line's text before and after an edit. The stack only keeps the place: desfaz and refaz put
// the text in first and move the stack once it went through, so a step that fails leaves both the
// stack and the rows where they were.
class TEdicaoGrade::TComandoLinha final : public QUndoCommand
{
public:
    TComandoLinha(std::size_t linha, std::string antes, std::string depois, const QString &texto)
        : QUndoCommand(texto), m_linha(linha), m_antes(std::move(antes)), m_depois(std::move(depois))
    {}

    void undo() override {}
    void redo() override {}

    std::size_t linha() const { return m_linha; }
    const std::string &antes() const { return m_antes; }
    const std::string &depois() const { return m_depois; }

private:
    std::size_t m_linha;
    std::string m_antes;
    std::string m_depois;
};

namespace {

std::optional<Falha> g_proximaFalha;

// A file's name whole, in the dialog's large type: a long one breaks after a "_" of the
// convention's pieces, never inside one.
QString nomeInteiro(const QString &caminho)
{
    return QFileInfo(caminho).fileName().toHtmlEscaped().replace(u'_', QStringLiteral("_\u200B"));
}

QString perguntaSubstitui(const QString &destino, bool aberta)
{
    const QString nome = nomeInteiro(destino);
    if (aberta)
        return QStringLiteral("<b>%1</b><br>é a cópia corrigida aberta agora. A nova cópia a substitui, e as "
                              "alterações desta rodada se juntam às de antes em %2.<br>Deseja substituí-la?")
            .arg(nome, nomeInteiro(NomeAlteracoes(destino)));
    return QStringLiteral("<b>%1</b><br>já existe, talvez de uma correção anterior. Deseja substituí-lo pela nova "
                          "cópia?")
        .arg(nome);
}

} // namespace

void TEdicaoGrade::setNextFailureForTests(std::optional<Falha> falha)
{
    g_proximaFalha = std::move(falha);
}

TEdicaoGrade::TEdicaoGrade(QWidget *janela, TGradeEstudantes *grade, TRemessaCarregada &remessa,
                           TFerramentasGrade *ferramentas, QStatusBar *barra)
    : QObject(janela), m_janela(janela), m_grade(grade), m_remessa(remessa), m_ferramentas(ferramentas), m_barra(barra),
      m_pilha(new QUndoStack(this)), m_preparo(new QTimer(this)), m_ajusta(new QAction(this))
{
    connect(m_pilha, &QUndoStack::cleanChanged, this, &TEdicaoGrade::confereAlterada);
    // Some milliseconds a slice (a million lines take a few tens of slices).
    constexpr std::size_t kFatia = 65536;
    m_preparo->setInterval(0);
    connect(m_preparo, &QTimer::timeout, this, [this] {
        bool resta = false;
        try {
            resta = m_remessa.preparaEdicao(kFatia);
        } catch (const std::bad_alloc &) {
            // No message now, nor at every tick: the edit that needs it tries again and says so.
        }
        if (!resta)
            m_preparo->stop();
    });
    // Rows are shown once a load went through; a new load or a clear takes them away first.
    connect(grade->modelo(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_grade->modelo()->rowCount() > 0)
            m_preparo->start();
        else
            m_preparo->stop();
    });
    const auto tecla = [this](QKeySequence sequencia, void (TEdicaoGrade::*comando)()) {
        auto *atalho = new QShortcut(sequencia, m_janela);
        atalho->setContext(Qt::WindowShortcut);
        connect(atalho, &QShortcut::activated, this,
                [this, comando] { runCommand("QShortcut", [&] { (this->*comando)(); }); });
    };
    tecla(QKeySequence(Qt::CTRL | Qt::Key_Z), &TEdicaoGrade::desfaz);
    tecla(QKeySequence(Qt::CTRL | Qt::Key_Y), &TEdicaoGrade::refaz);
    tecla(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TEdicaoGrade::refaz);
    tecla(QKeySequence(Qt::CTRL | Qt::Key_S), &TEdicaoGrade::salvaCopia);
    tecla(QKeySequence(Qt::CTRL | Qt::Key_L), &TEdicaoGrade::ajustaTamanhoAtual);
    m_ajusta->setObjectName(QStringLiteral("ac_AjustaTamanho"));
    m_ajusta->setText(QStringLiteral("Ajustar o tamanho da linha a 375 colunas (Ctrl+L)"));
    connect(m_ajusta, &QAction::triggered, this, [this] { runCommand("QAction", [this] { ajustaTamanhoAtual(); }); });
    grade->installEventFilter(this);
    grade->viewport()->installEventFilter(this);
}

TEdicaoGrade::~TEdicaoGrade() = default;

// Edits walked back by hand (a field typed again as it was) leave nothing to save or to lose.
bool TEdicaoGrade::alterada() const
{
    return !m_pilha->isClean() && m_remessa.editada();
}

void TEdicaoGrade::confereAlterada()
{
    if (const bool agora = alterada(); agora != m_alterada) {
        m_alterada = agora;
        emit alteradaMudou(agora);
    }
}

void TEdicaoGrade::esquece()
{
    m_pilha->clear();
}

bool TEdicaoGrade::podeDescartar()
{
    if (!alterada())
        return true;
    // The name alone, on a line of its own: a whole path in the dialog's large type would be
    // broken in the middle of a word. The file box shows where it is.
    // "Sim" throws the work away: Enter and Esc keep it.
    return Dlg.ConfirmacaoDePerda(
        QStringLiteral("Há correções que não foram gravadas numa cópia corrigida (Ctrl+S) em\n"
                       "%1.\nDescartar as correções?")
            .arg(QFileInfo(m_remessa.caminho()).fileName()));
}

bool TEdicaoGrade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grade && event->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool abre = tecla->modifiers() == Qt::NoModifier || tecla->modifiers() == Qt::KeypadModifier;
        if (abre && (tecla->key() == Qt::Key_F2 || tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            runCommand("TGradeEstudantes", [this] { editaCampoAtual(); });
            return true;
        }
    }
    if (watched == m_grade->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QModelIndex alvo = m_grade->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (alvo.isValid()) {
            m_grade->setCurrentIndex(alvo);
            runCommand("TGradeEstudantes", [this] { editaCampoAtual(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

int TEdicaoGrade::linhaAtual() const
{
    const QModelIndex atual = m_grade->currentIndex();
    if (!atual.isValid() || !m_remessa.carregada())
        return -1;
    return m_grade->filtro()->linhaDoModelo(atual.row());
}

void TEdicaoGrade::editaCampoAtual()
{
    const int linha = linhaAtual();
    if (linha < 0)
        return;
    const Coluna coluna = Coluna(m_grade->currentIndex().column());
    if (definicao(coluna).posicao.width == 0) {
        m_barra->showMessage(coluna == Coluna::QtdColunas
                                 ? QStringLiteral("A coluna Cols não se edita: para o código 17 use Ctrl+L "
                                                  "(ajustar o tamanho da linha).")
                                 : QStringLiteral("Esta coluna não corresponde a um campo da linha."));
        return;
    }
    std::string texto = exigeValor(m_remessa.textoDaLinha(std::size_t(linha)));
    const std::optional<QString> valor = TEditorCampo::pede(m_janela, linha + 1, coluna, valorNaLinha(texto, coluna));
    if (!valor)
        return;
    std::string depois = comValor(texto, coluna, *valor);
    troca(std::size_t(linha), std::move(texto), std::move(depois),
          QStringLiteral("%1 da linha %2").arg(tituloColuna(coluna)).arg(linha + 1));
}

void TEdicaoGrade::ajustaTamanhoAtual()
{
    const int linha = linhaAtual();
    if (linha < 0)
        return;
    std::string texto = exigeValor(m_remessa.textoDaLinha(std::size_t(linha)));
    Resultado<std::string> ajustada = comTamanhoDoLayout(texto);
    if (!ajustada) {
        Dlg.Aviso(ajustada.falha().mensagem);
        return;
    }
    troca(std::size_t(linha), std::move(texto), std::move(*ajustada),
          QStringLiteral("tamanho da linha %1").arg(linha + 1));
}

void TEdicaoGrade::troca(std::size_t linha, std::string antes, std::string depois, const QString &descricao)
{
    if (antes == depois) {
        m_barra->showMessage(QStringLiteral("Nada mudou na linha %1.").arg(linha + 1));
        return;
    }
    const std::vector<TLinhaMudada> mudadas = exigeValor(poe(linha, depois));
    m_pilha->push(new TComandoLinha(linha, std::move(antes), std::move(depois), descricao));
    mostra(mudadas);
    m_barra->showMessage(
        QStringLiteral("Corrigido: %1. Ctrl+Z desfaz; Ctrl+S grava a cópia corrigida.").arg(descricao));
}

Resultado<std::vector<TLinhaMudada>> TEdicaoGrade::poe(std::size_t linha, const std::string &texto)
{
    if (g_proximaFalha) {
        Falha falha = std::move(*g_proximaFalha);
        g_proximaFalha.reset();
        return falha;
    }
    return m_remessa.trocaLinha(linha, texto, TContextoRegras::atual());
}

void TEdicaoGrade::mostra(const std::vector<TLinhaMudada> &mudadas)
{
    // The counts and the code chosen first, so that each row changed is tested against the filter
    // as it now stands; every view of a row follows its model at once.
    m_ferramentas->linhasJulgadasDeNovo(mudadas);
    for (const TLinhaMudada &m : mudadas)
        m_grade->modelo()->linhaMudou(int(m.linha));
    emit linhasJulgadas();
    confereAlterada();
}

void TEdicaoGrade::passo(bool desfazendo)
{
    if (desfazendo ? !m_pilha->canUndo() : !m_pilha->canRedo())
        return;
    // Checked before the stack moves, so a refused step leaves it where it was.
    exigeFeito(m_remessa.confereArquivo());
    const int indice = m_pilha->index();
    const auto *comando = static_cast<const TComandoLinha *>(m_pilha->command(desfazendo ? indice - 1 : indice));
    const QString descricao = comando->text();
    Resultado<std::vector<TLinhaMudada>> mudadas =
        poe(comando->linha(), desfazendo ? comando->antes() : comando->depois());
    if (!mudadas) {
        const Falha &falha = mudadas.falha();
        throw ESisErro(
            QStringLiteral("A correção (%1) não foi %2: %3")
                .arg(descricao, desfazendo ? QStringLiteral("desfeita") : QStringLiteral("refeita"), falha.mensagem),
            falha.detalhe, tituloDaSituacao(falha.codigo));
    }
    if (desfazendo)
        m_pilha->undo();
    else
        m_pilha->redo();
    mostra(*mudadas);
    m_barra->showMessage(
        (desfazendo ? QStringLiteral("Desfeito: %1.") : QStringLiteral("Refeito: %1.")).arg(descricao));
}

void TEdicaoGrade::desfaz()
{
    passo(true);
}

void TEdicaoGrade::refaz()
{
    passo(false);
}

void TEdicaoGrade::salvaCopia()
{
    if (!m_remessa.carregada())
        return;
    if (!m_remessa.editada()) {
        Dlg.Informacao(QStringLiteral("Nenhuma correção a gravar: o arquivo está como foi carregado."));
        return;
    }
    const QString original = m_remessa.caminho();
    // Replacing is asked here, once the name passed: Qt's question would come before the refusal.
    const std::optional<QString> destino = OpenFileDialog::getSaveFile(
        m_janela, {QStringLiteral("Gravar cópia corrigida"), QStringLiteral("Arquivo remessa (*.txt)"),
                   QStringLiteral("txt"), QString(), NomeCopiaCorrigida(original), false});
    if (!destino)
        return;
    if (const QString recusa = RecusaDaCopia(original, *destino); !recusa.isEmpty()) {
        Dlg.Erro(recusa.toHtmlEscaped());
        return;
    }
    const bool sobreAAberta = TDestino(*destino).mesmoQue(TDestino(original));
    if (QFileInfo(*destino).exists() && !Dlg.ConfirmacaoDePerda(perguntaSubstitui(*destino, sobreAAberta)))
        return;
    const QString alteracoes = NomeAlteracoes(*destino);
    {
        Sis.MouseHourGlass();
        const auto volta = qScopeGuard([] { Sis.MouseDefault(); });
        exigeFeito(m_remessa.gravaCopia(*destino));
        exigeFeito(GravaAlteracoes(m_remessa.alteracoes(), alteracoes, sobreAAberta));
    }
    m_pilha->setClean();
    // What will be sent is the copy: its signature, report, listing and cover sheet.
    if (m_abreCopia)
        m_abreCopia(*destino);
    m_barra->showMessage(QStringLiteral("Cópia corrigida gravada e aberta: %1 (alterações em %2)")
                             .arg(QDir::toNativeSeparators(*destino), QFileInfo(alteracoes).fileName()));
}
