#include "FerramentasGrade.h"

#include "Command.h"

#include "DlgSistema.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "NavegacaoFalhas.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"

#include "critique/CellText.h"
#include "critique/ContagemFalhas.h"
#include "pipeline/CsvFalhas.h"
#include "pipeline/RemessaCarregada.h"
#include "support/Destino.h"
#include "support/Sis.h"
#include "SisException.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <memory>

TFerramentasGrade::TFerramentasGrade(QWidget *janela, TGradeEstudantes *grade, const TRemessaCarregada &remessa,
                                     QStatusBar *barra)
    : QObject(janela), m_janela(janela), m_grade(grade), m_remessa(remessa), m_barra(barra),
      m_painel(new TPainelFalhas(janela)), m_preparo(new QTimer(this))
{
    m_preparo->setInterval(0);
    connect(m_preparo, &QTimer::timeout, this, &TFerramentasGrade::preparaVereditos);
    m_navegacao = new TNavegacaoFalhas(
        grade, [this](int linha) { return comFalha(linha); },
        [this](const QString &texto) {
            if (texto.isEmpty())
                m_barra->clearMessage();
            else
                m_barra->showMessage(texto);
        });
    m_navegacao->instalaTeclas(janela);
    connect(m_painel, &TPainelFalhas::filtroMudou, this, [this](int codigo, bool soComFalha) {
        runCommand("TPainelFalhas", [&] { aplicaFiltro(codigo, soComFalha); });
    });
    connect(m_painel, &TPainelFalhas::fechado, this, [this] {
        runCommand("TPainelFalhas", [this] {
            aplicaFiltro(-1, false);
            m_grade->mostraNumerosDasLinhas(false);
        });
    });
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this, &TFerramentasGrade::abreMenu);
    // Shift+F10 and the Menu key open it wherever the focus is in the window. The Menu key's own
    // context-menu event (X11 sends one before the key) is dropped, so the menu opens once.
    auto *teclaMenu = new QShortcut(janela);
    QList<QKeySequence> teclas{QKeySequence(Qt::SHIFT | Qt::Key_F10)};
    for (const Qt::KeyboardModifier mod : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        teclas << QKeySequence(QKeyCombination(mod, Qt::Key_Menu)); // the platform sent its event with any
    teclaMenu->setKeys(teclas);
    teclaMenu->setContext(Qt::WindowShortcut);
    teclaMenu->setAutoRepeat(false);
    connect(teclaMenu, &QShortcut::activated, this, &TFerramentasGrade::abreMenuPeloTeclado);
    grade->installEventFilter(this);
    // A load or a clear resets the rows: the verdicts of the earlier critique are gone with them.
    connect(grade->modelo(), &QAbstractItemModel::modelReset, this, [this] {
        m_criticada = false;
        m_contexto = TContextoRegras::atual();
        m_veredito.clear();
        m_veredito.shrink_to_fit();
        m_preparados = 0;
        if (m_grade->modelo()->rowCount() > 0)
            m_preparo->start();
        else
            m_preparo->stop();
    });
}

void TFerramentasGrade::aposCritica()
{
    m_criticada = true;
    m_contexto = TContextoRegras::atual();
    m_grade->filtro()->mostraTodas();
    const TContagemFalhas contagem = m_contagem = contaFalhas(m_remessa.registros(), m_contexto, true);
    // Nothing to find: the grid keeps all its room.
    if (contagem.registrosComFalha == 0) {
        m_painel->hide();
        m_grade->mostraNumerosDasLinhas(false);
        return;
    }
    const TEstadoRemessa &estado = m_remessa.estado();
    m_painel->mostra(contagem, estado.QtdRegistros - estado.QtdValidos);
    m_grade->mostraNumerosDasLinhas(true);
}

void TFerramentasGrade::limpa()
{
    m_painel->hide();
    m_grade->filtro()->mostraTodas();
    m_grade->mostraNumerosDasLinhas(false);
}

void TFerramentasGrade::linhasJulgadasDeNovo(const std::vector<TLinhaMudada> &linhas)
{
    for (const TLinhaMudada &m : linhas) {
        if (m.linha < m_veredito.size())
            m_veredito[m.linha] = 0;
    }
    if (!m_criticada)
        return;
    const auto soma = [this](std::uint32_t codigos, std::int64_t sinal) {
        for (int codigo = 0; codigos != 0; ++codigo, codigos >>= 1) {
            if (codigos & 1)
                m_contagem.porCodigo[std::size_t(codigo)] += sinal;
        }
    };
    for (const TLinhaMudada &m : linhas) {
        if (m.criticadoAntes) {
            soma(m.codigosAntes, -1);
            --m_contagem.registrosComFalha;
        }
        if (m.criticadoDepois) {
            soma(m.codigosDepois, +1);
            ++m_contagem.registrosComFalha;
        }
    }
    if (m_contagem.registrosComFalha == 0) {
        // Nothing left to find: as after a critique without faults.
        m_painel->hide();
        m_grade->filtro()->mostraTodas();
        m_grade->mostraNumerosDasLinhas(false);
        return;
    }
    // The list is filled again; the code chosen stays chosen, so the rows shown follow too.
    const bool estavaOculto = m_painel->isHidden();
    const int codigo = m_painel->codigo();
    const bool soComFalha = m_painel->soComFalha();
    const bool filtrada = m_grade->filtro()->filtrada();
    const TEstadoRemessa &estado = m_remessa.estado();
    const QSignalBlocker quieto(m_painel);
    m_painel->mostra(m_contagem, estado.QtdRegistros - estado.QtdValidos);
    m_painel->setSoComFalha(soComFalha);
    if (codigo >= 0 && !m_painel->escolhe(codigo))
        m_painel->escolhe(-1);
    if (filtrada && m_painel->codigo() == codigo) {
        // The same rows asked for: only the lines judged again may come or go.
        for (const TLinhaMudada &m : linhas)
            m_grade->filtro()->refiltra(int(m.linha));
    } else if (filtrada) {
        aplicaFiltro(m_painel->codigo(), m_painel->soComFalha());
    }
    if (estavaOculto)
        m_grade->mostraNumerosDasLinhas(true);
}

QMenu *TFerramentasGrade::menuDaGrade(QWidget *pai)
{
    auto *menu = new QMenu(pai);
    QAction *exportar = menu->addAction(QStringLiteral("Exportar falhas (CSV)..."));
    exportar->setObjectName(QStringLiteral("ac_ExportarFalhas"));
    // Rows are shown only once a load went through: never a half-loaded file.
    exportar->setEnabled(m_grade->modelo()->rowCount() > 0);
    connect(exportar, &QAction::triggered, this, [this] { runCommand("QAction", [this] { exportaCsv(); }); });
    if (m_ajustaTamanho) {
        // Only on a row whose line has the wrong length.
        const int linha =
            m_grade->currentIndex().isValid() ? m_grade->filtro()->linhaDoModelo(m_grade->currentIndex().row()) : -1;
        m_ajustaTamanho->setEnabled(linha >= 0 && std::size_t(linha) < m_remessa.quantidade() &&
                                    m_remessa.registro(std::size_t(linha), m_cortado).boo_qtd_colunas);
        menu->addAction(m_ajustaTamanho);
    }
    return menu;
}

namespace {

TFerramentasGrade::TMenuHook g_menuHook;

} // namespace

void TFerramentasGrade::setMenuHookForTests(TMenuHook hook)
{
    g_menuHook = std::move(hook);
}

void TFerramentasGrade::abreMenu(const QPoint &noViewport)
{
    runCommand("QMenu", [&] {
        const std::unique_ptr<QMenu> menu(menuDaGrade(m_grade));
        const QPoint global = m_grade->viewport()->mapToGlobal(noViewport);
        if (g_menuHook)
            g_menuHook(*menu, global);
        else
            menu->exec(global);
    });
}

void TFerramentasGrade::abreMenuPeloTeclado()
{
    // At the bottom left of the current cell when it is in view, else at the top left.
    const QRect celula = m_grade->visualRect(m_grade->currentIndex());
    const QRect area = m_grade->viewport()->rect();
    abreMenu(celula.isValid() && area.intersects(celula) ? QPoint(qMax(0, celula.left()), celula.bottom())
                                                         : QPoint(0, 0));
}

bool TFerramentasGrade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grade && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
        return true; // the keys open it (abreMenuPeloTeclado)
    return QObject::eventFilter(watched, event);
}

void TFerramentasGrade::exportaCsv()
{
    if (m_grade->modelo()->rowCount() == 0)
        return;
    // Beside the submission, named as the batch command names it.
    const QFileInfo remessa(m_remessa.caminho());
    const QString proposto = remessa.absoluteDir().filePath(QStringLiteral("FALHAS_") +
                                                            TrocaExtensao(remessa.fileName(), QStringLiteral(".csv")));
    const std::optional<QString> destino = OpenFileDialog::getSaveFile(
        m_janela, {QStringLiteral("Exportar falhas (CSV)"), QStringLiteral("Planilha CSV (*.csv)"),
                   QStringLiteral("csv"), QString(), proposto});
    if (!destino)
        return;
    if (TDestino(*destino).mesmoQue(TDestino(m_remessa.caminho()))) {
        Dlg.Erro(MensagemDestinoERemessa(*destino));
        return;
    }
    Feito gravado;
    {
        Sis.MouseHourGlass();
        const auto volta = qScopeGuard([] { Sis.MouseDefault(); });
        gravado = GravaCsvFalhas(m_remessa.registros(), *destino, m_contexto);
    }
    exigeFeito(gravado);
    m_barra->showMessage(QStringLiteral("Falhas exportadas para %1").arg(*destino));
}

// After the critique each record knows its verdict; before it, the quick faulty-record test.
bool TFerramentasGrade::comFalha(int linha) const
{
    if (linha < 0 || std::size_t(linha) >= m_remessa.quantidade())
        return false;
    const TNodeEstudante &registro = m_remessa.registro(std::size_t(linha), m_cortado);
    if (m_criticada)
        return registro.boo_criticado;
    if (m_veredito.size() != m_remessa.quantidade())
        m_veredito.assign(m_remessa.quantidade(), 0);
    std::uint8_t &veredito = m_veredito[std::size_t(linha)];
    if (veredito == 0)
        veredito = registroComErro(registro, m_contexto) ? 1 : 2;
    return veredito == 1;
}

bool TFerramentasGrade::vereditosProntos() const
{
    return !m_preparo->isActive();
}

void TFerramentasGrade::preparaVereditos()
{
    // About 10 ms of work a slice, so the window stays responsive meanwhile.
    constexpr std::size_t kFatia = 16384;
    const std::size_t total = m_remessa.quantidade();
    // Only over the rows shown: never while a load fills the records, nor after a critique.
    if (m_criticada || total == 0 || std::size_t(m_grade->modelo()->rowCount()) != total) {
        m_preparo->stop();
        return;
    }
    for (const std::size_t fim = std::min(total, m_preparados + kFatia); m_preparados < fim; ++m_preparados)
        comFalha(int(m_preparados));
    if (m_preparados == total)
        m_preparo->stop();
}

void TFerramentasGrade::aplicaFiltro(int codigo, bool soComFalha)
{
    TFiltroGrade *filtro = m_grade->filtro();
    const int atual = filtro->linhaDoModelo(m_grade->currentIndex().row());
    const int coluna = qMax(0, m_grade->currentIndex().column());
    if (codigo >= 0) {
        const TContextoRegras contexto = m_contexto;
        filtro->filtra([this, codigo, contexto](int linha) {
            const TNodeEstudante &registro = m_remessa.registro(std::size_t(linha), m_cortado);
            return (!m_criticada || registro.boo_criticado) && registroTemCodigo(registro, codigo, contexto);
        });
    } else if (soComFalha) {
        filtro->filtra([this](int linha) { return comFalha(linha); });
    } else {
        filtro->mostraTodas();
    }
    // The record that was current stays so when it is still shown.
    const int mostrada = atual < 0 ? -1 : filtro->linhaMostrada(atual);
    if (mostrada >= 0) {
        const QModelIndex alvo = filtro->index(mostrada, coluna);
        m_grade->setCurrentIndex(alvo);
        m_grade->scrollTo(alvo, QAbstractItemView::PositionAtCenter);
    } else {
        m_grade->scrollToTop();
    }
    m_barra->showMessage(QStringLiteral("%1 linha(s) mostrada(s).").arg(filtro->rowCount()));
}
