/*
 * Writes log entries to one file per level for each day, plus a separate daily file. CarregarLog
 * reads each level's switch from the INI section once per object. linha, bloco and lista format
 * entries, and gravar checks the level's switch and appends them. NomeArquivoLog builds a dated
 * file name and writes a banner into new files. The p overloads set ProcessoTag for one call, so
 * Processo entries go to a file named after the process.
 */
#include "Log.h"

#include "AppPaths.h"
#include "Clock.h"
#include "IniFile.h"
#include "ProgramLocale.h"
#include "Txt.h"
#include "os/Process.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// Log() returns a copy of this default object, so switches loaded through one copy are read again
// by the next.
const TLog g_log{};

// The backslashes are part of one section name, "[Sistema\Log\Ativo]".
constexpr char16_t kSecao[] = u"Sistema\\Log\\Ativo";
constexpr qsizetype kColunaNome = 63;

QString timeStamp()
{
    // Gives 14 characters, such as "14:03:07.250: ".
    return Clock::now().toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(": ");
}

// Upper case for display: only a-z change.
QString upperAZ(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 0x20);
    }
    return text;
}

// a-z and the accented small letters of Portuguese and its neighbours, as the daily banner wants.
QString upperWithAccents(QString text)
{
    static constexpr char16_t kSmall[] = u"çáéíóúàèìòùâêîôûäëïöüãõ";
    text = upperAZ(text);
    for (QChar &c : text) {
        for (std::size_t i = 0; i + 1 < std::size(kSmall); ++i) {
            // The loop bound skips the terminating null; 'ç' at 0xE7 becomes 'Ç' at 0xC7.
            if (c.unicode() == kSmall[i])
                c = QChar(c.unicode() - 0x20); // each pair lies 0x20 apart in Latin-1
        }
    }
    return text;
}

QString blanks(qsizetype count)
{
    // A negative count gives no padding, so text too long for its column just runs on.
    return count > 0 ? QString(count, u' ') : QString();
}

QByteArray lines(const QList<QString> &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toUtf8() + '\n';
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode))
        return false;
    // One write per entry, so entries of two processes do not mix within a line.
    const bool written = file.write(bytes) == bytes.size();
    // The flush is attempted even when the write came up short, and both must succeed.
    return file.flush() && written;
}

bool append(const QString &path, const QByteArray &bytes)
{
    // An empty path, as NomeArquivoLog returns when the folder cannot be made, writes nothing and
    // reports false.
    return !path.isEmpty() && writeFile(path, bytes, QIODevice::WriteOnly | QIODevice::Append);
}

// Reads the switches in one pass over the INI file; missing keys are added as "1". When the
// file cannot be written the switches still read on, so a read-only setup keeps logging.
QList<bool> lerChaves(const QList<QString> &chaves)
{
    // An administrator's INI file beside a read-only install wins, and is never rewritten.
    const QString doAdministrador = AppPaths::adminIniPath();
    IniFile ini(doAdministrador.isEmpty() ? AppPaths::iniPath() : doAdministrador);
    // A file that exists but cannot be read is never rewritten: the switches then read on.
    const bool lido = ini.load().ok();
    const QString secao = QString::fromUtf16(kSecao);
    QList<bool> valores;
    bool changed = false;
    for (const QString &chave : chaves) {
        const std::optional<QString> text = ini.value(secao, chave);
        if (!text) {
            ini.setValue(secao, chave, QStringLiteral("1"));
            changed = true;
        }
        bool isNumber = false;
        // A missing key reads as on, as does a value that is not a number; only a number equal to
        // 0 turns a level off.
        const int number = text ? text->toInt(&isNumber) : 1;
        valores.append(isNumber ? number != 0 : true);
    }
    // The file is saved only when a key was added, the file loaded, and no administrator file is
    // in use.
    if (changed && lido && doAdministrador.isEmpty())
        (void)ini.save(); // a read-only setup keeps its switches as read
    return valores;
}

// A process name becomes part of a file name: no folder separator and no control character.
QString safeNamePiece(QString piece)
{
    for (QChar &c : piece) {
        // A '/' or a control character in the process name would break the file name, so each
        // becomes '_'.
        if (c == u'/' || c.unicode() < 32 || c.unicode() == 127)
            c = u'_';
    }
    return piece;
}

} // namespace

TLog Log()
{
    return g_log;
}

bool LerChaveLog(const QString &chave)
{
    return lerChaves({chave}).constFirst();
}

void TLog::CarregarLog()
{
    // The switches are read once for each object; later calls reuse them.
    if (isLoaded)
        return;
    const QList<bool> valores =
        lerChaves({QStringLiteral("Detalhado"), QStringLiteral("Informação"), QStringLiteral("Advertência"),
                   QStringLiteral("Erro"), QStringLiteral("Sql")});
    isVerbose = valores[0];
    // The Depurar switch comes from whether a debugger is attached, not from the INI file.
    isDebug = Os::debuggerAttached();
    isInfo = valores[1];
    isWarning = valores[2];
    isErro = valores[3];
    isSQL = valores[4];
    isLoaded = true;
}

QString TLog::nomeNivel(Nivel nivel)
{
    switch (nivel) {
    case Nivel::Detalhado:
        return QStringLiteral("Detalhado");
    case Nivel::Depurar:
        return QStringLiteral("Depurar");
    case Nivel::Informacao:
        return QStringLiteral("Informação");
    case Nivel::Advertencia:
        return QStringLiteral("Advertência");
    case Nivel::Erro:
        return QStringLiteral("Erro");
    case Nivel::Sql:
        return QStringLiteral("Sql");
    case Nivel::Processo:
        break;
    }
    return QStringLiteral("Processo");
}

bool TLog::ativo(Nivel nivel) const
{
    switch (nivel) {
    case Nivel::Detalhado:
        return isVerbose;
    case Nivel::Depurar:
        return isDebug;
    case Nivel::Informacao:
        return isInfo;
    case Nivel::Advertencia:
        return isWarning;
    case Nivel::Erro:
        return isErro;
    case Nivel::Sql:
        return isSQL;
    case Nivel::Processo:
        break;
    }
    // Processo has no switch and is always written.
    return true;
}

QString TLog::arquivo(Nivel nivel)
{
    // Only Processo uses the process tag; every other level is named by its level and has no
    // prefix.
    return NomeArquivoLog(nivel == Nivel::Processo ? ProcessoTag : QString(), nomeNivel(nivel));
}

bool TLog::gravar(Nivel nivel, const QByteArray &entrada)
{
    CarregarLog();
    if (!ativo(nivel))
        return false;
    return append(arquivo(nivel), entrada);
}

bool TLog::linha(Nivel nivel, const QString &oValue)
{
    const QString value = LimparMensagemBD(oValue);
    // An empty value writes a bare blank line without a timestamp.
    return gravar(nivel, lines({value.isEmpty() ? QString() : timeStamp() + value}));
}

bool TLog::bloco(Nivel nivel, const QString &oTitle, const QString &oValue, const QString &aClass)
{
    if (oTitle.isEmpty() && oValue.isEmpty() && aClass.isEmpty())
        return gravar(nivel, lines({QString()}));
    QList<QString> texts{timeStamp()};
    if (!aClass.isEmpty())
        texts.append(QStringLiteral("      Classe: ") + aClass);
    if (!oTitle.isEmpty())
        texts.append(QStringLiteral("      Titulo: ") + oTitle);
    if (!oValue.isEmpty())
        texts.append(QStringLiteral("    Mensagem: ") + LimparMensagemBD(oValue));
    // The list starts with the timestamp, so more than 2 entries means at least two fields were
    // given, and a blank line then closes the entry.
    if (texts.size() > 2)
        texts.append(QString());
    return gravar(nivel, lines(texts));
}

bool TLog::lista(Nivel nivel, const QList<QString> &oArgs)
{
    QList<QString> texts;
    for (qsizetype k = 0; k < oArgs.size(); ++k) {
        if (Txt.AllTrim(oArgs.at(k)).isEmpty())
            texts.append(QString());
        // Later lines are indented by 14 spaces, the width of the timestamp, so the texts line up;
        // a blank argument also adds an empty line before itself.
        texts.append((k == 0 ? timeStamp() : blanks(14)) + LimparMensagemBD(oArgs.at(k)));
    }
    if (oArgs.size() >= 3)
        texts.append(QString());
    return gravar(nivel, lines(texts));
}

namespace {

// Keeps the process name for one call only, whatever way the call ends.
class ProcessoScope
{
public:
    // The destructor clears the tag even when the call throws, so the name never leaks into a
    // later entry.
    ProcessoScope(QString &tag, const QString &processo) : m_tag(tag) { m_tag = processo; }
    ~ProcessoScope() { m_tag.clear(); }
    ProcessoScope(const ProcessoScope &) = delete;
    ProcessoScope &operator=(const ProcessoScope &) = delete;

private:
    QString &m_tag;
};

} // namespace

QString TLog::p(const QString &oProcesso)
{
    const ProcessoScope scope(ProcessoTag, oProcesso);
    return arquivo(Nivel::Processo);
}

bool TLog::p(const QString &oValue, const QString &oProcesso)
{
    const ProcessoScope scope(ProcessoTag, oProcesso);
    return linha(Nivel::Processo, oValue);
}

bool TLog::p(const QString &oTitle, const QString &oValue, const QString &aClass, const QString &oProcesso)
{
    const ProcessoScope scope(ProcessoTag, oProcesso);
    return bloco(Nivel::Processo, oTitle, oValue, aClass);
}

bool TLog::p(const QList<QString> &oArgs, const QString &oProcesso)
{
    const ProcessoScope scope(ProcessoTag, oProcesso);
    return lista(Nivel::Processo, oArgs);
}

QString NomeArquivoLog(const QString &P, const QString &L)
{
    const QString folder = AppPaths::logFolder();
    if (!QDir().mkpath(folder))
        return QString();
    // With filename "prog.", no prefix, date D and level Erro, the template gives
    // "prog....D..Erro.log". The first pair of replacements makes that "prog..D.Erro.log" and the
    // second "prog.D.Erro.log". Two passes are needed because runs of up to four dots occur.
    const QString prefixo = P.isEmpty() ? QString() : safeNamePiece(P) + u'.';
    const QString filename = AppPaths::executableBaseName() + u'.';
    const QString sufixo = (L.isEmpty() || L == u"Processo") ? QString() : u'.' + L;
    const QString data = Clock::today().toString(QStringLiteral(".yyyy.MM.dd"));
    // Only the file name takes part in the dot clean-up: the folder may hold ".." legitimately.
    QString name = QStringLiteral("<LogFilename/>.<LogPrefixo/>.<LogData/>.<LogSufixo/>.log");
    name.replace(QStringLiteral("<LogPrefixo/>"), prefixo, Qt::CaseInsensitive);
    name.replace(QStringLiteral("<LogFilename/>"), filename, Qt::CaseInsensitive);
    name.replace(QStringLiteral("<LogSufixo/>"), sufixo, Qt::CaseInsensitive);
    name.replace(QStringLiteral("<LogData/>"), data, Qt::CaseInsensitive);
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    name.replace(QStringLiteral(".."), QStringLiteral("."));
    const QString path = folder + name;
    // Another program may create the file between the test and the banner: then it is simply used.
    if (!QFile::exists(path) && !CabecalhoLog(path, P, L) && !QFile::exists(path))
        return QString();
    return path;
}

bool CabecalhoLog(const QString &path, const QString &P, const QString &L)
{
    const bool processo = Txt.AllTrim(L).compare(u"Processo", Qt::CaseInsensitive) == 0;
    const QString k = processo ? QStringLiteral("DOS ") + P : QStringLiteral("DE LOG ") + L + u' ';
    const QString t = QStringLiteral("# ARQUIVO ") + k;
    const QString n = AppPaths::executableBaseName();
    const QString d = programLocale().toString(Clock::today(), QStringLiteral("ddd dd/MM/yyyy")) + QStringLiteral(" #");
    const qsizetype h = n.size() / 2;
    // The name's middle sits at column 63 and the date ends at column 126, since the two paddings
    // add up to 126 minus the lengths of t and d. upperAZ leaves accented letters, such as those
    // of weekday names, as they are.
    const QString banner = upperAZ(t + blanks(kColunaNome - h - t.size()) + n + blanks(kColunaNome - h - d.size()) + d);
    const QString hashes(banner.size(), u'#');
    // Never truncates: a file that already exists keeps the entries another writer put there.
    return writeFile(path, lines({hashes, banner, hashes}), QIODevice::WriteOnly | QIODevice::NewOnly);
}

QString LimparMensagemBD(const QString &Value)
{
    static constexpr const char16_t *kDecoracoes[] = {
        u"[Sybase]",
        u"[ODBC Driver]",
        u"[Adaptive Server Anywhere]",
        u"RAISERROR executed:",
        u". Error code = -99999,",
        u"SQL state = HY000",
        u"ERRO:",
        u"Remote error:",
    };
    QString text = Value;
    // Each decoration is removed wherever it occurs, whatever its case.
    for (const char16_t *decoracao : kDecoracoes)
        text.remove(QString::fromUtf16(decoracao), Qt::CaseInsensitive);
    return text;
}

namespace {

QByteArray bannerDiario()
{
    const QString n = upperWithAccents(AppPaths::executableBaseName());
    // The name is centred in a field of at least 78 columns; a name of 10 characters gets 34
    // spaces on each side.
    const qsizetype w = n.size() > 77 ? n.size() : 78;
    const qsizetype before = (w - n.size()) / 2;
    const QString centred = blanks(before) + n + blanks(w - n.size() - before);
    const QString d =
        upperWithAccents(programLocale().toString(Clock::now(), QStringLiteral(" ddd dd/MM/yyyy hh:mm:ss #")));
    const QString banner = QStringLiteral("# ARQUIVO DE LOG GERADO NO PROGRAMA ") + centred + d;
    const QString hashes(banner.size(), u'#');
    return lines({hashes, banner, hashes});
}

} // namespace

QString ArquivoLogDiario()
{
    const QString name = AppPaths::executableBaseName() + Clock::today().toString(QStringLiteral(".yyyy.MM.dd")) +
                         QStringLiteral(".log");
    const QString folder = AppPaths::logFolder();
    // When the log folder cannot be made, the daily file goes into the data folder instead.
    const QString path = QDir().mkpath(folder) ? folder + name : AppPaths::dataFolder() + name;
    if (!QFile::exists(path))
        writeFile(path, bannerDiario(), QIODevice::WriteOnly | QIODevice::NewOnly);
    return path;
}

bool GravarLogDiario(const QString &Value)
{
    // Unlike linha, the daily file has no switch and is written on every call.
    return append(ArquivoLogDiario(), lines({Value.isEmpty() ? QString() : timeStamp() + Value}));
}
