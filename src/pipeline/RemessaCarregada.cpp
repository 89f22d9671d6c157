#include "RemessaCarregada.h"

#include <cerrno>
#include <new>

TRemessaCarregada::~TRemessaCarregada()
{
    m_cds_dados.Close(); // no row may point at a freed record, even for a moment
}

void TRemessaCarregada::limpa()
{
    m_cds_dados.Close();
    m_registros.clear();
    m_validos.clear();
    m_validos.shrink_to_fit();
    m_estado = TEstadoRemessa();
    m_caminho.clear();
    m_carregada = false;
}

Feito TRemessaCarregada::carrega(const QString &caminho, const TProgressoCarga &progresso)
{
    const std::int32_t remessaAnterior = m_estado.int_remessa;
    limpa();
    m_estado.int_remessa = remessaAnterior; // a refused file keeps the previous number
    m_caminho = caminho;
    m_cds_dados.Reset();
    struct Progresso // known to the sort at the end of the load, for this load only
    {
        const TProgressoCarga *&ativo;
        ~Progresso() { ativo = nullptr; }
    } progressoAtivo{m_progresso = &progresso};
    Feito resultado;
    try {
        resultado = Carrega_Remessa(caminho, m_estado, *this, progresso);
    } catch (const std::bad_alloc &) {
        // A huge file costs this load, never the program: the memory goes back, the window stays.
        limpa();
        m_estado.int_remessa = remessaAnterior;
        m_caminho = caminho;
        return Falha{Falha::Codigo::Memoria, MensagemSemMemoria(caminho), {}, ENOMEM};
    }
    if (!resultado && resultado.falha().codigo == Falha::Codigo::Ausente)
        cargaDesfeita();
    return resultado;
}

Resultado<TResultadoCritica> TRemessaCarregada::critica(const TProgressoCritica &progresso)
{
    Q_ASSERT(m_carregada);
    return Critica_Remessa(m_registros, m_caminho, m_estado.Str_CodEsc, m_estado.QtdRegistros, m_estado.QtdValidos,
                           progresso);
}

TNodeEstudante &TRemessaCarregada::novoRegistro()
{
    return m_registros.proximo();
}

void TRemessaCarregada::registroCarregado(TNodeEstudante &, bool valido, std::string_view linha, std::int64_t colunas)
{
    const TNodeEstudante *guardado = m_registros.guarda(linha, colunas);
    // A valid line has the layout's length, so it stays whole, where the table's row points.
    Q_ASSERT(!valido || guardado);
    if (valido && guardado)
        m_cds_dados.Insere(*guardado, m_estado.int_remessa);
    m_validos.push_back(valido);
}

void TRemessaCarregada::cargaDesfeita()
{
    m_cds_dados.Close();
    m_registros.clear();
    m_validos.clear();
    m_carregada = false;
}

void TRemessaCarregada::cargaConcluida()
{
    // Every line is in; the sort's parts count as the last line done. Too late to cancel.
    m_cds_dados.Ordena([this] {
        if (m_progresso && *m_progresso)
            (*m_progresso)(m_estado.QtdRegistros, std::string_view());
    });
    m_carregada = true;
}

QString MensagemSemAlunos() { return QStringLiteral("Aluno não encontrado."); }
