#pragma once

#include "submission/Colunas.h"
#include "submission/TNodeEstudante.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The valid-student table: the only data source of the printed outputs. In memory, ordered by
// school code then name (byte order, equal keys in file order); rows refer to the loaded records.
class TCdsDados
{
public:
    static constexpr int kQtdColunas = 22;
    // "num_remessa", "str_escola", "str_nome", ... "str_cpf", in the table's column order.
    static QString NomeColuna(int coluna);
    static int IndiceColuna(const QString &nome); // -1 when unknown
    // The record column behind a table column other than num_remessa (1 .. kQtdColunas-1).
    static Coluna ColunaDoCampo(int coluna);

    // Open and empty.
    void Reset();
    // No rows, no current row.
    void Close();
    bool Active() const { return m_aberta; }
    // The record must outlive the table's use of it (TRemessaCarregada owns both).
    // linha: the record's line in its file (from 0), which orders rows of equal keys after an edit.
    void Insere(const TNodeEstudante &registro, std::int32_t num_remessa, std::uint32_t linha = 0);
    // After an edit, on a sorted table. Retira takes out the row of the record, found by the
    // record as it was when inserted (its key must not have changed yet); false when it has none.
    // InsereNaOrdem puts a row where the sort would have put it.
    bool Retira(const TNodeEstudante &registro);
    void InsereNaOrdem(const TNodeEstudante &registro, std::int32_t num_remessa, std::uint32_t linha);
    // Puts the rows in table order; called once when the rows are all in. Reading rows inserted
    // out of order before that is a programming error.
    // passo is called between parts of the sort (each a few tens of milliseconds for a
    // million rows) with the part of the sort done (0 to 1), so a window can repaint and move a
    // bar while it runs.
    void Ordena(const std::function<void(double parte)> &passo = {});
    bool Ordenada() const { return m_ordenada; }
    std::size_t RecordCount() const { return m_linhas.size(); }
    // Open and holding at least one row.
    bool TemRegistro() const { return m_aberta && !m_linhas.empty(); }

    // Rows in table order (0 .. RecordCount()-1).
    const TNodeEstudante &Registro(std::size_t linha) const;
    std::int32_t NumRemessa(std::size_t linha) const;
    // The stored value: trimmed text; str_cpf in the form 999.999.999-99; num_remessa in decimal.
    QString Valor(std::size_t linha, int coluna) const;
    QString Valor(std::size_t linha, const QString &nomeColuna) const;
    // The displayed text: the stored value, the two dates through the mask "!99/99/9999;0;_"
    // (01022003 shows as 01/02/2003). An unknown column name throws std::out_of_range.
    QString Texto(std::size_t linha, int coluna) const;
    QString Texto(std::size_t linha, const QString &nomeColuna) const;
    // The current row in table order (-1: none): after a load the last row inserted; readers
    // that walk the table leave it where they stop (the rows themselves never change).
    std::ptrdiff_t LinhaAtual() const;
    void SetLinhaAtual(std::size_t linha) const;

private:
    // The start of the sort key, kept in the row: most comparisons end here, without reaching
    // into the records (a sort that follows the pointers of a million rows waits on memory).
    using Chave = std::array<std::uint64_t, 4>;
    struct Linha
    {
        const TNodeEstudante *registro;
        std::int32_t num_remessa;
        std::uint32_t linha; // in the padding beside num_remessa: the row costs no more
        Chave chave;
    };
    static_assert(sizeof(Linha) <= sizeof(void *) + 8 + sizeof(Chave), "a row must stay as compact as before");
    static Chave chaveDe(const TNodeEstudante &registro);
    static void intercala(const std::vector<Linha> &origem, std::size_t de, std::size_t meio, std::size_t fim,
                          std::vector<Linha> &destino, const std::function<void(std::size_t k)> &avisa);
    static bool antes(const Linha &a, const Linha &b);
    const Linha &linhaOrdenada(std::size_t linha) const;

    std::vector<Linha> m_linhas;
    bool m_ordenada = true;
    mutable const TNodeEstudante *m_atual = nullptr; // a cursor: reading the table moves it
    bool m_aberta = false;
};
