#include "CpfsEntreArquivos.h"

#include "ColetaArquivo.h"
#include "ListaCpfs.h"
#include "OrderedJobs.h"

#include "submission/LeitorRemessa.h"
#include "support/InputFile.h"
#include "support/Numero.h"
#include "support/Win1252.h"


#include <algorithm>
#include <bit>
#include <charconv>
#include <iterator>
#include <optional>
#include <tuple>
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

using TPedidas = std::vector<std::tuple<std::int64_t, std::uint64_t, std::string *>>;

// A line asked for, as the load cut it: its cells when it still has the CPF listed.
bool preenche(std::string_view utf8, std::uint64_t cpf, std::string &destino)
{
    // One byte per character, '?' for one the code page cannot hold, as the load reads it.
    const QByteArray win1252 = Win1252::fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    TNodeEstudante registro;
    TLeitorRemessa::Monta_Registro(std::string_view(win1252.constData(), std::size_t(win1252.size())),
                                   std::int64_t(win1252.size()), registro);
    if (registro.str_cpf.view() != digitosCpf(cpf))
        return false;
    destino = celulas(textoUtf8(registro.str_escola.view()), textoUtf8(registro.str_nome.view()));
    return true;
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

// The submission read again, only around the lines asked for (pedidas in line order): each from
// the mark before it (marcos, or the top of the file past a byte order mark), its line ends
// counted as the load counts them (CR, LF and CR LF each end a line), and only the lines asked
// for kept. The line of the first one not found as it was, or 0.
std::int64_t releRemessa(const TOrigemCpfs &origem, const TPedidas &pedidas)
{
    const std::vector<std::int64_t> &marcos = origem.marcos;
    InputFile arquivo(origem.caminho);
    if (!arquivo.openAgain(origem.marca))
        return std::get<0>(pedidas.front());
    Trecho trecho(arquivo, g_bloco);
    std::string atual;      // the line asked for, as far as it was read
    std::int64_t linha = 0; // the line that starts where the reading is; 0: nowhere yet
    bool depoisDeCr = false;
    for (std::size_t proxima = 0; proxima < pedidas.size();) {
        const std::int64_t pedida = std::get<0>(pedidas[proxima]);
        // From the mark before the line, unless the reading is already between the two.
        const std::int64_t marco = (pedida - 1) / kLinhasPorMarco;
        const std::int64_t linhaDoMarco = marco * kLinhasPorMarco + 1;
        if (marco < std::int64_t(marcos.size()) && linhaDoMarco > linha) {
            // The line asked for ends before the next mark.
            const std::size_t k = std::size_t(marco);
            const qint64 util = k + 1 < marcos.size() ? marcos[k + 1] - marcos[k] : qint64(g_bloco);
            if (!trecho.vaiPara(marcos[k], util))
                return pedida;
            linha = linhaDoMarco;
            depoisDeCr = false;
        } else if (linha == 0) {
            if (!trecho.vaiPara(0, qint64(g_bloco)))
                return pedida;
            if (const std::string_view inicio = trecho.bytes(); inicio.substr(0, 3) == "\xEF\xBB\xBF")
                trecho.avanca(3);
            linha = 1;
        }
        // Up to the end of the line asked for.
        atual.clear();
        for (bool completa = false; !completa;) {
            const std::string_view bytes = trecho.bytes();
            if (bytes.empty()) { // the end of the file: the last line needs no line end
                if (linha != pedida)
                    return pedida;
                ++linha;
                break;
            }
            if (depoisDeCr) {
                depoisDeCr = false;
                if (bytes.front() == '\n') { // CR LF: one line end
                    trecho.avanca(1);
                    continue;
                }
            }
            const char *const fim = bytes.data() + bytes.size();
            const char *fimDaLinha = fimDeLinha(bytes.data(), fim);
            if (linha == pedida)
                atual.append(bytes.data(), std::size_t(fimDaLinha - bytes.data()));
            if (fimDaLinha == fim) { // the line goes on in the next bytes
                trecho.avanca(bytes.size());
                continue;
            }
            trecho.avanca(std::size_t(fimDaLinha - bytes.data()) + 1);
            depoisDeCr = *fimDaLinha == '\r';
            completa = linha++ == pedida;
        }
        for (; proxima < pedidas.size() && std::get<0>(pedidas[proxima]) == pedida; ++proxima) {
            if (!preenche(atual, std::get<1>(pedidas[proxima]), *std::get<2>(pedidas[proxima])))
                return pedida;
        }
    }
    return 0;
}

// The same from a CPF list's section: its rows up to the next section.
std::int64_t releLista(const TOrigemCpfs &origem, const TPedidas &pedidas)
{
    InputFile lista(origem.caminho);
    if (!lista.openAgain(origem.marca) || !lista.seek(origem.inicio))
        return std::get<0>(pedidas.front());
    TLinhasDaLista linhas(lista);
    QByteArray linha;
    (void)linhas.proxima(linha); // the section's own line
    std::size_t proxima = 0;
    while (proxima < pedidas.size() && linhas.proxima(linha) == TLinhasDaLista::Lida::Linha) {
        const QList<QByteArray> campos = linha.split(';');
        if (campos.size() != 4 || campos[0].size() != 11)
            break; // the next section, or the end
        const auto n = leInteiro(std::string_view(campos[1].constData(), std::size_t(campos[1].size())), 1,
                                 ChaveCpf::kMaxLinha);
        if (n != std::get<0>(pedidas[proxima]))
            continue;
        const auto &[pedida, cpf, destino] = pedidas[proxima++];
        if (campos[0].toStdString() != digitosCpf(cpf))
            return pedida;
        *destino = celulas(desescapa(campos[2].toStdString()), desescapa(campos[3].toStdString()));
    }
    return proxima < pedidas.size() ? std::get<0>(pedidas[proxima]) : 0;
}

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
    m_arquivos.push_back({std::move(arquivo), remessa, std::move(chaves), std::move(origem)});
}

namespace {

// A key as the merge orders it: its CPF above its file's index, so that one integer orders the
// keys by CPF and, for one CPF, by file; and its place among its file's keys.
constexpr int kBitsArquivo = 64 - 37;
using Cabeca = std::pair<std::uint64_t, std::size_t>;

// A CPF seen in the slice at hand: its first file and its place there; listada once a second
// file has it. A slot of another slice counts as empty, so the table is never cleared.
struct Vista
{
    std::uint64_t cpf = 0;
    std::uint32_t fatia = 0;
    std::uint32_t arquivo = 0;
    std::uint32_t posicao = 0; // a file's keys are fewer than its lines, under 2^27
    bool listada = false;
};

} // namespace

void TCpfsEntreArquivos::juntaFaixa(std::uint64_t de, std::uint64_t ate, Faixa &faixa) const
{
    faixa.repetidos.assign(m_arquivos.size(), 0);
    // Where each file's keys of the range start, and how many keys the range holds.
    std::vector<std::size_t> posicoes(m_arquivos.size());
    std::size_t quantas = 0;
    for (std::size_t i = 0; i < m_arquivos.size(); ++i) {
        const std::vector<std::uint64_t> &chaves = m_arquivos[i].chaves;
        const auto inicio = std::lower_bound(chaves.begin(), chaves.end(), ChaveCpf::empacota(de, 0));
        posicoes[i] = std::size_t(inicio - chaves.begin());
        quantas += std::size_t(std::lower_bound(inicio, chaves.end(), ChaveCpf::empacota(ate, 0)) - inicio);
    }
    // In slices of about a thousand keys from every file at once. Each key of a slice goes into a
    // small hash table of the slice's CPFs: a CPF a second file has is listed, with the first
    // file's key, and only the listed keys are sorted (by CPF, then file). A CPF never spans two
    // slices, so each group is whole in one.
    const std::uint64_t passo = std::max<std::uint64_t>(1, (ate - de) / std::max<std::uint64_t>(1, quantas / 1024));
    std::vector<std::pair<std::size_t, std::size_t>> trechos(m_arquivos.size());
    std::vector<Vista> vistas;
    std::vector<Cabeca> listadas;
    std::vector<Cabeca> noMesmoArquivo;
    std::uint32_t fatia = 0;
    for (std::uint64_t inicio = de; inicio<ate; inicio = ate - inicio> passo ? inicio + passo : ate) {
        const std::uint64_t limite = ate - inicio > passo ? inicio + passo : ate;
        std::size_t naFatia = 0;
        for (std::size_t i = 0; i < m_arquivos.size(); ++i) {
            const std::vector<std::uint64_t> &chaves = m_arquivos[i].chaves;
            std::size_t &p = posicoes[i];
            trechos[i].first = p;
            while (p < chaves.size() && ChaveCpf::cpf(chaves[p]) < limite)
                ++p;
            trechos[i].second = p;
            naFatia += p - trechos[i].first;
        }
        if (naFatia < 2)
            continue;
        // At most half full: short probes.
        const int bits = std::max(6, int(std::bit_width(naFatia)) + 1);
        const std::size_t mascara = (std::size_t(1) << bits) - 1;
        if (vistas.size() < mascara + 1)
            vistas.resize(mascara + 1);
        ++fatia;
        // The CPF's slot: its own, or the empty one where it goes.
        const auto slot = [&](std::uint64_t cpf) -> Vista & {
            for (std::size_t h = std::size_t((cpf * 0x9E3779B97F4A7C15ULL) >> (64 - bits));; h = (h + 1) & mascara) {
                if (vistas[h].fatia != fatia || vistas[h].cpf == cpf)
                    return vistas[h];
            }
        };
        listadas.clear();
        noMesmoArquivo.clear();
        for (std::uint32_t i = 0; i < m_arquivos.size(); ++i) {
            const std::vector<std::uint64_t> &chaves = m_arquivos[i].chaves;
            for (std::size_t p = trechos[i].first; p < trechos[i].second; ++p) {
                const std::uint64_t cpf = ChaveCpf::cpf(chaves[p]);
                Vista &v = slot(cpf);
                if (v.fatia != fatia) {
                    v = {cpf, fatia, i, std::uint32_t(p), false};
                } else if (!v.listada && v.arquivo == i) {
                    // Twice in one file (only a list written by hand holds that): listed only if
                    // another file has it too.
                    noMesmoArquivo.emplace_back((cpf << kBitsArquivo) | i, p);
                } else {
                    if (!v.listada) {
                        v.listada = true;
                        listadas.emplace_back((cpf << kBitsArquivo) | v.arquivo, v.posicao);
                    }
                    listadas.emplace_back((cpf << kBitsArquivo) | i, p);
                }
            }
        }
        for (const Cabeca &c : noMesmoArquivo) {
            if (slot(c.first >> kBitsArquivo).listada)
                listadas.push_back(c);
        }
        std::sort(listadas.begin(), listadas.end());
        std::uint64_t anterior = UINT64_MAX;
        for (const auto &[cpfEArquivo, p] : listadas) {
            const std::uint32_t arquivo = std::uint32_t(cpfEArquivo & ((std::uint64_t(1) << kBitsArquivo) - 1));
            faixa.linhas.push_back({m_arquivos[arquivo].chaves[p], arquivo, {}});
            if (cpfEArquivo != anterior) // a CPF once for each file
                ++faixa.repetidos[arquivo];
            anterior = cpfEArquivo;
        }
    }
}

void TCpfsEntreArquivos::junta(int jobs)
{
    // The CPFs cut into jobs ranges of the same width, merged side by side and put back in order.
    constexpr std::uint64_t kCpfs = 100'000'000'000ULL;
    const int partes = qBound(1, jobs, 64);
    std::vector<Faixa> faixas(std::size_t(partes), Faixa{});
    runOrdered(
        partes, partes,
        [&](int k, bool) {
            juntaFaixa(kCpfs / std::uint64_t(partes) * std::uint64_t(k),
                       k + 1 == partes ? kCpfs : kCpfs / std::uint64_t(partes) * std::uint64_t(k + 1),
                       faixas[std::size_t(k)]);
            return true;
        },
        [](int) {});
    m_repetidos.assign(m_arquivos.size(), 0);
    m_linhas.clear();
    for (Faixa &f : faixas) {
        for (std::size_t i = 0; i < m_repetidos.size(); ++i)
            m_repetidos[i] += f.repetidos[i];
        std::move(f.linhas.begin(), f.linhas.end(), std::back_inserter(m_linhas));
        f = {};
    }
    for (Arquivo &a : m_arquivos)
        a.chaves = {};
}

Feito TCpfsEntreArquivos::releArquivo(std::uint32_t arquivo, const std::vector<std::size_t> &linhas)
{
    TPedidas pedidas;
    for (const std::size_t i : linhas) {
        Linha &l = m_linhas[i];
        pedidas.emplace_back(ChaveCpf::linha(l.chave), ChaveCpf::cpf(l.chave), &l.escolaENome);
    }
    std::sort(pedidas.begin(), pedidas.end());
    const Arquivo &a = m_arquivos[arquivo];
    std::int64_t falhou = 0;
    if (a.origem.inicio >= 0) {
        falhou = releLista(a.origem, pedidas);
    } else {
        falhou = releRemessa(a.origem, pedidas);
    }
    if (falhou)
        return mudou(a.origem.inicio >= 0 ? a.origem.caminho : a.caminho, falhou);
    return {};
}

Feito TCpfsEntreArquivos::grava(const TSaidaCsv &saida, int jobs)
{
    std::vector<std::vector<std::size_t>> porArquivo(m_arquivos.size());
    for (std::size_t i = 0; i < m_linhas.size(); ++i)
        porArquivo[m_linhas[i].arquivo].push_back(i);
    std::vector<std::uint32_t> aReler;
    for (std::uint32_t i = 0; i < porArquivo.size(); ++i) {
        if (!porArquivo[i].empty())
            aReler.push_back(i);
    }
    std::vector<std::optional<Falha>> falhas(aReler.size());
    runOrdered(
        int(aReler.size()), qMax(1, jobs),
        [&](int k, bool) {
            Feito feito = releArquivo(aReler[std::size_t(k)], porArquivo[aReler[std::size_t(k)]]);
            if (!feito)
                falhas[std::size_t(k)] = std::move(feito).falha();
            return true;
        },
        [](int) {});

    std::string texto(kBomCsv);
    texto += "cpf;arquivo;linha;escola;nome;remessa\r\n";
    bool escreveu = true;
    for (const Linha &l : m_linhas) {
        acrescentaCampoCsv(texto, digitosCpf(ChaveCpf::cpf(l.chave)));
        acrescentaCampoCsv(texto, m_arquivos[l.arquivo].caminho.toStdString(), false, true);
        acrescentaCampoCsv(texto, numero(ChaveCpf::linha(l.chave)));
        texto += l.escolaENome.empty() ? std::string(";;") : l.escolaENome;
        acrescentaCampoCsv(texto, numero(m_arquivos[l.arquivo].remessa), true);
        if (texto.size() >= 64 * 1024) {
            escreveu = saida(texto) && escreveu;
            texto.clear();
        }
    }
    escreveu = saida(texto) && escreveu;
    if (!escreveu)
        return Falha{Falha::Codigo::Sistema, QString(), {}, 0}; // the caller names the output
    for (std::optional<Falha> &f : falhas) {
        if (f)
            return std::move(*f);
    }
    return {};
}

} // namespace Lote
