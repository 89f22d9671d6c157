#include "CdsDados.h"

#include "support/Fmt.h"
#include "support/Txt.h"

#include <algorithm>
#include <stdexcept>
#include <array>
#include <string_view>

namespace {

// num_remessa, then the record's fields; the issue date comes before the issuing body here.
constexpr std::array<Coluna, TCdsDados::kQtdColunas - 1> kCampos = {
    Coluna::Escola,     Coluna::Nome,     Coluna::Mae,    Coluna::Pai,     Coluna::Sexo,     Coluna::Curso,
    Coluna::Grau,       Coluna::Serie,    Coluna::Turno,  Coluna::Turma,   Coluna::Matricula, Coluna::Nascimento,
    Coluna::Endereco,   Coluna::Bairro,   Coluna::Cidade, Coluna::Cep,     Coluna::Fone,     Coluna::RgNum,
    Coluna::RgData,     Coluna::RgOrgao,  Coluna::Cpf};

constexpr std::string_view kNumRemessa = "num_remessa";

std::string_view nomeDe(int coluna)
{
    return coluna == 0 ? kNumRemessa : definicao(kCampos[std::size_t(coluna - 1)]).campo;
}

} // namespace

QString TCdsDados::NomeColuna(int coluna)
{
    if (coluna < 0 || coluna >= kQtdColunas)
        return {};
    const std::string_view nome = nomeDe(coluna);
    return QString::fromLatin1(nome.data(), qsizetype(nome.size()));
}

Coluna TCdsDados::ColunaDoCampo(int coluna)
{
    Q_ASSERT(coluna > 0 && coluna < kQtdColunas);
    return kCampos[std::size_t(coluna - 1)];
}

int TCdsDados::IndiceColuna(const QString &nome)
{
    for (int i = 0; i < kQtdColunas; ++i) {
        const std::string_view candidato = nomeDe(i);
        if (nome == QLatin1StringView(candidato.data(), qsizetype(candidato.size())))
            return i;
    }
    return -1;
}

void TCdsDados::Reset()
{
    m_linhas.clear();
    m_ordenada = true;
    m_aberta = true;
    m_atual = nullptr;
}

void TCdsDados::Close()
{
    m_linhas.clear();
    m_linhas.shrink_to_fit();
    m_ordenada = true;
    m_aberta = false;
    m_atual = nullptr;
}

// string_view compares like memcmp: by unsigned byte value.
bool TCdsDados::antes(const Linha &a, const Linha &b)
{
    const std::string_view escolaA = Txt.AllTrim(a.registro->str_escola.view());
    const std::string_view escolaB = Txt.AllTrim(b.registro->str_escola.view());
    if (escolaA != escolaB)
        return escolaA < escolaB;
    return Txt.AllTrim(a.registro->str_nome.view()) < Txt.AllTrim(b.registro->str_nome.view());
}

void TCdsDados::Insere(const TNodeEstudante &registro, std::int32_t num_remessa)
{
    Q_ASSERT(m_aberta);
    m_linhas.push_back({&registro, num_remessa});
    m_atual = &registro;
    // Rows that arrive in order need no sort at all.
    if (m_ordenada && m_linhas.size() > 1 && antes(m_linhas.back(), m_linhas[m_linhas.size() - 2]))
        m_ordenada = false;
}

// Sorting once, stably, when the rows are all in gives the same order as keeping them sorted on
// every insert, without moving rows around a million times.
void TCdsDados::Ordena()
{
    if (m_ordenada)
        return;
    std::stable_sort(m_linhas.begin(), m_linhas.end(), antes);
    m_ordenada = true;
}

const TCdsDados::Linha &TCdsDados::linhaOrdenada(std::size_t linha) const
{
    Q_ASSERT(m_ordenada);
    return m_linhas.at(linha);
}

const TNodeEstudante &TCdsDados::Registro(std::size_t linha) const
{
    return *linhaOrdenada(linha).registro;
}

std::int32_t TCdsDados::NumRemessa(std::size_t linha) const
{
    return linhaOrdenada(linha).num_remessa;
}

QString TCdsDados::Valor(std::size_t linha, int coluna) const
{
    if (coluna == 0)
        return QString::number(NumRemessa(linha));
    const TNodeEstudante &r = Registro(linha);
    if (coluna < 0 || coluna >= kQtdColunas)
        return {};
    const Coluna campo = ColunaDoCampo(coluna);
    if (campo == Coluna::Cpf)
        return Fmt.CPF(r.str_cpf.toString(), false);
    return Win1252::toUnicode(Txt.AllTrim(definicao(campo).valor(r)));
}

QString TCdsDados::Valor(std::size_t linha, const QString &nomeColuna) const
{
    return Valor(linha, IndiceColuna(nomeColuna));
}

namespace {

// The edit mask "!99/99/9999;0;_": the literals are not stored, and with "!" a value shorter
// than the eight places fills them from the right, the places left over showing the blank "_".
QString comMascaraData(const QString &valor)
{
    QString texto = QStringLiteral("__/__/____");
    qsizetype origem = valor.size();
    for (qsizetype i = texto.size() - 1; i >= 0 && origem > 0; --i) {
        if (texto[i] != u'/')
            texto[i] = valor[--origem];
    }
    return texto;
}

} // namespace

QString TCdsDados::Texto(std::size_t linha, int coluna) const
{
    const QString valor = Valor(linha, coluna);
    if (coluna == 12 || coluna == 19) // str_nascimento, str_rg_data
        return comMascaraData(valor);
    return valor;
}

QString TCdsDados::Texto(std::size_t linha, const QString &nomeColuna) const
{
    const int coluna = IndiceColuna(nomeColuna);
    if (coluna < 0)
        throw std::out_of_range("cds_dados: unknown column");
    return Texto(linha, coluna);
}

std::ptrdiff_t TCdsDados::LinhaAtual() const
{
    if (m_atual == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas[i].registro == m_atual)
            return std::ptrdiff_t(i);
    }
    return -1;
}

void TCdsDados::SetLinhaAtual(std::size_t linha) const { m_atual = &Registro(linha); }
