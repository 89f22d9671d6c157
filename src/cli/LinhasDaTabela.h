#pragma once

#include <QFile>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Lote {

// The table's rows as the read-back finds them (each file's in line order), handed back in the
// table's order (CPF, file, line). Each file being read back fills a block; a full block is
// sorted and kept as a run in an unnamed scratch file, so memory stays bounded however many rows
// there are, and the runs are merged at the end. A scratch file that cannot be written leaves
// the runs in memory: the table is the same.
class TLinhasDaTabela
{
public:
    struct Linha
    {
        std::uint64_t cpfArquivo;
        std::uint32_t linha;
        std::string_view celulas;
    };
    class Bloco
    {
    public:
        explicit Bloco(TLinhasDaTabela &tabela) : m_tabela(tabela), m_texto(tabela.pegaBloco()) {}
        ~Bloco() { m_tabela.devolveBloco(std::move(m_texto)); }
        Bloco(const Bloco &) = delete;
        Bloco &operator=(const Bloco &) = delete;
        // A row: its CPF above its file's index, its line, its two cells (empty: not read back).
        void acrescenta(std::uint64_t cpfArquivo, std::int64_t linha, std::string_view celulas);

    private:
        TLinhasDaTabela &m_tabela;
        std::string m_texto;
    };

    // Every row in the table's order; false when the scratch file could not be read back.
    bool percorre(const std::function<void(const Linha &)> &linha);

private:
    struct Rodada
    {
        qint64 inicio = 0, fim = 0; // in the scratch file
        std::string texto;          // or in memory
    };
    class Leitor;
    std::string pegaBloco();
    void devolveBloco(std::string texto);
    void guarda(std::string &texto);

    std::mutex m_trava;
    std::vector<std::string> m_livres; // blocks not in use, with the rows they hold
    std::vector<Rodada> m_rodadas;
    std::unique_ptr<QFile> m_arquivo;
    qint64 m_gravados = 0;
    bool m_semArquivo = false;
};

// The bytes of rows the table holds in memory before it sorts them into a run of its scratch file
// (tests make many runs).
void bytesPorRodadaParaTestes(std::size_t bytes);

} // namespace Lote
