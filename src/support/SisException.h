#pragma once

#include <QString>

#include <exception>

// An error that leaves a command: a Portuguese message for the user. The interceptor of the
// desktop program logs and shows it; the program goes on.
class ESisErro : public std::exception
{
public:
    explicit ESisErro(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8()) {}
    const QString &mensagem() const noexcept { return m_mensagem; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};

// The silent abort: ends the current command without any report (see Sis.Die).
class EAbort : public ESisErro
{
public:
    EAbort() : ESisErro(QStringLiteral("Operation aborted")) {}
};
