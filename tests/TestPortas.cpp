/*
 * Runs the batch command in-process through executa, and in one case as a separate process,
 * against files written to temporary folders. It checks exit statuses, the messages on standard
 * error and which files exist afterwards. Helpers build one-student submissions, and the CPF lists
 * are themselves made by a first --cpfs run. Cases the platform cannot set up (named pipes, links,
 * mounting a tmpfs) are skipped instead of failed. One test installs a hook through
 * Lote::aoComecarArquivoParaTestes and clears it with a scope guard, so later tests run without
 * it.
 */
#include "fixtures/ExecucaoLote.h"
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Plataforma.h"

#include "ChecagemArquivo.h"
#include "Lote.h"
#include "support/Numero.h"
#include "support/os/Files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>
#include <optional>

// The three gates every file and number of a batch run passes: what is read (only ordinary
// files, each once, the same file when read again), what is written (only ordinary files, never a
// device renamed over, the system's own reason for a failure) and every number read.
namespace {

// Turns a UTF-8 literal into a QString, so that Portuguese message fragments and file names keep
// their accents.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds one record for school 0456. Passing an empty name and CPF gives the faulty record that
// remessa appends.
LinhaRemessa aluno(const char *nome, const QString &cpf)
{
    return LinhaRemessa().nome(nome).cpf(cpf.toUtf8().constData()).escola("0456");
}

// True when any file matching CRITICA_* is in the folder; the tests use it to prove that a refused
// run left no report there.
bool existeRelatorio(const QString &pasta)
{
    return !QDir(pasta).entryList({s("CRITICA_*")}, QDir::Files).isEmpty();
}

} // namespace

class TestPortas : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A submission with a valid CPF (and a faulty record, so that a report is due).
    QString remessa(const QString &nome, int cpf, const char *aluna = "ANA MARIA")
    {
        return escreveArquivo(m_dir, nome,
                              juntaLinhas({aluno(aluna, LinhaRemessa::cpfComDigitos(cpf)), aluno("", {})}));
    }

    QString lista(const QString &nome, const QByteArray &bytes) { return escreveArquivo(m_dir, nome, bytes); }

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("esperado"); // -999: refused
        // i32 is the largest 32-bit int, the upper bound of most rows.
        const qint64 i32 = std::numeric_limits<std::int32_t>::max();
        QTest::newRow("in range") << s("1024") << qint64(1) << qint64(1024) << qint64(1024);
        // Leading zeros are read as decimal, not octal: "007" gives 7.
        QTest::newRow("leading zeros") << s("007") << qint64(0) << i32 << qint64(7);
        QTest::newRow("zero below the range") << s("0") << qint64(1) << qint64(1024) << qint64(-999);
        QTest::newRow("negative where none fits") << s("-7") << qint64(0) << i32 << qint64(-999);
        // A minus sign is accepted by the syntax, so -7 is refused only when the range excludes
        // it, as with min 0; here min is -10 and it is read. A plus sign is refused in every
        // range.
        QTest::newRow("negative where it fits") << s("-7") << qint64(-10) << qint64(10) << qint64(-7);
        QTest::newRow("plus sign") << s("+4") << qint64(0) << i32 << qint64(-999);
        QTest::newRow("blank before") << s(" 4") << qint64(0) << i32 << qint64(-999);
        QTest::newRow("blank after") << s("4 ") << qint64(0) << i32 << qint64(-999);
        QTest::newRow("decimal") << s("4.0") << qint64(0) << i32 << qint64(-999);
        QTest::newRow("hex prefix") << s("0x10") << qint64(0) << i32 << qint64(-999);
        QTest::newRow("empty") << QString() << qint64(0) << i32 << qint64(-999);
        QTest::newRow("2^31 past int32") << s("2147483648") << qint64(0) << i32 << qint64(-999);
        // 4294967297 is 2^32 + 1. A reader that kept only the low 32 bits would see 1, which lies
        // in range, so this row proves the overflow is caught.
        QTest::newRow("2^32 + 1 would wrap to 1") << s("4294967297") << qint64(0) << i32 << qint64(-999);
        // 2^63 is one past qint64's maximum, so it is refused even when the range allows every
        // qint64.
        QTest::newRow("2^63 past int64") << s("9223372036854775808") << qint64(0)
                                         << std::numeric_limits<qint64>::max() << qint64(-999);
        QTest::newRow("twenty digits") << s("99999999999999999999") << qint64(0)
                                       << std::numeric_limits<qint64>::max() << qint64(-999);
        // Non-ASCII digits are refused even though Unicode classes them as decimal digits.
        QTest::newRow("arabic-indic digits") << s("\u0661\u0662") << qint64(0) << i32 << qint64(-999);
    }

    void numbers()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(qint64, esperado);
        const std::optional<std::int64_t> lido = leInteiro(texto, min, max);
        // value_or maps a refusal onto the -999 sentinel of the data rows.
        QCOMPARE(lido.value_or(-999), esperado);
    }

    // A CPF list's numbers: the line is named, nothing is written.
    void numbers_inACpfList_data()
    {
        QTest::addColumn<QByteArray>("linha");
        QTest::newRow("submission 2^32 + 1") << QByteArray("arquivo;4294967297;X.txt");
        QTest::newRow("submission 2^31") << QByteArray("arquivo;2147483648;X.txt");
        QTest::newRow("submission -7") << QByteArray("arquivo;-7;X.txt");
        // The rows with two lines keep a valid first line, so the fault lies on the second, whose
        // CPF placeholder is filled in below.
        QTest::newRow("line 0") << QByteArray("arquivo;1;X.txt\nCPF;0;E;N");
        QTest::newRow("line 2^63") << QByteArray("arquivo;1;X.txt\nCPF;9223372036854775808;E;N");
    }

    void numbers_inACpfList()
    {
        QFETCH(QByteArray, linha);
        // Only the literal CPF is replaced, by a CPF built from 701, so the bad number is the only
        // fault on its line.
        linha.replace("CPF", LinhaRemessa::cpfComDigitos(701).toLatin1());
        const QString l = lista(s("numeros.txt"), "cartelix-cpfs;1\n" + linha + "\nfim;1;1\n");
        const QString tabela = m_dir.filePath(s("numeros.csv"));
        const Execucao e = executa({s("--juntar-cpfs"), s("--entre-arquivos"), tabela, l});
        QCOMPARE(e.status, int(Lote::Recusado));
        QVERIFY2(e.err.contains("(linha " + QByteArray::number(linha.count('\n') + 2) + ")"), e.err.constData());
        // A refused list leaves no table behind.
        QVERIFY(!QFile::exists(tabela));
    }

    // What is not an ordinary file is refused at once, never waited on nor read whole.
    void inputs_notOrdinaryFilesRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("comoLista");
        for (const bool comoLista : {false, true}) {
            const char *quem = comoLista ? "list" : "submission";
            QTest::addRow("%s: FIFO without a writer", quem) << s("fifo") << comoLista;
            QTest::addRow("%s: device", quem) << s("dispositivo") << comoLista;
            QTest::addRow("%s: folder", quem) << s("pasta") << comoLista;
            QTest::addRow("%s: link to a FIFO", quem) << s("ligacao") << comoLista;
        }
    }

    void inputs_notOrdinaryFilesRefusedAtOnce()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, comoLista);
        QTemporaryDir dir;
        QString caminho;
        if (tipo == u"fifo" || tipo == u"ligacao") {
            // canoSemEscritor returns an empty path where named pipes cannot be made. Opening a
            // FIFO that has no writer blocks a reader, which is why the refusal must come before
            // any read.
            caminho = plataforma::canoSemEscritor(dir.filePath(s("cano")));
            if (caminho.isEmpty())
                QSKIP("no named pipes here");
            if (tipo == u"ligacao") {
#ifdef Q_OS_WIN
                // On Windows, QFile::link makes a shortcut, which is an ordinary file and would
                // not test this case.
                QSKIP("QFile::link makes a shortcut here, an ordinary file");
#endif
                if (!QFile::link(caminho, dir.filePath(s("ligacao"))))
                    QSKIP("no symbolic links here");
                caminho = dir.filePath(s("ligacao"));
            }
        } else if (tipo == u"dispositivo") {
            caminho = plataforma::dispositivo();
        } else {
            caminho = dir.filePath(s("pasta"));
            QVERIFY(QDir().mkdir(caminho));
        }
        const QString tabela = dir.filePath(s("tabela.csv"));
        const Execucao e = comoLista ? executa({s("--juntar-cpfs"), s("--entre-arquivos"), tabela, caminho})
                                     : executa({s("--entre-arquivos"), tabela, caminho});
        QCOMPARE(e.status, int(Lote::Recusado));
        const QByteArray dito = e.out + e.err; // a refused submission is told in its summary
        // Either wording is accepted as a refusal of the name.
        QVERIFY2(dito.contains("não é um arquivo comum") || dito.contains("não encontrad"), dito.constData());
        // Only a list run is required to leave no table; a refused submission run is not checked
        // for one.
        QVERIFY(comoLista ? !QFile::exists(tabela) : true);
    }

    // A list is read a line at a time within a bound: a list without line ends is out of the
    // format, never held whole in memory.
    void inputs_listWithoutLineEndsRefused()
    {
        const QString l = lista(s("sem-fim.txt"), "cartelix-cpfs;1\narquivo;1;" + QByteArray(200 << 10, 'x'));
        const Execucao e = executa({s("--juntar-cpfs"), s("--entre-arquivos"), s("-"), l});
        QCOMPARE(e.status, int(Lote::Recusado));
        QVERIFY2(e.err.contains("linha 2"), e.err.constData());
        // The refusal says the input is not a CPF list and gives a byte count, rather than reading
        // the line whole.
        QVERIFY(e.err.contains("bytes: não é uma lista de CPFs"));
    }

    // One file under two names is one file: never counted twice.
    void inputs_sameFileTwiceRefused_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("comoLista");
        for (const bool comoLista : {false, true}) {
            const char *quem = comoLista ? "list" : "submission";
            QTest::addRow("%s: symbolic link", quem) << s("simbolica") << comoLista;
            QTest::addRow("%s: hard link", quem) << s("dura") << comoLista;
            QTest::addRow("%s: another spelling", quem) << s("grafia") << comoLista;
        }
    }

    void inputs_sameFileTwiceRefused()
    {
        QFETCH(QString, como);
        QFETCH(bool, comoLista);
        QTemporaryDir dir;
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"),
                                         juntaLinhas({aluno("ANA", LinhaRemessa::cpfComDigitos(801))}));
        // In the list case, original is a list made by --cpfs from a, so the second name below
        // points to that list.
        QString original = a;
        if (comoLista) {
            original = dir.filePath(s("lista.txt"));
            // Any status up to ComFalhas means the list was written.
            QVERIFY(executa({s("--cpfs"), original, a}).status <= int(Lote::ComFalhas));
        }
        QString outro = dir.filePath(s("outro.txt"));
#ifdef Q_OS_WIN
        if (como == u"simbolica")
            QSKIP("QFile::link makes a shortcut here, a file of its own");
#endif
        if (como == u"simbolica" && !QFile::link(original, outro))
            QSKIP("no symbolic links here");
        if (como == u"dura" && !plataforma::ligacaoDura(original, outro))
            QSKIP("no hard links here");
        // dir/./name is the same file spelled another way, so comparing paths as text would not
        // catch it.
        if (como == u"grafia")
            outro = dir.path() + s("/./") + QFileInfo(original).fileName();
        const QString tabela = dir.filePath(s("tabela.csv"));
        const QStringList args = comoLista ? QStringList{s("--juntar-cpfs"), s("--entre-arquivos"), tabela, original, outro}
                                           : QStringList{s("--entre-arquivos"), tabela, original, outro};
        const Execucao e = executa(args);
        // Giving one file twice is a usage error, reported before any check.
        QCOMPARE(e.status, int(Lote::UsoIncorreto));
        QVERIFY2(e.err.contains(comoLista ? "são o mesmo arquivo; dê cada lista uma só vez"
                                          : "são o mesmo arquivo de remessa"),
                 e.err.constData());
        // The duplicate is caught before checking: no report is announced, no table is written
        // and, for submissions, no report file exists.
        QVERIFY(!e.err.contains("relatório de crítica"));
        QVERIFY(!QFile::exists(tabela));
        QVERIFY(comoLista || !existeRelatorio(dir.path()));
    }

    // One submission in two lists of one machine: the merge would count it twice.
    void inputs_sameSubmissionInTwoLists()
    {
        QTemporaryDir dir;
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"),
                                         juntaLinhas({aluno("ANA", LinhaRemessa::cpfComDigitos(805))}));
        const QString b = escreveArquivo(dir, s("I_B_C_0456_E_2.txt"),
                                         juntaLinhas({aluno("BIA", LinhaRemessa::cpfComDigitos(806))}));
        const QString l1 = dir.filePath(s("l1.txt")), l2 = dir.filePath(s("l2.txt"));
        QVERIFY(executa({s("--cpfs"), l1, a}).status <= int(Lote::ComFalhas));
        // l2 lists b and a, so a appears in both lists.
        QVERIFY(executa({s("--cpfs"), l2, b, a}).status <= int(Lote::ComFalhas));
        // The merge refuses, and writes nothing to standard output, named "-" here.
        const Execucao e = executa({s("--juntar-cpfs"), s("--entre-arquivos"), s("-"), l1, l2});
        QCOMPARE(e.status, int(Lote::UsoIncorreto));
        QVERIFY2(e.err.contains("está nas listas de CPFs"), e.err.constData());
        QVERIFY(e.out.isEmpty());
    }

    // A submission swapped for a FIFO between its check and the cross-file read-back: never a hang,
    // the file named as changed.
    void inputs_readBackOfASwappedFile()
    {
        QTemporaryDir dir;
        const QString cpf = LinhaRemessa::cpfComDigitos(811);
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"), juntaLinhas({aluno("ANA UM", cpf)}));
        const QString b = escreveArquivo(dir, s("I_B_C_0456_E_2.txt"), juntaLinhas({aluno("ANA DOIS", cpf)}));
        bool trocado = false;
        // The hook runs as each file starts. When the second one starts, a (already checked) is
        // removed and a FIFO with no writer is made under its name, before the cross-file
        // read-back reads a again.
        Lote::aoComecarArquivoParaTestes([&](const QString &arquivo) {
            if (arquivo.endsWith(s("_2.txt")) && QFile::remove(a))
                trocado = !plataforma::canoSemEscritor(a).isEmpty();
        });
        // Clears the hook on any exit, so other tests run without it.
        const auto volta = qScopeGuard([] { Lote::aoComecarArquivoParaTestes({}); });
        // --jobs 1 checks the files in order, so a is done before the hook swaps it.
        const Execucao e = executa({s("--jobs"), s("1"), s("--entre-arquivos"), s("-"), a, b});
        // trocado stays false where no FIFO could be made; the run is then not a swap test.
        if (!trocado)
            QSKIP("no named pipes here");
        // The changed file fails the report stage instead of hanging on the FIFO.
        QCOMPARE(e.status, int(Lote::RelatorioFalhou));
        QVERIFY2(e.err.contains("mudou durante a execução"), e.err.constData());
    }

    // Outputs that are not ordinary files are refused before the run: nothing checked, nothing
    // written, a device never replaced by a file.
    void outputs_notOrdinaryFilesRefusedBeforeTheRun_data()
    {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("tipo");
        for (const char *opcao : {"--resumo", "--entre-arquivos", "--cpfs", "--csv", "--converter-utf8"}) {
            for (const char *tipo : {"dispositivo", "fifo", "pasta"}) {
                // A folder is what --csv and --converter-utf8 take for one file per submission.
                if (std::strcmp(tipo, "pasta") == 0 && (std::strcmp(opcao, "--csv") == 0 ||
                                                        std::strcmp(opcao, "--converter-utf8") == 0))
                    continue;
                QTest::addRow("%s %s", opcao, tipo) << s(opcao) << s(tipo);
            }
        }
    }

    void outputs_notOrdinaryFilesRefusedBeforeTheRun()
    {
        QFETCH(QString, opcao);
        QFETCH(QString, tipo);
        QTemporaryDir dir;
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"),
                                         juntaLinhas({aluno("ANA", LinhaRemessa::cpfComDigitos(821)), aluno("", {})}));
        QString saida;
        if (tipo == u"dispositivo") {
#ifdef Q_OS_WIN
            // NUL is Windows' null device, and /dev/null the one elsewhere.
            saida = s("NUL");
#else
            saida = s("/dev/null");
#endif
        } else if (tipo == u"fifo") {
            saida = plataforma::canoSemEscritor(dir.filePath(s("cano")));
            if (saida.isEmpty())
                QSKIP("no named pipes here");
        } else {
            saida = dir.filePath(s("pasta"));
            QVERIFY(QDir().mkdir(saida));
        }
        const Execucao e = executa({opcao, saida, a});
        QCOMPARE(e.status, int(Lote::UsoIncorreto));
        // A folder and any other kind of name get different messages.
        QVERIFY2(e.err.contains(tipo == u"pasta" ? "que é uma pasta" : "que não é um arquivo comum"), e.err.constData());
        QVERIFY(e.err.contains("Nada foi gravado."));
        QVERIFY(!existeRelatorio(dir.path()));
        // The output is still a device or a folder afterwards: nothing was renamed over it.
        QCOMPARE(Os::kindOf(saida), tipo == u"pasta" ? Os::NameKind::Folder : Os::NameKind::Other);
    }

#ifndef Q_OS_WIN
    // A name that leads to the standard output is the standard output: the table reaches it, and
    // nothing is put in its place.
    void outputs_standardOutputByName()
    {
        QProcess processo;
        // Runs as its own process, so /dev/stdout is the pipe this test reads.
        processo.start(QStringLiteral(CARTELIX_CLI),
                       {s("--resumo"), s("/dev/stdout"), remessa(s("I_B_C_0456_E_9.txt"), 831)});
        QVERIFY(processo.waitForFinished(60000));
        // The submission's empty second record is a fault, so the run ends with ComFalhas.
        QCOMPARE(processo.exitCode(), int(Lote::ComFalhas));
        const QByteArray out = processo.readAllStandardOutput();
        // The table starts with the three bytes "\xEF\xBB\xBF", then its header.
        QVERIFY2(out.startsWith("\xEF\xBB\xBF" "arquivo;escola;remessa"), out.constData());
        QVERIFY(processo.readAllStandardError().contains("Total de registros"));
        // /dev/null is still not an ordinary file after the run.
        QCOMPARE(Os::kindOf(s("/dev/null")), Os::NameKind::Other);
    }

    // A full disk (a small tmpfs) is named as such by every output, and never crashes the run.
    void outputs_fullDiskNamed_data()
    {
        QTest::addColumn<QString>("opcao");
        for (const char *opcao : {"--cpfs", "--entre-arquivos", "--resumo"})
            QTest::newRow(opcao) << s(opcao);
    }

    void outputs_fullDiskNamed()
    {
        QFETCH(QString, opcao);
        QTemporaryDir cheio;
        QProcess monta;
        // Mounts a 16 KiB tmpfs, which needs root; without root the test is skipped.
        monta.start(s("mount"), {s("-t"), s("tmpfs"), s("-o"), s("size=16k"), s("tmpfs"), cheio.path()});
        if (!monta.waitForFinished(10000) || monta.exitCode() != 0)
            QSKIP("cannot mount a small tmpfs here (needs root)");
        // Unmounts on every exit path, skips and failures included.
        const auto desmonta = qScopeGuard([&] { QProcess::execute(s("umount"), {cheio.path()}); });
        // Filled up to its last byte but a few: every output finds the disk full.
        QFile enche(cheio.filePath(s("enche")));
        QVERIFY(enche.open(QIODevice::WriteOnly));
        enche.write(QByteArray(16 << 10, 'x'));
        enche.close();
        QStringList arquivos;
        QByteArray linhas;
        // 400 records with distinct CPFs from 2000 to 2399 make an output far larger than the free
        // space.
        for (int i = 0; i < 400; ++i)
            linhas += juntaLinhas({aluno("ANA MARIA DA SILVA", LinhaRemessa::cpfComDigitos(2000 + i))}) + "\r\n";
        for (const char *nome : {"I_B_C_0456_E_1.txt", "I_B_C_0456_E_2.txt"})
            arquivos.append(escreveArquivo(m_dir, s(nome), linhas));
        const QString saida = cheio.filePath(s("saida.csv"));
        const Execucao e = executa(QStringList{opcao, saida} + arquivos);
        QCOMPARE(e.status, int(Lote::RelatorioFalhou));
        // The message carries the system's own text for ENOSPC.
        QVERIFY2(e.err.contains(std::strerror(ENOSPC)), e.err.constData());
        // Only the filler is left, hidden files included, so no partial output or temporary file
        // remains on the full disk.
        QCOMPARE(QDir(cheio.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("enche")});
    }
#endif

    // --converter-utf8 converts only what is not UTF-8: a UTF-8 file is checked as it is, its
    // accents and byte order mark untouched.
    void conversion_utf8FileCheckedAsItIs()
    {
        QTemporaryDir dir;
        // A UTF-8 file with the three-byte prefix "\xEF\xBB\xBF" and an accented name.
        const QByteArray bytes = "\xEF\xBB\xBF" + juntaLinhas({aluno("MÔNICA", LinhaRemessa::cpfComDigitos(841))});
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"), bytes);
        const QString copias = dir.filePath(s("copias"));
        QVERIFY(QDir().mkdir(copias));
        const Execucao simples = executa({s("--json"), a});
        const Execucao convertida = executa({s("--json"), s("--converter-utf8"), copias, a});
        QCOMPARE(convertida.status, simples.status);
        // With conversion asked, the JSON output matches the plain run exactly, so the file was
        // checked as it is.
        QCOMPARE(convertida.out, simples.out);
        QVERIFY(convertida.err.contains("já está em UTF-8"));
        // No copy was made for a file already in UTF-8.
        QVERIFY(QDir(copias).isEmpty());
    }

    // With --converter-utf8 and --csv FOLDER the table is named after the file given: the name
    // checked against the run's other files is the name written.
    void conversion_tableNamedAsChecked()
    {
        QTemporaryDir dir;
        const QByteArray utf8 = juntaLinhas({aluno("MÔNICA", LinhaRemessa::cpfComDigitos(851))});
        // The name is written in Latin-1, so the file is not UTF-8 and gets converted.
        const QString a = escreveArquivo(dir, s("I_B_C_0456_E_1.txt"), QString::fromUtf8(utf8).toLatin1());
        const QString copias = dir.filePath(s("copias")), tabelas = dir.filePath(s("tabelas"));
        QVERIFY(QDir().mkdir(copias) && QDir().mkdir(tabelas));
        const Execucao e = executa({s("--converter-utf8"), copias, s("--csv"), tabelas, a});
        QVERIFY2(e.status <= int(Lote::ComFalhas), e.err.constData());
        // The converted copy takes a _UTF8 suffix.
        QVERIFY(QFile::exists(QDir(copias).filePath(s("I_B_C_0456_E_1_UTF8.txt"))));
        // The table is named after the file given, not after its copy.
        QVERIFY(QFile::exists(QDir(tabelas).filePath(s("FALHAS_I_B_C_0456_E_1.csv"))));
        const QString resumo = QDir(tabelas).filePath(s("FALHAS_I_B_C_0456_E_1.csv"));
        // Pointing --resumo at that same table path makes two outputs one file, which is refused
        // as a usage error.
        const Execucao choque = executa({s("--converter-utf8"), copias, s("--csv"), tabelas, s("--resumo"), resumo, a});
        QCOMPARE(choque.status, int(Lote::UsoIncorreto));
    }
};

// No QApplication is needed here; these tests use no widgets.
QTEST_GUILESS_MAIN(TestPortas)
#include "TestPortas.moc"
