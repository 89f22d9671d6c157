#include "CpfsEntreArquivos.h"

#include "ColetaArquivo.h"
#include "LinhasDaTabela.h"
#include "ListaCpfs.h"
#include "OrderedJobs.h"

#include "submission/LeitorRemessa.h"
#include "submission/RecordLayout.h"
#include "support/InputFile.h"
#include "support/Numero.h"
#include "support/Win1252.h"


#include <algorithm>
#include <bit>
#include <charconv>
#include <functional>
#include <mutex>
#include <span>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Lote {

namespace {

std::string numero(std::int64_t valor)
{
    char digitos[24];
    return std::string(digitos, std::to_chars(digitos, digitos + sizeof digitos, valor).ptr);
}

// A row's school and name, as the table's two cells.
std::string celulas(std::string_view escola, std::string_view nome)
{
    std::string texto;
    acrescentaCampoCsv(texto, escola, false, true);
    acrescentaCampoCsv(texto, nome, false, true);
    return texto;
}

Falha mudou(const QString &caminho, std::int64_t linha)
{
    return Falha{Falha::Codigo::Alterado,
                 QStringLiteral("O arquivo %1 mudou durante a execução: a linha %2 não tem mais o CPF listado; "
                                "a escola e o nome dessa linha ficaram em branco.")
                     .arg(caminho)
                     .arg(linha),
                 {},
                 0};
}

// The first CR or LF from p, or fim: one pass over the line, sixteen bytes at a time.
const char *fimDeLinha(const char *p, const char *const fim)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; fim - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int achados = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (achados != 0)
            return p + std::countr_zero(unsigned(achados));
    }
#endif
    while (p < fim && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// A row read back, handed over in line order: its two cells.
using TEntrega = std::function<void(std::string_view celulas)>;

// The load reads the first 375 columns of a line, and a character takes four bytes at most: a
// line read back keeps no more than this, however long it is.
constexpr std::size_t kBytesDaLinha = RecordLayout::kColumns * 4;

// The bytes of the UTF-8 character that starts with primeiro; 0 when none does.
std::size_t bytesDoCaractere(unsigned char primeiro)
{
    if (primeiro < 0x80)
        return 1;
    if (primeiro < 0xC2 || primeiro > 0xF4)
        return 0;
    return primeiro >= 0xF0 ? 4 : primeiro >= 0xE0 ? 3 : 2;
}

// Valid UTF-8 in Windows-1252 without a QString between (the read-back's hot path): what
// Win1252::fromUnicode makes of it; none for bytes that are not valid UTF-8.
std::optional<std::string> win1252DeUtf8(std::string_view utf8)
{
    std::string saida;
    saida.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto primeiro = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = bytesDoCaractere(primeiro);
        if (n == 0 || i + n > utf8.size())
            return std::nullopt;
        char32_t codigo = n == 1 ? primeiro : primeiro & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto seguinte = static_cast<unsigned char>(utf8[i + k]);
            if ((seguinte & 0xC0) != 0x80)
                return std::nullopt;
            codigo = (codigo << 6) | (seguinte & 0x3F);
        }
        // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
        if ((n == 3 && (codigo < 0x800 || (codigo >= 0xD800 && codigo <= 0xDFFF))) ||
            (n == 4 && (codigo < 0x10000 || codigo > 0x10FFFF)))
            return std::nullopt;
        const int byte = Win1252::fromUnicode(codigo);
        saida.push_back(byte < 0 ? Win1252::kSubstitute : char(byte));
        i += n;
    }
    return saida;
}

// A line asked for, as the load cut it: its cells when it still has the CPF listed.
std::optional<std::string> celulasDaLinha(std::string_view utf8, std::uint64_t cpf)
{
    // One byte per character, '?' for one the code page cannot hold, as the load reads it; a line
    // no longer valid UTF-8 (changed since) through Qt's decoder, as before.
    std::optional<std::string> win1252 = win1252DeUtf8(utf8);
    if (!win1252) {
        const QByteArray bytes = Win1252::fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        win1252.emplace(bytes.constData(), std::size_t(bytes.size()));
    }
    TNodeEstudante registro;
    TLeitorRemessa::Monta_Registro(*win1252, std::int64_t(win1252->size()), registro);
    if (registro.str_cpf.view() != digitosCpf(cpf))
        return std::nullopt;
    return celulas(textoUtf8(registro.str_escola.view()), textoUtf8(registro.str_nome.view()));
}

// A submission's bytes from some offset on, through one buffer reused for the whole file: a
// place already in the buffer costs no read, any other one seek and read.
class Trecho
{
public:
    Trecho(QFile &arquivo, std::size_t bloco) : m_arquivo(arquivo), m_bloco(bloco), m_util(bloco) {}

    // The bytes from byte on are next, of which about util are wanted (the next read is no
    // larger, when it is not already in the buffer); false when the file cannot be read there.
    bool vaiPara(qint64 byte, qint64 util)
    {
        if (byte >= m_inicio && byte < m_inicio + qint64(m_tamanho)) {
            m_atual = std::size_t(byte - m_inicio);
            return true;
        }
        if (!m_arquivo.seek(byte))
            return false;
        m_inicio = byte;
        m_tamanho = m_atual = 0;
        m_util = std::size_t(std::clamp<qint64>(util, 1, qint64(m_bloco)));
        return true;
    }
    // What follows, as far as the buffer holds it; empty at the end of the file (or a read error).
    std::string_view bytes()
    {
        if (m_atual == m_tamanho) {
            m_inicio += qint64(m_tamanho);
            m_buffer.resize(m_bloco);
            const qint64 lidos = m_arquivo.read(m_buffer.data(), qint64(std::exchange(m_util, m_bloco)));
            m_tamanho = lidos > 0 ? std::size_t(lidos) : 0;
            m_atual = 0;
        }
        return std::string_view(m_buffer.data() + m_atual, m_tamanho - m_atual);
    }
    void avanca(std::size_t n) { m_atual += n; }

private:
    QFile &m_arquivo;
    std::size_t m_bloco;
    std::vector<char> m_buffer;
    qint64 m_inicio = -1; // the buffer's first byte in the file
    std::size_t m_tamanho = 0;
    std::size_t m_atual = 0;
    std::size_t m_util = 0; // the size of the next read
};

std::size_t g_bloco = std::size_t(8) << 10; // about the lines from one mark to the next, and the line asked for

// A submission's lines read again in ascending order, each from the mark before it (marcos, or
// the top of the file past a byte order mark) unless the reading is already between the two,
// its line ends counted as the load counts them (CR, LF and CR LF each end a line).
class TLinhasRelidas
{
public:
    TLinhasRelidas(QFile &arquivo, const std::vector<std::int64_t> &marcos)
        : m_trecho(arquivo, g_bloco), m_marcos(marcos)
    {}

    // Line pedida (past those read) in texto, as far as the load reads it; false when the file
    // cannot be read there or ends before it.
    bool le(std::int64_t pedida, std::string &texto) { return posiciona(pedida) && copia(pedida, texto); }

private:
    bool posiciona(std::int64_t pedida)
    {
        const std::int64_t marco = (pedida - 1) / kLinhasPorMarco;
        const std::int64_t linhaDoMarco = marco * kLinhasPorMarco + 1;
        if (marco < std::int64_t(m_marcos.size()) && linhaDoMarco > m_linha) {
            // The line asked for ends before the next mark.
            const std::size_t k = std::size_t(marco);
            const qint64 util = k + 1 < m_marcos.size() ? m_marcos[k + 1] - m_marcos[k] : qint64(g_bloco);
            if (!m_trecho.vaiPara(m_marcos[k], util))
                return false;
            m_linha = linhaDoMarco;
            m_depoisDeCr = false;
        } else if (m_linha == 0) {
            if (!m_trecho.vaiPara(0, qint64(g_bloco)))
                return false;
            if (m_trecho.bytes().substr(0, 3) == "\xEF\xBB\xBF")
                m_trecho.avanca(3);
            m_linha = 1;
        }
        return true;
    }

    // Up to the end of line pedida, keeping its first kBytesDaLinha bytes.
    bool copia(std::int64_t pedida, std::string &texto)
    {
        texto.clear();
        for (;;) {
            const std::string_view bytes = m_trecho.bytes();
            if (bytes.empty()) // the end of the file: the last line needs no line end
                return m_linha++ == pedida;
            if (std::exchange(m_depoisDeCr, false) && bytes.front() == '\n') { // CR LF: one line end
                m_trecho.avanca(1);
                continue;
            }
            const std::size_t ate = std::size_t(fimDeLinha(bytes.data(), bytes.data() + bytes.size()) - bytes.data());
            if (m_linha == pedida && texto.size() < kBytesDaLinha)
                texto.append(bytes.data(), std::min(ate, kBytesDaLinha - texto.size()));
            if (ate == bytes.size()) { // the line goes on in the next bytes
                m_trecho.avanca(ate);
                continue;
            }
            m_trecho.avanca(ate + 1);
            m_depoisDeCr = bytes[ate] == '\r';
            if (m_linha++ == pedida)
                return true;
        }
    }

    Trecho m_trecho;
    const std::vector<std::int64_t> &m_marcos;
    std::int64_t m_linha = 0; // the line that starts where the reading is; 0: nowhere yet
    bool m_depoisDeCr = false;
};

// The submission read again only around the rows asked for (pedidas, keys in line order), each
// handed to entrega in turn; how many were, up to the first whose line no longer has its CPF.
std::size_t releRemessa(const TOrigemCpfs &origem, std::span<const std::uint64_t> pedidas, const TEntrega &entrega)
{
    // Through the load's own gate, and only while the path still names the file the load read.
    InputFile arquivo(origem.caminho);
    if (!arquivo.openAgain(origem.marca))
        return 0;
    TLinhasRelidas linhas(arquivo, origem.marcos);
    std::string texto; // the line asked for
    for (std::size_t proxima = 0; proxima < pedidas.size();) {
        const std::int64_t pedida = ChaveCpf::linha(pedidas[proxima]);
        if (!linhas.le(pedida, texto))
            return proxima;
        for (; proxima < pedidas.size() && ChaveCpf::linha(pedidas[proxima]) == pedida; ++proxima) {
            const std::optional<std::string> lidas = celulasDaLinha(texto, ChaveCpf::cpf(pedidas[proxima]));
            if (!lidas)
                return proxima;
            entrega(*lidas);
        }
    }
    return pedidas.size();
}

// The sections of a CPF list that have rows, read again through one opening of the list:
// secao(k, lista) reads the k-th of them (null: the list could not be opened).
void releLista(const TOrigemCpfs &origem, std::size_t secoes,
               const std::function<void(std::size_t, TLinhasDaLista *)> &secao)
{
    InputFile lista(origem.caminho);
    const bool aberta = lista.openAgain(origem.marca).ok();
    TLinhasDaLista linhas(lista);
    for (std::size_t k = 0; k < secoes; ++k)
        secao(k, aberta ? &linhas : nullptr);
}

// The same as releRemessa from the section of the list that starts at byte inicio: its rows up to
// the next section.
std::size_t releSecao(TLinhasDaLista *lista, std::int64_t inicio, std::span<const std::uint64_t> pedidas,
                      const TEntrega &entrega)
{
    QByteArray linha;
    if (!lista || !lista->vaiPara(inicio) || lista->proxima(linha) != TLinhasDaLista::Lida::Linha)
        return 0; // the section's own line
    std::size_t proxima = 0;
    while (proxima < pedidas.size() && lista->proxima(linha) == TLinhasDaLista::Lida::Linha) {
        const QList<QByteArray> campos = linha.split(';');
        if (campos.size() != 4 || campos[0].size() != 11)
            break; // the next section, or the end
        if (leInteiro(std::string_view(campos[1].constData(), std::size_t(campos[1].size())), 1, ChaveCpf::kMaxLinha) !=
            ChaveCpf::linha(pedidas[proxima]))
            continue;
        if (campos[0].toStdString() != digitosCpf(ChaveCpf::cpf(pedidas[proxima])))
            return proxima;
        entrega(celulas(desescapa(campos[2].toStdString()), desescapa(campos[3].toStdString())));
        ++proxima;
    }
    return proxima;
}

// A key as the merge and the table order it: its CPF above its file's index (its leaf's, in the
// merge), so that one integer orders the keys by CPF and, for one CPF, by file.
constexpr int kBitsArquivo = ChaveCpf::kBitsLinha;
constexpr std::uint64_t kArquivo = (std::uint64_t(1) << kBitsArquivo) - 1;
constexpr int kBitsCpf = 64 - kBitsArquivo;

std::uint64_t cpfArquivo(std::uint64_t chave, std::size_t arquivo)
{
    return (chave & ~kArquivo) | arquivo;
}

// The smallest of the next values of k sorted sequences, each in log2(k) comparisons whatever k
// (the loser tree of an external merge sort). A value carries its sequence's index in the low
// bits of mask, so the tree holds values only; kEnd marks a sequence that ran out.
class LoserTree
{
public:
    static constexpr std::uint64_t kEnd = UINT64_MAX;

    LoserTree(const std::vector<std::uint64_t> &first, std::uint64_t mask)
        : m_leaves(first.size()), m_mask(mask), m_losers(first.size())
    {
        // Leaf i is node k + i, node n plays the winners of 2n and 2n + 1.
        std::vector<std::uint64_t> winners(2 * m_leaves);
        std::copy(first.begin(), first.end(), winners.begin() + std::ptrdiff_t(m_leaves));
        for (std::size_t n = m_leaves - 1; n > 0; --n) {
            winners[n] = std::min(winners[2 * n], winners[2 * n + 1]);
            m_losers[n] = std::max(winners[2 * n], winners[2 * n + 1]);
        }
        m_top = m_leaves == 1 ? first.front() : winners[1];
    }

    std::uint64_t top() const { return m_top; }
    std::size_t topSequence() const { return std::size_t(m_top & m_mask); }
    // The top's sequence goes on with value (or kEnd).
    void replaceTop(std::uint64_t value)
    {
        for (std::size_t n = (m_leaves + topSequence()) / 2; n > 0; n /= 2) {
            if (m_losers[n] < value)
                std::swap(m_losers[n], value);
        }
        m_top = value;
    }

private:
    std::size_t m_leaves;
    std::uint64_t m_mask;
    std::vector<std::uint64_t> m_losers;
    std::uint64_t m_top = kEnd;
};

// The keys of one CPF as the merge hands them over (by file, then line). Until a second file has
// it they are all of the first file, one after the other; a CPF no other file has is not listed:
// its keys lose their line (0, which no line is).
struct GrupoCpf
{
    std::uint64_t cpf = UINT64_MAX;
    std::size_t arquivo = 0;
    std::uint64_t *primeira = nullptr;
    std::size_t quantas = 0;
    bool listado = false;

    void ve(std::uint64_t outroCpf, std::size_t outroArquivo, std::uint64_t *chave)
    {
        if (outroCpf != cpf) {
            fecha();
            *this = {outroCpf, outroArquivo, chave, 1, false};
        } else if (!listado && outroArquivo == arquivo) {
            ++quantas; // twice in one file: only a list written by hand holds that
        } else {
            listado = true;
        }
    }
    void fecha()
    {
        for (std::size_t i = 0; !listado && i < quantas; ++i)
            primeira[i] &= ~std::uint64_t(ChaveCpf::kMaxLinha);
    }
};

} // namespace

void blocoDeReleituraParaTestes(std::size_t bytes)
{
    g_bloco = std::max<std::size_t>(bytes, 4);
}

std::string desescapa(std::string_view texto)
{
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size(); ++i) {
        unsigned valor = 0;
        if (texto[i] == '%' && i + 2 < texto.size() &&
            std::from_chars(texto.data() + i + 1, texto.data() + i + 3, valor, 16).ptr == texto.data() + i + 3) {
            saida.push_back(char(valor));
            i += 2;
        } else {
            saida.push_back(texto[i]);
        }
    }
    return saida;
}

void TCpfsEntreArquivos::adiciona(QString arquivo, std::int32_t remessa, std::vector<std::uint64_t> chaves,
                                  TOrigemCpfs origem)
{
    Arquivo &a = m_arquivos.emplace_back();
    a.caminho = guardaCaminho(arquivo);
    a.remessa = remessa;
    a.origem = std::move(origem);
    guardaChaves(a, std::move(chaves));
}

void TCpfsEntreArquivos::guardaChaves(Arquivo &a, std::vector<std::uint64_t> chaves)
{
    constexpr std::size_t kPorBloco = std::size_t(64) << 10;
    if (chaves.empty())
        return;
    if (chaves.size() >= kPorBloco / 64) {
        a.proprias = std::move(chaves);
        a.chaves = a.proprias;
        return;
    }
    if (m_poucas.empty() || m_poucas.back().capacity() - m_poucas.back().size() < chaves.size())
        m_poucas.emplace_back().reserve(kPorBloco); // filled within its room: it never moves
    std::vector<std::uint64_t> &bloco = m_poucas.back();
    bloco.insert(bloco.end(), chaves.begin(), chaves.end());
    a.chaves = std::span(bloco).last(chaves.size());
}

std::string_view TCpfsEntreArquivos::guardaCaminho(const QString &caminho)
{
    const QByteArray utf8 = caminho.toUtf8();
    const std::size_t tamanho = std::size_t(utf8.size());
    if (m_textos.empty() || m_textos.back().capacity() - m_textos.back().size() < tamanho)
        m_textos.emplace_back().reserve(std::max<std::size_t>(tamanho, std::size_t(1) << 20));
    std::string &bloco = m_textos.back();
    bloco.append(utf8.constData(), tamanho);
    return std::string_view(bloco).substr(bloco.size() - tamanho);
}

std::vector<std::uint64_t> TCpfsEntreArquivos::cortes(int jobs) const
{
    // Quantiles of every passo-th key of the run: a CPF whole in one range, and the ranges of
    // about as many keys wherever the CPFs crowd.
    constexpr std::uint64_t kCpfs = 100'000'000'000ULL;
    std::size_t total = 0;
    for (const Arquivo &a : m_arquivos)
        total += a.chaves.size();
    const std::size_t passo = std::max<std::size_t>(1, total / (std::size_t(jobs) * 64));
    std::vector<std::uint64_t> amostra;
    std::size_t proxima = passo - 1, antes = 0;
    for (const Arquivo &a : m_arquivos) {
        for (; proxima < antes + a.chaves.size(); proxima += passo)
            amostra.push_back(ChaveCpf::cpf(a.chaves[proxima - antes]));
        antes += a.chaves.size();
    }
    std::sort(amostra.begin(), amostra.end());
    std::vector<std::uint64_t> limites{0};
    for (int k = 1; k < jobs; ++k)
        limites.push_back(amostra.empty() ? 0 : amostra[amostra.size() * std::size_t(k) / std::size_t(jobs)]);
    limites.push_back(kCpfs);
    return limites;
}

void TCpfsEntreArquivos::juntaFaixa(std::uint64_t de, std::uint64_t ate)
{
    // The range's keys in each file that has some; the tree plays them by CPF, then file.
    std::vector<std::pair<std::uint64_t *, std::uint64_t *>> trechos;
    std::vector<std::uint64_t> primeiras;
    for (std::size_t i = 0; i < m_arquivos.size(); ++i) {
        const std::span<std::uint64_t> chaves = m_arquivos[i].chaves;
        std::uint64_t *const inicio =
            std::lower_bound(chaves.data(), chaves.data() + chaves.size(), ChaveCpf::empacota(de, 0));
        std::uint64_t *const fim = std::lower_bound(inicio, chaves.data() + chaves.size(), ChaveCpf::empacota(ate, 0));
        if (inicio == fim)
            continue;
        primeiras.push_back(cpfArquivo(*inicio, trechos.size()));
        trechos.emplace_back(inicio, fim);
    }
    if (trechos.empty())
        return;
    LoserTree arvore(primeiras, kArquivo);
    primeiras = {};
    GrupoCpf grupo;
    while (arvore.top() != LoserTree::kEnd) {
        const std::size_t t = arvore.topSequence();
        auto &[atual, fim] = trechos[t];
        grupo.ve(arvore.top() >> kBitsArquivo, t, atual);
        ++atual;
        arvore.replaceTop(atual == fim ? LoserTree::kEnd : cpfArquivo(*atual, t));
    }
    grupo.fecha();
}

void TCpfsEntreArquivos::contaRepetidos()
{
    m_repetidos.assign(m_arquivos.size(), 0);
    m_linhas = 0;
    for (std::size_t i = 0; i < m_arquivos.size(); ++i) {
        Arquivo &a = m_arquivos[i];
        std::uint64_t anterior = UINT64_MAX;
        for (const std::uint64_t chave : a.chaves) {
            if (ChaveCpf::linha(chave) == 0)
                continue;
            ++m_linhas;
            m_repetidos[i] += ChaveCpf::cpf(chave) != anterior; // a CPF once for each file
            anterior = ChaveCpf::cpf(chave);
        }
        if (m_repetidos[i] == 0) { // nothing to read back
            a.proprias = {};
            a.chaves = {};
            a.origem.marcos = {};
        }
    }
}

void TCpfsEntreArquivos::junta(int jobs)
{
    const std::vector<std::uint64_t> limites = cortes(qBound(1, jobs, 64));
    const int faixas = int(limites.size()) - 1;
    runOrdered(
        faixas, faixas,
        [&](int k, bool) {
            juntaFaixa(limites[std::size_t(k)], limites[std::size_t(k) + 1]);
            return true;
        },
        [](int) {});
    contaRepetidos();
}

std::optional<Falha> TCpfsEntreArquivos::releArquivo(std::uint32_t arquivo, TLinhasDaTabela &tabela, const TLeitura &le)
{
    Arquivo &a = m_arquivos[arquivo];
    // The listed keys, in line order (the line in the high bits).
    const std::span<std::uint64_t> pedidas = a.chaves.first(std::size_t(
        std::remove_if(a.chaves.begin(), a.chaves.end(), [](std::uint64_t c) { return ChaveCpf::linha(c) == 0; }) -
        a.chaves.begin()));
    std::sort(pedidas.begin(), pedidas.end(),
              [](std::uint64_t x, std::uint64_t y) { return std::rotl(x, kBitsCpf) < std::rotl(y, kBitsCpf); });
    TLinhasDaTabela::Bloco bloco(tabela);
    std::size_t lidas = 0;
    le(pedidas, [&](std::string_view celulas) {
        bloco.acrescenta(cpfArquivo(pedidas[lidas], arquivo), ChaveCpf::linha(pedidas[lidas]), celulas);
        ++lidas;
    });
    std::optional<Falha> falha;
    if (lidas < pedidas.size())
        falha = mudou(a.origem.inicio >= 0 ? a.origem.caminho
                                           : QString::fromUtf8(a.caminho.data(), qsizetype(a.caminho.size())),
                      ChaveCpf::linha(pedidas[lidas]));
    for (std::size_t i = lidas; i < pedidas.size(); ++i) // not read: the two cells empty
        bloco.acrescenta(cpfArquivo(pedidas[i], arquivo), ChaveCpf::linha(pedidas[i]), {});
    a.proprias = {};
    a.chaves = {};
    a.origem.marcos = {};
    return falha;
}

void TCpfsEntreArquivos::releTarefa(std::span<const std::uint32_t> arquivos, TLinhasDaTabela &tabela,
                                    const std::function<void(std::uint32_t, Falha)> &falhou)
{
    const TOrigemCpfs &origem = m_arquivos[arquivos.front()].origem;
    const auto rele = [&](std::uint32_t arquivo, const TLeitura &le) {
        if (std::optional<Falha> falha = releArquivo(arquivo, tabela, le))
            falhou(arquivo, std::move(*falha));
    };
    if (origem.inicio < 0) {
        rele(arquivos.front(), [&](std::span<const std::uint64_t> pedidas, const TEntrega &entrega) {
            releRemessa(origem, pedidas, entrega);
        });
        return;
    }
    releLista(origem, arquivos.size(), [&](std::size_t k, TLinhasDaLista *lista) {
        const std::int64_t inicio = m_arquivos[arquivos[k]].origem.inicio;
        rele(arquivos[k], [&](std::span<const std::uint64_t> pedidas, const TEntrega &entrega) {
            releSecao(lista, inicio, pedidas, entrega);
        });
    });
}

bool TCpfsEntreArquivos::escreveTabela(TLinhasDaTabela &tabela, const TSaidaCsv &saida) const
{
    std::string texto(kBomCsv);
    texto += "cpf;arquivo;linha;escola;nome;remessa\r\n";
    bool escreveu = true;
    const bool relida = tabela.percorre([&](const TLinhasDaTabela::Linha &l) {
        const Arquivo &a = m_arquivos[l.cpfArquivo & kArquivo];
        acrescentaCampoCsv(texto, digitosCpf(l.cpfArquivo >> kBitsArquivo));
        acrescentaCampoCsv(texto, a.caminho, false, true);
        acrescentaCampoCsv(texto, numero(l.linha));
        texto += l.celulas.empty() ? std::string_view(";;") : l.celulas;
        acrescentaCampoCsv(texto, numero(a.remessa), true);
        if (texto.size() >= 64 * 1024) {
            escreveu = saida(texto) && escreveu;
            texto.clear();
        }
    });
    escreveu = saida(texto) && escreveu;
    return escreveu && relida;
}

Feito TCpfsEntreArquivos::grava(const TSaidaCsv &saida, int jobs)
{
    // The files with rows, a submission alone or the sections of one CPF list together.
    std::vector<std::uint32_t> aReler;
    std::vector<std::size_t> tarefas; // where each starts in aReler
    for (std::uint32_t i = 0; i < m_arquivos.size(); ++i) {
        if (m_repetidos[i] == 0)
            continue;
        const TOrigemCpfs &origem = m_arquivos[i].origem;
        if (aReler.empty() || origem.inicio < 0 || m_arquivos[aReler.back()].origem.inicio < 0 ||
            m_arquivos[aReler.back()].origem.caminho != origem.caminho)
            tarefas.push_back(aReler.size());
        aReler.push_back(i);
    }
    tarefas.push_back(aReler.size());
    TLinhasDaTabela tabela;
    std::mutex trava;
    std::optional<std::pair<std::uint32_t, Falha>> primeira; // the first file's, in the run's order
    const auto falhou = [&](std::uint32_t arquivo, Falha falha) {
        const std::lock_guard<std::mutex> travada(trava);
        if (!primeira || arquivo < primeira->first)
            primeira.emplace(arquivo, std::move(falha));
    };
    runOrdered(
        int(tarefas.size()) - 1, qMax(1, jobs),
        [&](int k, bool) {
            const std::span<const std::uint32_t> todos(aReler);
            releTarefa(todos.subspan(tarefas[std::size_t(k)], tarefas[std::size_t(k) + 1] - tarefas[std::size_t(k)]),
                       tabela, falhou);
            return true;
        },
        [](int) {});
    if (!escreveTabela(tabela, saida))
        return Falha{Falha::Codigo::Sistema, QString(), {}, 0}; // the caller names the output
    if (primeira)
        return std::move(primeira->second);
    return {};
}

} // namespace Lote
