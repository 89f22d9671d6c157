#include "LinhasDaTabela.h"

#include "support/os/Files.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <queue>
#include <tuple>
#include <utility>

namespace Lote {

namespace {

std::size_t g_bytesPorRodada = std::size_t(2) << 20;

constexpr std::size_t kCabecaDaLinha = 16;

// The bytes of the row that texto starts with (its head says), head included.
std::size_t tamanhoEm(std::string_view texto)
{
    std::uint32_t celulas = 0;
    std::memcpy(&celulas, texto.data() + 12, sizeof celulas);
    return kCabecaDaLinha + celulas;
}

// The row texto starts with, whole.
TLinhasDaTabela::Linha linhaEm(std::string_view texto)
{
    std::uint32_t cabeca[4];
    std::memcpy(cabeca, texto.data(), sizeof cabeca);
    return {cabeca[0] | std::uint64_t(cabeca[1]) << 32, cabeca[2], texto.substr(kCabecaDaLinha, cabeca[3])};
}

// Where each row of a block starts, in the table's order.
std::vector<std::size_t> ordemDe(std::string_view texto)
{
    std::vector<std::pair<std::tuple<std::uint64_t, std::uint32_t>, std::size_t>> chaves;
    for (std::size_t p = 0; p < texto.size(); p += tamanhoEm(texto.substr(p))) {
        const TLinhasDaTabela::Linha l = linhaEm(texto.substr(p));
        chaves.push_back({{l.cpfArquivo, l.linha}, p});
    }
    std::sort(chaves.begin(), chaves.end());
    std::vector<std::size_t> ordem(chaves.size());
    std::transform(chaves.begin(), chaves.end(), ordem.begin(), [](const auto &c) { return c.second; });
    return ordem;
}

// A block's rows in that order, handed to parte a piece at a time; false once parte fails.
bool emOrdem(std::string_view texto, const std::vector<std::size_t> &ordem,
             const std::function<bool(std::string_view)> &parte)
{
    std::string pedaco;
    for (const std::size_t p : ordem) {
        pedaco.append(texto.substr(p, tamanhoEm(texto.substr(p))));
        if (pedaco.size() >= std::size_t(64) << 10 && !parte(std::exchange(pedaco, {})))
            return false;
    }
    return parte(pedaco);
}

// A block's rows sorted into a run kept in memory.
std::string ordenada(std::string_view texto)
{
    std::string rodada;
    rodada.reserve(texto.size());
    emOrdem(texto, ordemDe(texto), [&rodada](std::string_view parte) {
        rodada.append(parte);
        return true;
    });
    return rodada;
}

} // namespace

void bytesPorRodadaParaTestes(std::size_t bytes)
{
    g_bytesPorRodada = bytes;
}

void TLinhasDaTabela::Bloco::acrescenta(std::uint64_t cpfArquivo, std::int64_t linha, std::string_view celulas)
{
    // Each row as a run holds it: the key, the line, the cells' size, the cells.
    const std::uint32_t cabeca[] = {std::uint32_t(cpfArquivo), std::uint32_t(cpfArquivo >> 32), std::uint32_t(linha),
                                    std::uint32_t(celulas.size())};
    if (m_texto.capacity() == 0) // a row more than the run's size, without doubling the room
        m_texto.reserve(g_bytesPorRodada + (std::size_t(64) << 10));
    m_texto.append(reinterpret_cast<const char *>(cabeca), sizeof cabeca);
    m_texto.append(celulas);
    if (m_texto.size() >= g_bytesPorRodada)
        m_tabela.guarda(m_texto);
}

std::string TLinhasDaTabela::pegaBloco()
{
    const std::lock_guard<std::mutex> trava(m_trava);
    if (m_livres.empty())
        return {};
    std::string texto = std::move(m_livres.back());
    m_livres.pop_back();
    return texto;
}

void TLinhasDaTabela::devolveBloco(std::string texto)
{
    const std::lock_guard<std::mutex> trava(m_trava);
    m_livres.push_back(std::move(texto));
}

void TLinhasDaTabela::guarda(std::string &texto)
{
    // Sorted beside the other blocks; written from the block itself, without a sorted copy.
    const std::vector<std::size_t> ordem = ordemDe(texto);
    const std::lock_guard<std::mutex> trava(m_trava);
    if (!m_arquivo && !m_semArquivo) {
        const int descritor = Os::openUnnamedTemporary(QDir::tempPath());
        m_arquivo = std::make_unique<QFile>();
        m_semArquivo = descritor < 0 || !m_arquivo->open(descritor, QIODevice::ReadWrite | QIODevice::Unbuffered,
                                                         QFileDevice::AutoCloseHandle);
    }
    if (!m_semArquivo && emOrdem(texto, ordem, [this](std::string_view parte) {
            return m_arquivo->write(parte.data(), qint64(parte.size())) == qint64(parte.size());
        })) {
        m_rodadas.push_back({m_gravados, m_gravados + qint64(texto.size()), {}});
        m_gravados += qint64(texto.size());
    } else {
        m_semArquivo = true; // later runs stay in memory too: where the file ends is no longer known
        m_rodadas.push_back({0, 0, ordenada(texto)});
    }
    texto.clear();
}

// One run's rows in turn: from memory, or from the scratch file a piece at a time.
class TLinhasDaTabela::Leitor
{
public:
    Leitor(Rodada &rodada, QFile *arquivo)
        : m_texto(std::move(rodada.texto)), m_proximo(rodada.inicio), m_fim(rodada.fim), m_arquivo(arquivo)
    {}
    // The row at hand; only after tem().
    Linha atual() const { return linhaEm(std::string_view(m_texto).substr(m_lido)); }
    // Whether a row is at hand (false at the end, or when the file could not be read: falhou()).
    bool tem() { return garante(kCabecaDaLinha) && garante(tamanhoEm(std::string_view(m_texto).substr(m_lido))); }
    void avanca() { m_lido += tamanhoEm(std::string_view(m_texto).substr(m_lido)); }
    bool falhou() const { return m_falhou; }

private:
    // At least n bytes at hand, read from the file when needed.
    bool garante(std::size_t n)
    {
        if (m_texto.size() - m_lido >= n)
            return true;
        if (m_proximo == m_fim)
            return false;
        m_texto.erase(0, m_lido);
        m_lido = 0;
        const std::size_t falta = std::max(n - m_texto.size(), std::size_t(16) << 10);
        const std::size_t antes = m_texto.size();
        m_texto.resize(antes + std::size_t(std::min<qint64>(qint64(falta), m_fim - m_proximo)));
        const qint64 quer = qint64(m_texto.size() - antes);
        m_falhou = !m_arquivo->seek(m_proximo) || m_arquivo->read(m_texto.data() + antes, quer) != quer;
        m_proximo += quer;
        return !m_falhou && m_texto.size() >= n;
    }

    std::string m_texto;
    std::size_t m_lido = 0;
    qint64 m_proximo, m_fim;
    QFile *m_arquivo;
    bool m_falhou = false;
};

bool TLinhasDaTabela::percorre(const std::function<void(const Linha &)> &linha)
{
    for (std::string &texto : m_livres) {
        if (!texto.empty())
            m_rodadas.push_back({0, 0, ordenada(texto)});
    }
    m_livres.clear();
    std::vector<Leitor> leitores;
    leitores.reserve(m_rodadas.size());
    // The runs by their next row, smallest on top.
    using Proxima = std::tuple<std::uint64_t, std::uint32_t, std::size_t>;
    std::priority_queue<Proxima, std::vector<Proxima>, std::greater<>> proximas;
    const auto entra = [&](std::size_t r) {
        if (leitores[r].tem())
            proximas.emplace(leitores[r].atual().cpfArquivo, leitores[r].atual().linha, r);
    };
    for (Rodada &rodada : m_rodadas) {
        leitores.emplace_back(rodada, m_arquivo.get());
        entra(leitores.size() - 1);
    }
    m_rodadas.clear();
    while (!proximas.empty()) {
        const std::size_t r = std::get<2>(proximas.top());
        proximas.pop();
        linha(leitores[r].atual());
        leitores[r].avanca();
        entra(r);
    }
    return std::none_of(leitores.begin(), leitores.end(), [](const Leitor &l) { return l.falhou(); });
}

} // namespace Lote
