#include "CargaRemessa.h"

#include "DetalheRecusa.h"

#include "critique/DateRules.h"
#include "submission/Signature.h"
#include "submission/LeitorRemessa.h"
#include "submission/RecordLayout.h"
#include "submission/Utf8LineReader.h"
#include "support/InputFile.h"
#include "support/Log.h"
#include "support/Txt.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>

namespace {

bool umDe(char c, std::string_view permitidos)
{
    return c != '\0' && std::find(permitidos.begin(), permitidos.end(), c) != permitidos.end();
}

class Passagem final : public Utf8LineReader::Sink
{
public:
    Passagem(TLeitorRemessa &leitor, TEstadoRemessa &estado, TDestinoCarga &destino, const TProgressoCarga &progresso,
             std::int64_t tamanho)
        : m_leitor(leitor), m_estado(estado), m_destino(destino), m_progresso(progresso),
          m_contexto(TContextoRegras::atual()), m_tamanho(tamanho)
    {
    }

    // On the hashing thread when the file is read beside the pass: it touches the digest only,
    // which nothing else reads before the reading ends.
    void bytes(const char *data, std::size_t size) override { m_sha1.update(data, size); }

    void lineStart(std::int64_t byte) override
    {
        m_lido = byte;
        m_destino.inicioDaLinha(byte);
    }

    void line(std::string_view win1252, std::int64_t colunas) override
    {
        m_linhaNoBloco = true;
        if (m_cancelada)
            return; // the rest of the chunk at hand
        m_leitor.antecipaCpf(win1252); // the table lookup overlaps with cutting the line
        TNodeEstudante &registro = m_destino.novoRegistro();
        TLeitorRemessa::Monta_Registro(win1252, colunas, registro);
        if (m_progresso && !m_progresso(m_estado.QtdRegistros, registro.str_nome.view(), parteLida())) {
            m_cancelada = true;
            return;
        }
        m_leitor.verificaCpfDuplicado(registro);
        m_leitor.guardaCodEscola(registro);
        const bool valido = registroValido(registro, m_contexto);
        if (valido)
            ++m_estado.QtdValidos;
        m_destino.registroCarregado(registro, valido, win1252, colunas);
        ++m_estado.QtdRegistros;
    }

    // After every chunk's lines. A line that runs on for megabytes (a file of zeros, say) still
    // shows progress and can still be cancelled.
    bool chunkDone(std::size_t size) override
    {
        m_lidoNosBlocos += std::int64_t(size);
        m_lido = std::max(m_lido, m_lidoNosBlocos);
        m_bytesSemFimDeLinha = m_linhaNoBloco ? 0 : m_bytesSemFimDeLinha + size;
        m_linhaNoBloco = false;
        if (m_bytesSemFimDeLinha >= kLinhaLonga) {
            m_bytesSemFimDeLinha = 0;
            progressoSemLinha();
        }
        return !m_cancelada;
    }

    bool cancelada() const { return m_cancelada; }
    QString digest() { return m_sha1.hexDigest(); }

private:
    // Progress in the middle of a line: no name to show.
    void progressoSemLinha()
    {
        if (m_progresso && !m_cancelada && !m_progresso(m_estado.QtdRegistros, {}, parteLida()))
            m_cancelada = true;
    }

    double parteLida() const { return m_tamanho > 0 ? std::min(1.0, double(m_lido) / double(m_tamanho)) : 0.0; }

    TLeitorRemessa &m_leitor;
    TEstadoRemessa &m_estado;
    TDestinoCarga &m_destino;
    const TProgressoCarga &m_progresso;
    const TContextoRegras m_contexto; // one day and one separator for the whole file
    Sha1 m_sha1;
    static constexpr std::size_t kLinhaLonga = std::size_t(1) << 20;
    const std::int64_t m_tamanho;         // the file's bytes when opened
    std::int64_t m_lido = 0;              // where the line at hand starts, or past the chunks done
    std::int64_t m_lidoNosBlocos = 0;     // bytes of the chunks whose lines are all done
    std::size_t m_bytesSemFimDeLinha = 0; // of the chunks since the last one with a line
    bool m_linhaNoBloco = false;
    bool m_cancelada = false;
};

} // namespace

TLinhaLida leLinhaComoACarga(std::string_view utf8)
{
    struct Uma final : Utf8LineReader::Sink
    {
        void line(std::string_view win1252, std::int64_t colunas) override
        {
            if (linhas++ == 0)
                lida = {std::string(win1252), colunas};
        }
        TLinhaLida lida;
        int linhas = 0;
    } uma;
    QByteArray bytes(utf8.data(), qsizetype(utf8.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Utf8LineReader::readDevice(buffer, uma, RecordLayout::kColumns);
    return uma.lida;
}

QString TrocaExtensao(const QString &caminho, const QString &extensao)
{
    const QString nome = QFileInfo(caminho).fileName();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    if (ponto < 0)
        return caminho + extensao;
    return caminho.left(caminho.size() - (nome.size() - ponto)) + extensao;
}

QString MensagemRecusaUtf8(const QString &caminho)
{
    return QStringLiteral("Este sistema suporta apenas arquivo no formato UTF8") + caminho;
}

QString MensagemSemMemoria(const QString &caminho)
{
    return QStringLiteral("Memória insuficiente para carregar o arquivo %1; nada dele foi mantido.").arg(caminho);
}

bool registroValido(const TNodeEstudante &r)
{
    return registroValido(r, TContextoRegras::atual());
}

bool registroValido(const TNodeEstudante &r, const TContextoRegras &contexto)
{
    const std::string_view cpf = r.str_cpf.view();
    const auto vazio = [&contexto](std::string_view v) { return Txt.IsEmpty(v, contexto.separadorData); };
    const bool ok[] = {
        !vazio(r.str_escola.view()),
        !vazio(r.str_nome.view()),
        !vazio(r.str_mae.view()) && Txt.InitialsLength(r.str_mae.view(), 2) > 1,
        !vazio(r.str_sexo.view()) && umDe(r.str_sexo.character(), "FM"),
        !vazio(r.str_curso.view()),
        umDe(r.str_grau.character(), "123"),
        r.str_serie.character() != '0',
        umDe(r.str_turno.character(), "IMNV"),
        !Data_Invalida(r.str_nascimento.view(), contexto),
        !vazio(r.str_endereco.view()) && !vazio(r.str_bairro.view()) && !vazio(r.str_cidade.view()),
        cpf != "00000000000" && !Txt.AllTrim(cpf).empty() && !r.boo_cpf_duplicado && !r.boo_qtd_colunas,
    };
    for (bool condicao : ok) {
        if (!condicao)
            return false;
    }
    return true;
}

Feito Carrega_Remessa(const QString &caminho, TEstadoRemessa &estado, TDestinoCarga &destino,
                      const TProgressoCarga &progresso, TCalculoAssinatura assinatura)
{
    estado.digital_signature.clear();
    estado.QtdRegistros = 0;
    estado.QtdValidos = 0;
    // Opened once, without blocking, and judged by the open descriptor: what is checked is what is read.
    InputFile arquivo(caminho);
    // A device or a pipe would be read without end: only ordinary files are submissions.
    if (Feito aberto = arquivo.openForReading(); !aberto)
        return aberto;
    estado.caminhoPdf = TrocaExtensao(caminho, QStringLiteral(".pdf"));
    estado.Str_CodEsc.clear();
    // Read with the lines, in the same pass; a refused file leaves the previous number.
    const std::int32_t remessaAnterior = estado.int_remessa;
    estado.int_remessa = TLeitorRemessa::Le_Numero_Remessa(caminho);

    // The CPF table grows with the lines read, never from the size the file claims (a sparse file).
    TLeitorRemessa leitor;
    Passagem passagem(leitor, estado, destino, progresso, arquivo.sizeAtOpen());
    // Only the layout's columns are cut: the rest of a long line is counted, not kept.
    // Beside the pass, helper threads read, decode and hash the next chunks while the lines are judged.
    const Utf8LineReader::Result lido =
        assinatura == TCalculoAssinatura::Paralelo
            ? Utf8LineReader::readDeviceBeside(arquivo, passagem, RecordLayout::kColumns)
            : Utf8LineReader::readDevice(arquivo, passagem, RecordLayout::kColumns);

    // A load that fails keeps nothing of the file but, once it was read, its signature.
    const auto desfaz = [&](Falha falha) {
        destino.cargaDesfeita();
        estado.QtdRegistros = estado.QtdValidos = 0;
        estado.int_remessa = remessaAnterior;
        return falha;
    };
    if (passagem.cancelada() || (!lido.outcome && lido.outcome.falha().codigo == Falha::Codigo::Cancelada))
        return desfaz(Falha{Falha::Codigo::Cancelada, {}, {}, 0});
    const bool utf8Invalido = !lido.outcome && lido.outcome.falha().codigo == Falha::Codigo::Conteudo;
    if (!lido.outcome && !utf8Invalido) // no signature: the file error ends the load
        return desfaz(lido.outcome.falha());
    // Bytes read while someone wrote them are no file at all: nothing of them is kept, not even the signature.
    if (arquivo.changedSinceOpen()) {
        const QString mudou = Utf8LineReader::changedMessage(caminho);
        Log().e(mudou);
        return desfaz(Falha{Falha::Codigo::Alterado, mudou, {}, 0});
    }
    estado.digital_signature = AssinaturaDoDigest(passagem.digest());
    if (estado.digital_signature.isEmpty())
        return desfaz(Falha{Falha::Codigo::Sistema,
                            QStringLiteral("Falha ao calcular a assinatura do arquivo %1").arg(caminho), {}, 0});
    if (utf8Invalido || lido.lines == 0) {
        Log().e(utf8Invalido ? lido.outcome.falha().mensagem
                             : QStringLiteral("O arquivo %1 não contém nenhuma linha.").arg(caminho));
        return desfaz(Falha{Falha::Codigo::Conteudo, MensagemRecusaUtf8(caminho), DetalheRecusa(caminho, lido), 0});
    }
    estado.Str_CodEsc = Win1252::toUnicode(Txt.AllTrim(leitor.Str_CodEsc.view()));
    estado.marcaArquivo = arquivo.stamp();
    destino.cargaConcluida();
    return {};
}
