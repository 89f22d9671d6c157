#include "FerramentasGrade.h"

#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "NavegacaoFalhas.h"
#include "PainelFalhas.h"

#include "critique/CellText.h"
#include "critique/ContagemFalhas.h"
#include "pipeline/RemessaCarregada.h"

#include <QStatusBar>

TFerramentasGrade::TFerramentasGrade(QWidget *janela, TGradeEstudantes *grade, const TRemessaCarregada &remessa,
                                     QStatusBar *barra)
    : QObject(janela), m_grade(grade), m_remessa(remessa), m_barra(barra), m_painel(new TPainelFalhas(janela))
{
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
    // A load or a clear resets the rows: the verdicts of the earlier critique are gone with them.
    connect(grade->modelo(), &QAbstractItemModel::modelReset, this, [this] {
        m_criticada = false;
        m_contexto = TContextoRegras::atual();
        m_veredito.clear();
        m_veredito.shrink_to_fit();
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
    }
    m_barra->showMessage(QStringLiteral("%1 linha(s) mostrada(s).").arg(filtro->rowCount()));
}
