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
#include "support/SisException.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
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
    connect(m_painel, &TPainelFalhas::filtroMudou, this, &TFerramentasGrade::aplicaFiltro);
    connect(m_painel, &TPainelFalhas::fechado, this, [this] {
        aplicaFiltro(-1, false);
        m_grade->mostraNumerosDasLinhas(false);
    });
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint &onde) {
        const std::unique_ptr<QMenu> menu(menuDaGrade(m_grade));
        menu->exec(m_grade->viewport()->mapToGlobal(onde));
    });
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
    m_painel->mostra(contaFalhas(m_remessa.registros(), m_contexto, true));
    m_grade->mostraNumerosDasLinhas(true);
}

void TFerramentasGrade::limpa()
{
    m_painel->hide();
    m_grade->filtro()->mostraTodas();
    m_grade->mostraNumerosDasLinhas(false);
}

QMenu *TFerramentasGrade::menuDaGrade(QWidget *pai)
{
    auto *menu = new QMenu(pai);
    QAction *exportar = menu->addAction(QStringLiteral("Exportar falhas (CSV)..."));
    exportar->setObjectName(QStringLiteral("ac_ExportarFalhas"));
    // Rows are shown only once a load went through: never a half-loaded file.
    exportar->setEnabled(m_grade->modelo()->rowCount() > 0);
    connect(exportar, &QAction::triggered, this, [this] { runCommand("QAction", [this] { exportaCsv(); }); });
    return menu;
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
    if (Destino(*destino).mesmoQue(Destino(m_remessa.caminho()))) {
        Dlg.Erro(MensagemDestinoERemessa(*destino));
        return;
    }
    QString erro;
    {
        Sis.MouseHourGlass();
        const auto volta = qScopeGuard([] { Sis.MouseDefault(); });
        erro = GravaCsvFalhas(m_remessa.registros(), *destino, m_contexto);
    }
    if (!erro.isEmpty())
        throw ESisErro(erro);
    m_barra->showMessage(QStringLiteral("Falhas exportadas para %1").arg(*destino));
}

// After the critique each record knows its verdict; before it, the quick faulty-record test.
bool TFerramentasGrade::comFalha(int linha) const
{
    if (linha < 0 || std::size_t(linha) >= m_remessa.quantidade())
        return false;
    const TNodeEstudante &registro = m_remessa.registro(std::size_t(linha));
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
            const TNodeEstudante &registro = m_remessa.registro(std::size_t(linha));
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
