#pragma once

#include <QList>
#include <QString>

// The levelled log: one file per day and level (or per day and named process) in the folder
// "log", each starting with a three-line banner. The levels other than d and p are switched in
// the section [Sistema\Log\Ativo] of the program's INI file. Writers never throw: they return
// false when the level is off or the entry could not be written.
struct TLog
{
    bool isLoaded = false;
    bool isDebug = false;
    bool isErro = false;
    bool isInfo = false;
    bool isSQL = false;
    bool isVerbose = false;
    bool isWarning = false;
    QString ProcessoTag;

    // Reads the switches once per value: every Log() copy reads the INI file again.
    void CarregarLog();

    // Forms of each level: today's file (created with its banner when missing; empty when it
    // cannot be), a single line, a labelled block, one line per item.
    QString v() { return arquivo(Nivel::Detalhado); }
    bool v(const QString &oValue) { return linha(Nivel::Detalhado, oValue); }
    bool v(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Detalhado, oTitle, oValue, aClass);
    }
    bool v(const QList<QString> &oArgs) { return lista(Nivel::Detalhado, oArgs); }

    QString d() { return arquivo(Nivel::Depurar); }
    bool d(const QString &oValue) { return linha(Nivel::Depurar, oValue); }
    bool d(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Depurar, oTitle, oValue, aClass);
    }
    bool d(const QList<QString> &oArgs) { return lista(Nivel::Depurar, oArgs); }

    QString i() { return arquivo(Nivel::Informacao); }
    bool i(const QString &oValue) { return linha(Nivel::Informacao, oValue); }
    bool i(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Informacao, oTitle, oValue, aClass);
    }
    bool i(const QList<QString> &oArgs) { return lista(Nivel::Informacao, oArgs); }

    QString w() { return arquivo(Nivel::Advertencia); }
    bool w(const QString &oValue) { return linha(Nivel::Advertencia, oValue); }
    bool w(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Advertencia, oTitle, oValue, aClass);
    }
    bool w(const QList<QString> &oArgs) { return lista(Nivel::Advertencia, oArgs); }

    QString e() { return arquivo(Nivel::Erro); }
    bool e(const QString &oValue) { return linha(Nivel::Erro, oValue); }
    bool e(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Erro, oTitle, oValue, aClass);
    }
    bool e(const QList<QString> &oArgs) { return lista(Nivel::Erro, oArgs); }

    QString s() { return arquivo(Nivel::Sql); }
    bool s(const QString &oValue) { return linha(Nivel::Sql, oValue); }
    bool s(const QString &oTitle, const QString &oValue, const QString &aClass)
    {
        return bloco(Nivel::Sql, oTitle, oValue, aClass);
    }
    bool s(const QList<QString> &oArgs) { return lista(Nivel::Sql, oArgs); }

    // The process level is always on; its files are named after the process.
    QString p(const QString &oProcesso);
    bool p(const QString &oValue, const QString &oProcesso);
    bool p(const QString &oTitle, const QString &oValue, const QString &aClass, const QString &oProcesso);
    bool p(const QList<QString> &oArgs, const QString &oProcesso);

private:
    enum class Nivel { Detalhado, Depurar, Informacao, Advertencia, Erro, Sql, Processo };

    static QString nomeNivel(Nivel nivel);
    bool ativo(Nivel nivel) const;
    QString arquivo(Nivel nivel);
    bool linha(Nivel nivel, const QString &oValue);
    bool bloco(Nivel nivel, const QString &oTitle, const QString &oValue, const QString &aClass);
    bool lista(Nivel nivel, const QList<QString> &oArgs);
    bool gravar(Nivel nivel, const QByteArray &entrada);
};

// A copy of the program-wide log, switches not yet read.
TLog Log();

// One switch of [Sistema\Log\Ativo]; a missing key is written as "1" and reads as on.
bool LerChaveLog(const QString &chave);
// Today's file of a process P or a level L (full path), created with its banner when missing;
// empty when the folder or the file cannot be created.
QString NomeArquivoLog(const QString &P, const QString &L);
// Writes (overwrites) the three banner lines of a levelled log file.
bool CabecalhoLog(const QString &path, const QString &P, const QString &L);
// Removes the decorations that database drivers add to their messages.
QString LimparMensagemBD(const QString &Value);

// The simple daily log.
QString ArquivoLogDiario();
bool GravarLogDiario(const QString &Value);
