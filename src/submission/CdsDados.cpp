#include "CdsDados.h"

#include "support/Fmt.h"
#include "support/Txt.h"

#include <algorithm>
#include <stdexcept>
#include <array>
#include <string_view>

namespace {

constexpr std::array<const char *, TCdsDados::kQtdColunas> kNomes = {
    "num_remessa",   "str_escola",     "str_nome",     "str_mae",     "str_pai",    "str_sexo",
    "str_curso",     "str_grau",       "str_serie",    "str_turno",   "str_turma",  "str_matricula",
    "str_nascimento", "str_endereco",  "str_bairro",   "str_cidade",  "str_cep",    "str_fone",
    "str_rg_num",    "str_rg_data",    "str_rg_orgao", "str_cpf"};

std::string_view campo(const TNodeEstudante &r, int coluna)
{
    switch (coluna) {
    case 1: return r.str_escola;
    case 2: return r.str_nome;
    case 3: return r.str_mae;
    case 4: return r.str_pai;
    case 5: return r.str_sexo;
    case 6: return r.str_curso;
    case 7: return r.str_grau;
    case 8: return r.str_serie;
    case 9: return r.str_turno;
    case 10: return r.str_turma;
    case 11: return r.str_matricula;
    case 12: return r.str_nascimento;
    case 13: return r.str_endereco;
    case 14: return r.str_bairro;
    case 15: return r.str_cidade;
    case 16: return r.str_cep;
    case 17: return r.str_fone;
    case 18: return r.str_rg_num;
    case 19: return r.str_rg_data;
    case 20: return r.str_rg_orgao;
    case 21: return r.str_cpf;
    default: return {};
    }
}

} // namespace

QString TCdsDados::NomeColuna(int coluna)
{
    return (coluna >= 0 && coluna < kQtdColunas) ? QString::fromLatin1(kNomes[std::size_t(coluna)]) : QString();
}

int TCdsDados::IndiceColuna(const QString &nome)
{
    for (int i = 0; i < kQtdColunas; ++i) {
        if (nome == QLatin1StringView(kNomes[std::size_t(i)]))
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

void TCdsDados::Insere(const TNodeEstudante &registro, std::int32_t num_remessa)
{
    Q_ASSERT(m_aberta);
    m_linhas.push_back({&registro, num_remessa});
    m_atual = &registro;
    m_ordenada = false;
}

// Sorting once, stably, when the rows are first read gives the same order as keeping them
// sorted on every insert, without moving rows around a million times.
void TCdsDados::ordena() const
{
    if (m_ordenada)
        return;
    // string_view compares like memcmp: by unsigned byte value.
    std::stable_sort(m_linhas.begin(), m_linhas.end(), [](const Linha &a, const Linha &b) {
        const std::string_view escolaA = Txt.AllTrim(a.registro->str_escola.view());
        const std::string_view escolaB = Txt.AllTrim(b.registro->str_escola.view());
        if (escolaA != escolaB)
            return escolaA < escolaB;
        return Txt.AllTrim(a.registro->str_nome.view()) < Txt.AllTrim(b.registro->str_nome.view());
    });
    m_ordenada = true;
}

const TNodeEstudante &TCdsDados::Registro(std::size_t linha) const
{
    ordena();
    return *m_linhas.at(linha).registro;
}

std::int32_t TCdsDados::NumRemessa(std::size_t linha) const
{
    ordena();
    return m_linhas.at(linha).num_remessa;
}

QString TCdsDados::Valor(std::size_t linha, int coluna) const
{
    if (coluna == 0)
        return QString::number(NumRemessa(linha));
    const TNodeEstudante &r = Registro(linha);
    if (coluna == 21)
        return Fmt.CPF(r.str_cpf.toString(), false);
    return Win1252::toUnicode(Txt.AllTrim(campo(r, coluna)));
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
    ordena();
    for (std::size_t i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas[i].registro == m_atual)
            return std::ptrdiff_t(i);
    }
    return -1;
}

void TCdsDados::SetLinhaAtual(std::size_t linha) { m_atual = &Registro(linha); }
