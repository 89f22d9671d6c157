#pragma once

#include "pipeline/CsvFalhas.h"
#include "support/Resultado.h"
#include "support/os/Files.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cross-file step: the CPFs found valid in more than one file of the run. Each file hands
// over its sorted keys (ColetaArquivo.h: 8 bytes a valid CPF); a k-way merge after the last file
// finds the CPFs in two files or more; only their rows get a school and a name, read back from
// where the file's rows are (the submission itself, or a CPF list's section of it). Beyond the
// keys and the line marks, memory stays bounded: a table of many rows waits in a scratch file.
namespace Lote {

// Where a file's rows are read back from: the submission at caminho, or the section of a CPF
// list at caminho that starts at byte inicio.
struct TOrigemCpfs
{
    QString caminho;
    std::int64_t inicio = -1; // -1: the submission itself
    // The submission's line marks (ColetaArquivo.h, kLinhasPorMarco): where lines 1, 1 + k...
    // start. A line without its mark is counted to from where the reading is (at first, the top).
    std::vector<std::int64_t> marcos = {};
    // The file as it was when its CPFs were taken: read back only while it is still that file.
    Os::FileStamp marca = {};
};

class TLinhasDaTabela; // LinhasDaTabela.h

class TCpfsEntreArquivos
{
public:
    // The next file of the run, in order: its path as shown, its submission number, its keys
    // sorted (taken over).
    void adiciona(QString arquivo, std::int32_t remessa, std::vector<std::uint64_t> chaves, TOrigemCpfs origem);
    // Merges every file's keys, jobs ranges of CPFs at once, in place: a key no other file shares
    // loses its line (0). Then repetidos() holds, and only the files with rows keep their keys.
    void junta(int jobs = 1);
    // How many CPFs of file i are also in other files.
    std::int64_t repetidos(std::size_t i) const { return i < m_repetidos.size() ? m_repetidos[i] : 0; }
    std::size_t quantos() const { return m_arquivos.size(); }
    // Rows of the table (after junta()).
    std::size_t linhas() const { return m_linhas; }

    // The table: cpf;arquivo;linha;escola;nome;remessa, grouped by CPF (in ascending order), each
    // group in the files' order; UTF-8 with BOM, ';', CR LF, as --csv writes. The school and the
    // name of each row are read back first, jobs files at once. A file that no longer has the CPF
    // on that line leaves those two cells empty and is the Falha; the table is written all the same.
    Feito grava(const TSaidaCsv &saida, int jobs);

private:
    struct Arquivo
    {
        std::string_view caminho; // UTF-8, in m_textos
        std::int32_t remessa = 0;
        std::vector<std::uint64_t> proprias; // the keys of a large file
        std::span<std::uint64_t> chaves;     // its own, or a few in m_poucas
        TOrigemCpfs origem;
    };
    // Many small files (a CPF list of a million sections of one CPF) cost no allocation each:
    // their keys and paths go into blocks that never move.
    void guardaChaves(Arquivo &a, std::vector<std::uint64_t> chaves);
    std::string_view guardaCaminho(const QString &caminho);
    // jobs + 1 CPFs that cut the keys into jobs ranges of about as many keys each.
    std::vector<std::uint64_t> cortes(int jobs) const;
    // The CPFs from de up to ate (excluded): each file's keys of them marked, listed or not.
    void juntaFaixa(std::uint64_t de, std::uint64_t ate);
    void contaRepetidos();
    // How a file's rows asked for (keys in line order) are read back, each row's cells handed on.
    using TLeitura = std::function<void(std::span<const std::uint64_t>, const std::function<void(std::string_view)> &)>;
    // File arquivo's rows, in line order, with the school and the name read back by le; its keys
    // are let go. The Falha of a file that changed.
    std::optional<Falha> releArquivo(std::uint32_t arquivo, TLinhasDaTabela &tabela, const TLeitura &le);
    // The rows of a submission, or of the sections of one CPF list (one opening of it); falhou
    // hears of each file that changed.
    void releTarefa(std::span<const std::uint32_t> arquivos, TLinhasDaTabela &tabela,
                    const std::function<void(std::uint32_t, Falha)> &falhou);
    bool escreveTabela(TLinhasDaTabela &tabela, const TSaidaCsv &saida) const;

    std::deque<Arquivo> m_arquivos; // a deque: no copy of every file's entry as the run grows
    std::deque<std::vector<std::uint64_t>> m_poucas;
    std::deque<std::string> m_textos;
    std::vector<std::int64_t> m_repetidos;
    std::size_t m_linhas = 0;
};

// The size of the reads of a submission read back (tests make lines cross them).
void blocoDeReleituraParaTestes(std::size_t bytes);

// A text in a line of a CPF list back from its %XX escapes.
std::string desescapa(std::string_view texto);

} // namespace Lote
