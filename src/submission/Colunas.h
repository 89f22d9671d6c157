#pragma once

#include "submission/TNodeEstudante.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What each of the 22 columns of a loaded submission is: its header, the record field it
// shows, where the field lies in the line, the rule that judges it and the codes that rule can
// mark. The cell texts, the faulty-record test, the grid, the critique report, the valid-student
// table and the legend all read this one table.

enum class Coluna : std::uint8_t {
    Escola, Nome, Mae, Pai, Sexo, Curso, Grau, Serie, Turno, Turma, Matricula,
    Nascimento, Endereco, Bairro, Cidade, Cep, Fone, RgNum, RgOrgao, RgData, Cpf, QtdColunas,
};

inline constexpr int kQtdColunas = 22;

// A field's place in the line: 1-based first character and width.
struct TPosicao
{
    std::size_t first = 0;
    std::size_t width = 0;
};

enum class Regra : std::uint8_t {
    Nenhuma,     // shown as stored
    Obrigatorio, // Critica_Obrigatorio
    Nome,        // Critica_Nome
    Lista,       // Critica_Lista with the column's list
    Serie,       // Critica_Serie, with the grade
    Data,        // Critica_Data
    Cpf,         // Critica_CPF: 14, 15 or 16
    QtdColunas,  // 17 when the line's length differs from the layout
};

struct TDefinicaoColuna
{
    Coluna coluna;
    std::u16string_view titulo; // grid header
    std::string_view campo;     // TNodeEstudante field, and the valid-student table's column name
    TPosicao posicao;           // none for the line length
    Regra regra;
    std::string_view lista;             // allowed values of Regra::Lista
    std::array<std::int8_t, 3> codigos; // codes the rule can mark; -1 fills
    int largura;                        // grid width in pixels
    bool direita;                       // right-aligned in the grid
    std::string_view (*valor)(const TNodeEstudante &);
    void (*atribui)(TNodeEstudante &, std::string_view); // null when the position is empty

    constexpr bool julgada() const { return regra != Regra::Nenhuma; }
    constexpr bool marca(int codigo) const
    {
        for (const std::int8_t c : codigos) {
            if (c >= 0 && c == codigo)
                return true;
        }
        return false;
    }
};

namespace ColunasDetalhe {

template <auto Membro> std::string_view ler(const TNodeEstudante &r)
{
    return (r.*Membro).view();
}
template <auto Membro> void gravar(TNodeEstudante &r, std::string_view valor)
{
    (r.*Membro).assign(valor);
}

template <auto Membro>
constexpr TDefinicaoColuna def(Coluna coluna, std::u16string_view titulo, std::string_view campo, TPosicao posicao,
                               Regra regra, std::array<std::int8_t, 3> codigos, int largura,
                               std::string_view lista = {})
{
    return {coluna, titulo, campo, posicao, regra, lista, codigos, largura, false, &ler<Membro>, &gravar<Membro>};
}

inline constexpr std::array<std::int8_t, 3> kSem = {-1, -1, -1};
constexpr std::array<std::int8_t, 3> um(std::int8_t codigo)
{
    return {codigo, -1, -1};
}

} // namespace ColunasDetalhe

// In grid order: index i describes Coluna(i).
inline constexpr std::array<TDefinicaoColuna, kQtdColunas> kColunas = [] {
    using namespace ColunasDetalhe;
    using R = Regra;
    using T = TNodeEstudante;
    TDefinicaoColuna cols = {Coluna::QtdColunas, u"Cols", "str_qtd_colunas", {}, R::QtdColunas, {}, um(17),
                             50, true, &ler<&T::str_qtd_colunas>, nullptr};
    return std::array<TDefinicaoColuna, kQtdColunas>{{
        def<&T::str_escola>(Coluna::Escola, u"Escola", "str_escola", {1, 4}, R::Obrigatorio, um(0), 60),
        def<&T::str_nome>(Coluna::Nome, u"Nome", "str_nome", {5, 50}, R::Nome, um(1), 250),
        def<&T::str_mae>(Coluna::Mae, u"M\u00E3e", "str_mae", {55, 50}, R::Nome, um(2), 250),
        def<&T::str_pai>(Coluna::Pai, u"Pai", "str_pai", {105, 50}, R::Nenhuma, kSem, 250),
        def<&T::str_sexo>(Coluna::Sexo, u"Sexo", "str_sexo", {155, 1}, R::Lista, um(3), 50, "M,F"),
        def<&T::str_curso>(Coluna::Curso, u"Curso", "str_curso", {156, 25}, R::Obrigatorio, um(4), 100),
        def<&T::str_grau>(Coluna::Grau, u"Grau", "str_grau", {181, 1}, R::Lista, um(5), 50, "1,2,3"),
        def<&T::str_serie>(Coluna::Serie, u"S\u00E9rie", "str_serie", {182, 1}, R::Serie, um(6), 50),
        def<&T::str_turno>(Coluna::Turno, u"Turno", "str_turno", {183, 1}, R::Lista, um(7), 50, "M,V,N,I"),
        def<&T::str_turma>(Coluna::Turma, u"Turma", "str_turma", {184, 5}, R::Nenhuma, kSem, 50),
        def<&T::str_matricula>(Coluna::Matricula, u"Matr\u00EDcula", "str_matricula", {189, 12}, R::Obrigatorio,
                               um(8), 80),
        def<&T::str_nascimento>(Coluna::Nascimento, u"Nascimento", "str_nascimento", {201, 8}, R::Data, um(9), 80),
        def<&T::str_endereco>(Coluna::Endereco, u"Endere\u00E7o", "str_endereco", {209, 50}, R::Obrigatorio, um(10),
                              250),
        def<&T::str_bairro>(Coluna::Bairro, u"Bairro", "str_bairro", {259, 30}, R::Obrigatorio, um(11), 150),
        def<&T::str_cidade>(Coluna::Cidade, u"Cidade", "str_cidade", {289, 20}, R::Obrigatorio, um(12), 150),
        def<&T::str_cep>(Coluna::Cep, u"CEP", "str_cep", {309, 8}, R::Nenhuma, kSem, 77),
        def<&T::str_fone>(Coluna::Fone, u"Fone", "str_fone", {317, 10}, R::Nenhuma, kSem, 77),
        def<&T::str_rg_num>(Coluna::RgNum, u"N\u00FAm. RG", "str_rg_num", {327, 20}, R::Nenhuma, kSem, 77),
        def<&T::str_rg_orgao>(Coluna::RgOrgao, u"Org\u00E3o RG", "str_rg_orgao", {347, 10}, R::Nenhuma, kSem, 77),
        def<&T::str_rg_data>(Coluna::RgData, u"Data Exp RG", "str_rg_data", {357, 8}, R::Nenhuma, kSem, 77),
        def<&T::str_cpf>(Coluna::Cpf, u"CPF", "str_cpf", {365, 11}, R::Cpf, {14, 15, 16}, 150),
        cols,
    }};
}();

constexpr const TDefinicaoColuna &definicao(Coluna coluna)
{
    return kColunas[std::size_t(coluna)];
}

// Every column in grid order, for range-for.
inline constexpr std::array<Coluna, kQtdColunas> kTodasColunas = [] {
    std::array<Coluna, kQtdColunas> todas{};
    for (std::size_t i = 0; i < todas.size(); ++i)
        todas[i] = Coluna(i);
    return todas;
}();

// The error codes 0 to 17 with the column that marks them and their legend line. Code 13 is
// listed in the legend though no rule marks it.
struct TCodigoErro
{
    int codigo;
    Coluna coluna;
    std::string_view legenda; // UTF-8, without the padding of the report
};

inline constexpr int kQtdCodigos = 18;

inline constexpr std::array<TCodigoErro, kQtdCodigos> kCodigosErro = {{
    {0, Coluna::Escola, "0  - ESCOLA DEVE SER INFORMADA E DEVER SER UM NUMERO INTEIRO"},
    {1, Coluna::Nome, "1  - NOME DO ALUNO DEVE SER INFORMADO"},
    {2, Coluna::Mae, "2  - NOME DA MAE DO ALUNO DEVER SER INFORMADO"},
    {3, Coluna::Sexo, "3  - SEXO DEVE SER INFORMADO E DEVE SER M OU F"},
    {4, Coluna::Curso, "4  - CURSO DEVE SER INFORMADO"},
    {5, Coluna::Grau, "5  - GRAU DEVE SER INFORMADO E PODE TER OS VALORES ATRIBUIDOS DE 1 A 3"},
    {6, Coluna::Serie, "6  - SERIE/PERIODO DEVER SER INFORMADO E DEVE TER OS VALORES ATRIBUIDOS DE 1 A 9"},
    {7, Coluna::Turno, "7  - TURNO DEVE SER INFORMADO E DEVE SER M OU V OU N OU I"},
    {8, Coluna::Matricula, "8  - MATRICULA DEVE SER INFORMADA"},
    {9, Coluna::Nascimento, "9  - DATA DE NASCIMENTO DEVE SER INFORMADA E DEVE SER UMA DATA VALIDA COM 8 DIGITOS"},
    {10, Coluna::Endereco, "10 - ENDERECO DEVE SER INFORMADO"},
    {11, Coluna::Bairro, "11 - BAIRRO DEVE SER INFORMADO"},
    {12, Coluna::Cidade, "12 - CIDADE DEVE SER INFORMADA"},
    {13, Coluna::Pai, "13 - NOME DO PAI INVALIDO"},
    {14, Coluna::Cpf, "14 - CPF \u00C9 REQUERIDO"},
    {15, Coluna::Cpf, "15 - CPF DUPLICADO"},
    {16, Coluna::Cpf, "16 - CPF INVALIDO."},
    {17, Coluna::QtdColunas, "17 - QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT"},
}};

// Every column's entry sits at its own index, every code at its own, and each code is one its
// column's rule can mark (13 aside).
constexpr bool tabelaCoerente()
{
    for (std::size_t i = 0; i < kColunas.size(); ++i) {
        if (kColunas[i].coluna != Coluna(i))
            return false;
    }
    for (std::size_t i = 0; i < kCodigosErro.size(); ++i) {
        const TCodigoErro &c = kCodigosErro[i];
        if (c.codigo != int(i) || (c.codigo != 13 && !definicao(c.coluna).marca(c.codigo)))
            return false;
    }
    return true;
}
static_assert(tabelaCoerente());
