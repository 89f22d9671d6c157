#include "CdsDados.h"

#include "support/Fmt.h"
#include "support/Txt.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// num_remessa, then the record's fields; the issue date comes before the issuing body here.
constexpr std::array<Coluna, TCdsDados::kQtdColunas - 1> kCampos = {
    Coluna::Escola,   Coluna::Nome,    Coluna::Mae,    Coluna::Pai,   Coluna::Sexo,      Coluna::Curso,
    Coluna::Grau,     Coluna::Serie,   Coluna::Turno,  Coluna::Turma, Coluna::Matricula, Coluna::Nascimento,
    Coluna::Endereco, Coluna::Bairro,  Coluna::Cidade, Coluna::Cep,   Coluna::Fone,      Coluna::RgNum,
    Coluna::RgData,   Coluna::RgOrgao, Coluna::Cpf};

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

namespace {

constexpr std::size_t kEscola = 5;              // bytes of the school code
constexpr std::size_t kNome = 32 - kEscola - 2; // bytes of the name held in the key
constexpr unsigned char kNomeMaisLongo = 0xFF;  // the name goes on past the key

} // namespace

// The trimmed school code padded with zero bytes and its length, then the first bytes of the
// trimmed name padded with zero bytes and its length (or 0xFF when longer), read as big-endian
// numbers so that comparing the numbers compares the bytes. Where two keys differ they order the
// rows as the full comparison does; equal keys of names that fit are equal rows.
TCdsDados::Chave TCdsDados::chaveDe(const TNodeEstudante &registro)
{
    unsigned char bytes[sizeof(Chave)] = {};
    const std::string_view escola = Txt.AllTrim(registro.str_escola.view());
    const std::string_view nome = Txt.AllTrim(registro.str_nome.view());
    std::memcpy(bytes, escola.data(), std::min(escola.size(), kEscola));
    bytes[kEscola] = static_cast<unsigned char>(escola.size());
    std::memcpy(bytes + kEscola + 1, nome.data(), std::min(nome.size(), kNome));
    bytes[sizeof bytes - 1] = nome.size() <= kNome ? static_cast<unsigned char>(nome.size()) : kNomeMaisLongo;
    Chave chave;
    for (std::size_t i = 0; i < chave.size(); ++i)
        chave[i] = qFromBigEndian<std::uint64_t>(bytes + 8 * i);
    return chave;
}

// string_view compares like memcmp: by unsigned byte value.
bool TCdsDados::antes(const Linha &a, const Linha &b)
{
    if (a.chave != b.chave)
        return a.chave < b.chave;
    if ((a.chave.back() & 0xFF) != kNomeMaisLongo)
        return false; // the whole school code and name are in the key: the rows are equal
    const std::string_view escolaA = Txt.AllTrim(a.registro->str_escola.view());
    const std::string_view escolaB = Txt.AllTrim(b.registro->str_escola.view());
    if (escolaA != escolaB)
        return escolaA < escolaB;
    return Txt.AllTrim(a.registro->str_nome.view()) < Txt.AllTrim(b.registro->str_nome.view());
}

void TCdsDados::Insere(const TNodeEstudante &registro, std::int32_t num_remessa, std::uint32_t linha)
{
    Q_ASSERT(m_aberta);
    m_linhas.push_back({&registro, num_remessa, linha, chaveDe(registro)});
    m_atual = &registro;
    // Rows that arrive in order need no sort at all.
    if (m_ordenada && m_linhas.size() > 1 && antes(m_linhas.back(), m_linhas[m_linhas.size() - 2]))
        m_ordenada = false;
}

bool TCdsDados::Retira(const TNodeEstudante &registro)
{
    Q_ASSERT(m_ordenada);
    const Linha procurada{&registro, 0, 0, chaveDe(registro)};
    auto it = std::lower_bound(m_linhas.begin(), m_linhas.end(), procurada, antes);
    for (; it != m_linhas.end() && !antes(procurada, *it); ++it) {
        if (it->registro == &registro) {
            m_linhas.erase(it);
            if (m_atual == &registro)
                m_atual = nullptr;
            return true;
        }
    }
    return false;
}

void TCdsDados::InsereNaOrdem(const TNodeEstudante &registro, std::int32_t num_remessa, std::uint32_t linha)
{
    Q_ASSERT(m_aberta && m_ordenada);
    const Linha nova{&registro, num_remessa, linha, chaveDe(registro)};
    // Equal rows stay in file order, as the stable sort of the load left them.
    const auto onde = std::partition_point(m_linhas.begin(), m_linhas.end(), [&nova](const Linha &l) {
        return antes(l, nova) || (!antes(nova, l) && l.linha < nova.linha);
    });
    m_linhas.insert(onde, nova);
}

// Sorting once, stably, when the rows are all in gives the same order as keeping them sorted on
// every insert, without moving rows around a million times.
// Runs of kTrecho rows sorted one by one, then merged in pairs into a second buffer: stable
// throughout, and no step runs long without telling passo.
void TCdsDados::Ordena(const std::function<void(double parte)> &passo)
{
    if (m_ordenada) {
        if (passo)
            passo(1.0); // rows that came in order: nothing left to do
        return;
    }
    constexpr std::size_t kTrecho = std::size_t{1} << 16;
    const std::size_t total = m_linhas.size();
    // The work: the runs, the second buffer, then each pass of merges, each a walk over every row.
    std::size_t passagens = 1;
    for (std::size_t largura = kTrecho; largura < total; largura *= 2)
        passagens += largura == kTrecho ? 2 : 1;
    std::size_t feitas = 0; // rows of the passes already done
    const auto avisa = [&](std::size_t linhasNaPassagem) {
        if (passo)
            passo(double(feitas + linhasNaPassagem) / double(total * passagens));
    };
    for (std::size_t de = 0; de < total; de += kTrecho) {
        const auto inicio = m_linhas.begin() + std::ptrdiff_t(de);
        const std::size_t fim = de + std::min(kTrecho, total - de);
        std::stable_sort(inicio, m_linhas.begin() + std::ptrdiff_t(fim), antes);
        avisa(fim);
    }
    // The second buffer grows a run at a time: tens of megabytes of fresh pages take a while
    // (a fifth of a second on a busy machine), and the window goes on meanwhile.
    std::vector<Linha> destino;
    if (total > kTrecho) {
        feitas += total;
        destino.reserve(total);
        while (destino.size() < total) {
            destino.resize(std::min(total, destino.size() + kTrecho));
            avisa(destino.size());
        }
    }
    for (std::size_t largura = kTrecho; largura < total; largura *= 2) {
        feitas += total;
        for (std::size_t de = 0; de < total; de += 2 * largura)
            intercala(m_linhas, de, std::min(de + largura, total), std::min(de + 2 * largura, total), destino,
                      [&avisa](std::size_t k) { avisa(k + 1); });
        m_linhas.swap(destino);
    }
    m_ordenada = true;
    if (passo)
        passo(1.0);
}

// Merges the sorted rows [de, meio) and [meio, fim) of origem into the same places of destino;
// on equal keys the left row first.
void TCdsDados::intercala(const std::vector<Linha> &origem, std::size_t de, std::size_t meio, std::size_t fim,
                          std::vector<Linha> &destino, const std::function<void(std::size_t k)> &avisa)
{
    constexpr std::size_t kAviso = (std::size_t{1} << 16) - 1;
    std::size_t i = de;
    std::size_t j = meio;
    for (std::size_t k = de; k < fim; ++k) {
        if (j < fim && (i >= meio || antes(origem[j], origem[i])))
            destino[k] = origem[j++];
        else
            destino[k] = origem[i++];
        if ((k & kAviso) == kAviso)
            avisa(k);
    }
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
