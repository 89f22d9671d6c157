#pragma once

#include "support/Resultado.h"

#include <QString>

#include <exception>

// An error that leaves a command: a Portuguese message for the user, and optionally a detail
// that explains it further (shown beside the message, never inside it). The interceptor of the
// desktop program logs and shows it; the program goes on. The layers below the windows never
// throw it: they return a Falha, which the window's commands turn into this.
class ESisErro : public std::exception
{
public:
    explicit ESisErro(QString mensagem, QString detalhe = {})
        : m_mensagem(std::move(mensagem)), m_detalhe(std::move(detalhe)), m_utf8(m_mensagem.toUtf8())
    {
    }
    explicit ESisErro(const Falha &falha) : ESisErro(falha.mensagem, falha.detalhe) {}
    const QString &mensagem() const noexcept { return m_mensagem; }
    const QString &detalhe() const noexcept { return m_detalhe; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QString m_detalhe;
    QByteArray m_utf8;
};

// The silent abort: ends the current command without any report (see Sis.Die).
class EAbort : public ESisErro
{
public:
    EAbort() : ESisErro(QStringLiteral("Operation aborted")) {}
};

// Ends the command with the failure's message when it failed.
inline void exigeFeito(const Feito &feito)
{
    if (!feito)
        throw ESisErro(feito.falha());
}

// The value, or the command ends with the failure's message.
template <class T>
T exigeValor(Resultado<T> resultado)
{
    if (!resultado)
        throw ESisErro(resultado.falha());
    return std::move(resultado).valor();
}
