#pragma once

#include "support/Resultado.h"

#include <QString>

#include <exception>

// The title of the box that tells an expected situation (a file missing, refused or changed on
// disk, a file too big for the memory); empty for any other failure, a real error.
inline QString tituloDaSituacao(Falha::Codigo codigo)
{
    switch (codigo) {
    case Falha::Codigo::Ausente:
        return QStringLiteral("Arquivo não encontrado");
    case Falha::Codigo::NaoRegular:
        return QStringLiteral("Arquivo recusado");
    case Falha::Codigo::Alterado:
        return QStringLiteral("Arquivo alterado no disco");
    case Falha::Codigo::Memoria:
        return QStringLiteral("Memória insuficiente");
    default:
        return {};
    }
}

// An error that leaves a command: a Portuguese message for the user, and optionally a detail
// that explains it further (shown beside the message, never inside it). The interceptor of the
// desktop program logs and shows it; the program goes on. The layers below the windows never
// throw it: they return a Falha, which the window's commands turn into this. An expected
// situation carries the title its box shows; a real error none, and its box says "Exceção: ".
class ESisErro : public std::exception
{
public:
    explicit ESisErro(QString mensagem, QString detalhe = {}, QString titulo = {})
        : m_mensagem(std::move(mensagem)), m_detalhe(std::move(detalhe)), m_titulo(std::move(titulo)),
          m_utf8(m_mensagem.toUtf8())
    {
    }
    explicit ESisErro(const Falha &falha) : ESisErro(falha.mensagem, falha.detalhe, tituloDaSituacao(falha.codigo)) {}
    ESisErro(const Falha &falha, QString titulo) : ESisErro(falha.mensagem, falha.detalhe, std::move(titulo)) {}
    const QString &mensagem() const noexcept { return m_mensagem; }
    const QString &detalhe() const noexcept { return m_detalhe; }
    const QString &titulo() const noexcept { return m_titulo; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QString m_detalhe;
    QString m_titulo;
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
