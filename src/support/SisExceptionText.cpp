/*
 * Turns an intercepted error message into what is logged and shown. TextoExibido cleans it with
 * LimparMensagemBD, remembers the cleaned text as the last error and swaps known connection
 * failures for Portuguese explanations; Registrar wraps this between two daily-log lines. The last
 * error is shared process-wide under one mutex.
 */
#include "SisExceptionText.h"

#include "Log.h"

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_ultimoErro; // guarded by g_mutex

struct Substituicao
{
    const char16_t *teste;
    // True: match against the message as received, before LimparMensagemBD; false: against the
    // cleaned text.
    bool naMensagemOriginal;
    const char16_t *texto;
};

// Tested in this order; the first match wins.
constexpr Substituicao kSubstituicoes[] = {
    {u"Database server not found. Error code = -100, SQL state = 08001", true,
     u"A conexão não foi estabelecida, o servidor de banco de dados não foi encontrado. <br>Tente novamente mais "
     u"tarde..."},
    {u"Socket Error # 10054 Connection reset by peer", false,
     u"A conexão de Rede foi perdida. Reinicie a aplicação para continuar."},
    {u"Communication error. Error code = ", false,
     u"A conexão do Servidor de Aplicação com o banco de dados foi perdida. Clique em Reparar Conexões para tentar "
     u"resolver o problema."},
};

} // namespace

QString TSisException::Registrar(const QString &classeSender, const QString &mensagemOriginal)
{
    // The raw message is logged before any cleaning or replacement, and the shown text after it.
    GravarLogDiario(QStringLiteral("Sis.OnException(Sender: TObject; E: Exception): ") + mensagemOriginal);
    const QString texto = TextoExibido(mensagemOriginal);
    GravarLogDiario(QStringLiteral("Exceção ") + classeSender + QStringLiteral("): ") + texto);
    return texto;
}

QString TSisException::TextoExibido(const QString &mensagemOriginal)
{
    const QString limpa = LimparMensagemBD(mensagemOriginal);
    {
        const std::lock_guard lock(g_mutex);
        // The cleaned text is kept even when a replacement is returned below, so UltimoErro gives
        // the driver's wording.
        g_ultimoErro = limpa;
    }
    for (const Substituicao &s : kSubstituicoes) {
        const QString &testado = s.naMensagemOriginal ? mensagemOriginal : limpa;
        // The match is case-insensitive and a substring test, so the first entry found anywhere in
        // the text decides.
        if (testado.contains(QString::fromUtf16(s.teste), Qt::CaseInsensitive))
            return QString::fromUtf16(s.texto);
    }
    return limpa;
}

QString TSisException::UltimoErro()
{
    const std::lock_guard lock(g_mutex);
    return g_ultimoErro;
}

bool TSisException::PedeReinicio(const QString &mensagemOriginal)
{
    return mensagemOriginal.contains(u"Falha catastrófica", Qt::CaseInsensitive);
}
