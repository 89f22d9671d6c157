#include "RemessaCarregada.h"

#include <cerrno>
#include "CopiaCorrigida.h"
#include "EdicaoLinha.h"

#include "critique/CellText.h"
#include "critique/ContagemFalhas.h"
#include "submission/LeitorRemessa.h"
#include "support/Txt.h"

#include <new>
#include <utility>

namespace {

// The share of a load's time the reading takes; the sort of the table takes the rest (measured
// at 1,000,000 records: some 4 s of reading, 1.3 s of sorting).
constexpr double kParteDaLeitura = 0.75;

} // namespace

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
    m_criticada = false;
    m_indiceLinhas.clear();
    m_cpfs.clear();
    m_editadas.clear();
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
    // The part done covers the reading, then the table's sort.
    const TProgressoCarga lendo =
        !progresso ? TProgressoCarga() : [&progresso](std::int64_t feitos, std::string_view nome, double lido) {
            return progresso(feitos, nome, lido * kParteDaLeitura);
        };
    Feito resultado;
    try {
        resultado = Carrega_Remessa(caminho, m_estado, *this, lendo);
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
    Resultado<TResultadoCritica> resultado = Critica_Remessa(m_registros, m_caminho, m_estado.Str_CodEsc,
                                                             m_estado.QtdRegistros, m_estado.QtdValidos, progresso);
    if (resultado)
        m_criticada = true;
    return resultado;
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
        m_cds_dados.Insere(*guardado, m_estado.int_remessa, std::uint32_t(m_validos.size()));
    m_validos.push_back(valido);
}

void TRemessaCarregada::cargaDesfeita()
{
    m_cds_dados.Close();
    m_registros.clear();
    m_validos.clear();
    m_indiceLinhas.clear();
    m_carregada = false;
}

void TRemessaCarregada::cargaConcluida()
{
    // Every line is in; the sort's parts count as the last line done. Too late to cancel.
    m_cds_dados.Ordena([this](double parte) {
        if (m_progresso && *m_progresso)
            (*m_progresso)(m_estado.QtdRegistros, std::string_view(), kParteDaLeitura + (1 - kParteDaLeitura) * parte);
    });
    Q_ASSERT(m_indiceLinhas.size() == m_registros.size()); // a start before every line
    m_indiceLinhas.finish(m_estado.marcaArquivo);
    m_carregada = true;
}

bool TRemessaCarregada::preparaEdicao(std::size_t linhas)
{
    return m_carregada && !montaCpfs(linhas);
}

bool TRemessaCarregada::montaCpfs(std::size_t linhas)
{
    TNodeEstudante local;
    return m_cpfs.build(
        m_registros.size(), [this, &local](std::size_t i) { return m_registros.ler(i, local).str_cpf.view(); }, linhas);
}

Resultado<std::string> TRemessaCarregada::textoDaLinha(std::size_t linha)
{
    Q_ASSERT(m_carregada);
    if (const auto editada = m_editadas.find(linha); editada != m_editadas.end())
        return editada->second.atual;
    return m_indiceLinhas.read(m_caminho, linha);
}

Resultado<std::vector<TLinhaMudada>> TRemessaCarregada::trocaLinha(std::size_t linha, std::string utf8,
                                                                   const TContextoRegras &contexto)
{
    Q_ASSERT(linha < m_registros.size());
    Resultado<std::string> atual = textoDaLinha(linha);
    if (!atual)
        return std::move(atual).falha();
    // The file itself must still be the one loaded: the copy is made from its bytes.
    if (Feito mesmo = confereArquivo(); !mesmo)
        return std::move(mesmo).falha();
    const TLinhaLida lida = leLinhaComoACarga(utf8);
    TNodeEstudante novo;
    TLeitorRemessa::Monta_Registro(lida.win1252, lida.colunas, novo);
    const std::vector<std::size_t> vizinhas = mudaCpf(linha, novo);

    std::vector<TLinhaMudada> mudadas;
    mudadas.push_back(julgaDeNovo(linha, novo, &lida, contexto));
    for (const std::size_t outra : vizinhas) {
        TNodeEstudante registro = std::as_const(m_registros)[outra];
        const std::optional<CpfLines::Key> chave = CpfLines::keyOf(registro.str_cpf.view());
        const bool duplicado = chave && m_cpfs.first(*chave) != outra;
        if (registro.boo_cpf_duplicado == duplicado)
            continue;
        registro.boo_cpf_duplicado = duplicado;
        mudadas.push_back(julgaDeNovo(outra, registro, nullptr, contexto));
    }

    auto [onde, nova] = m_editadas.try_emplace(linha, TEdicao{std::move(*atual), {}});
    onde->second.atual = std::move(utf8);
    if (onde->second.atual == onde->second.original)
        m_editadas.erase(onde);
    recalculaCodEscola();
    return mudadas;
}

// Moves the line from its old CPF to the new one's lines and flags the new record as the load
// would: a duplicate unless it is the first line of its CPF. Answers the other lines of both CPFs,
// whose first may have changed.
std::vector<std::size_t> TRemessaCarregada::mudaCpf(std::size_t linha, TNodeEstudante &novo)
{
    montaCpfs(); // what the idle steps left
    TNodeEstudante local;
    const std::optional<CpfLines::Key> antes = CpfLines::keyOf(m_registros.ler(linha, local).str_cpf.view());
    const std::optional<CpfLines::Key> depois = CpfLines::keyOf(novo.str_cpf.view());
    std::vector<std::size_t> vizinhas;
    if (antes != depois) {
        if (antes) {
            m_cpfs.remove(*antes, std::uint32_t(linha));
            for (const std::uint32_t outra : m_cpfs.lines(*antes))
                vizinhas.push_back(outra);
        }
        if (depois) {
            m_cpfs.add(*depois, std::uint32_t(linha));
            for (const std::uint32_t outra : m_cpfs.lines(*depois)) {
                if (outra != linha)
                    vizinhas.push_back(outra);
            }
        }
    }
    novo.boo_cpf_duplicado = depois && m_cpfs.first(*depois) != linha;
    return vizinhas;
}

// The record of the line, as the load would leave it: its verdict after a critique, its place in
// the valid-student table. lida: the edited line's text; none when only a flag changed.
TLinhaMudada TRemessaCarregada::julgaDeNovo(std::size_t linha, TNodeEstudante novo, const TLinhaLida *lida,
                                            const TContextoRegras &contexto)
{
    TNodeEstudante local;
    const TNodeEstudante &antes = m_registros.ler(linha, local);
    TLinhaMudada mudada{linha, codigosDoRegistro(antes, contexto), 0, antes.boo_criticado, false};
    const bool eraValido = m_validos[linha];
    const bool mesmaChave =
        eraValido && antes.str_escola.view() == novo.str_escola.view() && antes.str_nome.view() == novo.str_nome.view();
    novo.boo_criticado = m_criticada && registroComErro(novo, contexto);
    const bool valido = registroValido(novo, contexto);
    const bool fica = eraValido && valido && mesmaChave;
    if (eraValido && !fica)
        m_cds_dados.Retira(antes);
    const TNodeEstudante *guardado = nullptr;
    if (lida) {
        guardado = m_registros.substitui(linha, lida->win1252, lida->colunas, novo);
    } else {
        m_registros.marcaDuplicado(linha, novo.boo_cpf_duplicado);
        m_registros.marcaCriticado(linha, novo.boo_criticado);
        guardado = valido ? &m_registros[linha] : nullptr;
    }
    Q_ASSERT(!valido || guardado);
    if (valido && !fica && guardado)
        m_cds_dados.InsereNaOrdem(*guardado, m_estado.int_remessa, std::uint32_t(linha));
    m_validos[linha] = valido;
    m_estado.QtdValidos += std::int64_t(valido) - std::int64_t(eraValido);
    mudada.codigosDepois = codigosDoRegistro(novo, contexto);
    mudada.criticadoDepois = novo.boo_criticado;
    return mudada;
}

// The school code that names the report: the first line that has one, as the load finds it.
void TRemessaCarregada::recalculaCodEscola()
{
    TLeitorRemessa leitor;
    TNodeEstudante local;
    for (std::size_t i = 0; i < m_registros.size() && Txt.IsEmpty(leitor.Str_CodEsc.view()); ++i)
        leitor.guardaCodEscola(m_registros.ler(i, local));
    m_estado.Str_CodEsc = Win1252::toUnicode(Txt.AllTrim(leitor.Str_CodEsc.view()));
}

Feito TRemessaCarregada::confereArquivo() const
{
    InputFile arquivo(m_caminho);
    if (!arquivo.openForReading() || !(arquivo.stamp() == m_estado.marcaArquivo))
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(m_caminho), {}, 0};
    return {};
}

bool TRemessaCarregada::editada() const
{
    return !m_editadas.empty();
}

std::vector<TAlteracao> TRemessaCarregada::alteracoes() const
{
    std::vector<TAlteracao> todas;
    for (const auto &[linha, edicao] : m_editadas) {
        std::vector<TAlteracao> daLinha = alteracoesDaLinha(std::int64_t(linha) + 1, edicao.original, edicao.atual);
        todas.insert(todas.end(), daLinha.begin(), daLinha.end());
    }
    return todas;
}

Feito TRemessaCarregada::gravaCopia(const QString &destino) const
{
    std::map<std::size_t, TLinhaCorrigida> linhas;
    for (const auto &[linha, edicao] : m_editadas)
        linhas.emplace(linha, TLinhaCorrigida{edicao.atual, edicao.original.size()});
    return GravaCopiaCorrigida(m_caminho, m_estado.marcaArquivo, &m_indiceLinhas, linhas, destino);
}

QString MensagemSemAlunos() { return QStringLiteral("Aluno não encontrado."); }
