#include "fixtures/Csv.h"
#include "fixtures/LinhaRemessa.h"

#include "critique/CellText.h"
#include "pipeline/ConverteUtf8.h"
#include "pipeline/CopiaCorrigida.h"
#include "pipeline/EdicaoLinha.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/ChaveCpf.h"
#include "submission/CpfLines.h"
#include "submission/LeitorRemessa.h"
#include "support/Clock.h"
#include "support/LineIndex.h"
#include "support/Txt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Everything a load leaves of a submission that the window, the report and the listing read.
QStringList retrato(const TRemessaCarregada &remessa)
{
    QStringList partes;
    TNodeEstudante local;
    CellText buffer;
    for (std::size_t i = 0; i < remessa.quantidade(); ++i) {
        const TNodeEstudante &r = remessa.registro(i, local);
        QString linha = QStringLiteral("%1|%2|%3|%4|")
                            .arg(i)
                            .arg(r.boo_cpf_duplicado)
                            .arg(r.boo_qtd_colunas)
                            .arg(remessa.valido(i));
        for (const Coluna coluna : kTodasColunas)
            linha += Win1252::toUnicode(textoCelula(r, coluna, buffer)) + u'|';
        partes.append(linha);
    }
    for (std::size_t i = 0; i < remessa.cds_dados().RecordCount(); ++i)
        partes.append(remessa.cds_dados().Valor(i, QStringLiteral("str_nome")) + u'/' +
                      remessa.cds_dados().Valor(i, QStringLiteral("str_cpf")));
    partes.append(
        QStringLiteral("validos=%1 escola=%2").arg(remessa.estado().QtdValidos).arg(remessa.estado().Str_CodEsc));
    return partes;
}

bool temMarcador(const TRemessaCarregada &remessa, std::size_t linha, Coluna coluna, int codigo)
{
    TNodeEstudante local;
    CellText buffer;
    return criticaCelula(remessa.registro(linha, local), coluna, buffer).code == codigo;
}

} // namespace

class TestEdicaoRemessa : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_arquivos = 0;

    QString escreve(const QByteArray &bytes)
    {
        return escreveArquivo(m_dir, QStringLiteral("A_B_C_0456_%1.txt").arg(++m_arquivos), bytes);
    }

    // The edited submission must be, in every cell, flag, table row and count, what a load of its
    // corrected copy gives.
    void confereComACopia(const TRemessaCarregada &editada)
    {
        const QString copia = m_dir.filePath(QStringLiteral("copia_%1.txt").arg(++m_arquivos));
        const Feito gravada = editada.gravaCopia(copia);
        QVERIFY2(gravada.ok(), gravada.ok() ? "" : qPrintable(gravada.falha().mensagem));
        TRemessaCarregada relida;
        QVERIFY(relida.carrega(copia));
        QCOMPARE(retrato(editada), retrato(relida));
    }

    // `passos` steps of the build after a load (one line, or one pass of the sort), or all (-1).
    static void prepara(TRemessaCarregada &remessa, int passos)
    {
        for (int i = 0; (passos < 0 || i < passos) && remessa.preparaEdicao(1); ++i) {
        }
    }

    Resultado<std::vector<TLinhaMudada>> editaCampo(TRemessaCarregada &remessa, std::size_t linha, Coluna coluna,
                                                    const QString &valor)
    {
        Resultado<std::string> texto = remessa.textoDaLinha(linha);
        if (!texto)
            return std::move(texto).falha();
        return remessa.trocaLinha(linha, comValor(*texto, coluna, valor), TContextoRegras::atual());
    }

private slots:
    void initTestCase()
    {
        Clock::setNowForTests(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Txt.SetRegionalDateSeparator(u'/');
    }

    void campo_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("noArquivo"); // the field's columns after the edit
        QTest::addColumn<int>("codigo");        // the marker the cell then carries (-2: not checked)
        const auto linha = [](const char *nome, Coluna c, const QString &v, const QString &arquivo, int codigo) {
            QTest::newRow(nome) << int(c) << v << arquivo << codigo;
        };
        linha("nome vazio", Coluna::Nome, QString(), QString(50, u' '), 1);
        const QString cheio = QStringLiteral("ANA BIA ").repeated(7).left(50);
        linha("nome cheio", Coluna::Nome, cheio, cheio, -1);
        const QString longo = QStringLiteral("CAIO BRUNO ").repeated(6);
        linha("nome longo cortado", Coluna::Nome, longo, longo.left(50), -1);
        linha("nome acentuado", Coluna::Nome, s("JOSÉ ÇÃO"), s("JOSÉ ÇÃO").leftJustified(50), -1);
        linha("fora do 1252", Coluna::Nome, s("ŐRS DA SILVA"), s("ŐRS DA SILVA").leftJustified(50), -1);
        linha("escola vazia", Coluna::Escola, QStringLiteral("    "), QStringLiteral("    "), 0);
        linha("sexo errado", Coluna::Sexo, QStringLiteral("x"), QStringLiteral("x"), 3);
        linha("sexo minúsculo", Coluna::Sexo, QStringLiteral("f"), QStringLiteral("f"), -1);
        linha("nascimento inválido", Coluna::Nascimento, QStringLiteral("31022008"), QStringLiteral("31022008"), 9);
        linha("cpf inválido", Coluna::Cpf, QStringLiteral("12345678900"), QStringLiteral("12345678900"), 16);
        linha("cpf vazio", Coluna::Cpf, QString(), QString(11, u' '), 14);
        linha("pai sem regra", Coluna::Pai, s("JOÃO"), s("JOÃO").leftJustified(50), -1);
        // Every field at its limits; the marker is whatever the load gives (checked against the copy).
        for (const TDefinicaoColuna &d : kColunas) {
            const int largura = int(d.posicao.width);
            if (largura == 0)
                continue;
            const QByteArray nome = tituloColuna(d.coluna).toUtf8();
            const QString acentuado = s("Ç").repeated(largura);
            const QString fora = (s("Ő") + QStringLiteral("9").repeated(largura)).left(largura);
            QTest::newRow((nome + " vazio").constData()) << int(d.coluna) << QString() << QString(largura, u' ') << -2;
            QTest::newRow((nome + " cheio acentuado").constData()) << int(d.coluna) << acentuado << acentuado << -2;
            QTest::newRow((nome + " fora do 1252").constData()) << int(d.coluna) << fora << fora << -2;
        }
    }

    // Only the field's columns change, in characters; the line is judged again as a load judges it.
    void campo()
    {
        QFETCH(int, coluna);
        QFETCH(QString, valor);
        QFETCH(QString, noArquivo);
        QFETCH(int, codigo);
        const Coluna c = Coluna(coluna);
        const LinhaRemessa original = LinhaRemessa().nome("MARIA JOSÉ").cpfValido(7);
        const QString caminho =
            escreve(juntaLinhas({LinhaRemessa().cpfValido(1), original, LinhaRemessa().cpfValido(3)}));
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        const Resultado<std::vector<TLinhaMudada>> mudou = editaCampo(remessa, 1, c, valor);
        QVERIFY(mudou.ok());
        QCOMPARE(mudou->front().linha, std::size_t(1));

        const QString depois = QString::fromStdString(*remessa.textoDaLinha(1));
        const TPosicao p = definicao(c).posicao;
        QCOMPARE(depois.toUcs4().size(), 375);
        QCOMPARE(valorNaLinha(depois.toStdString(), c), noArquivo);
        QString semCampo = depois;
        QString originalSemCampo = original.texto();
        // Characters outside the BMP are not used here: QString positions are columns.
        QCOMPARE(semCampo.remove(qsizetype(p.first - 1), qsizetype(p.width)),
                 originalSemCampo.remove(qsizetype(p.first - 1), qsizetype(p.width)));
        TNodeEstudante local;
        CellText buffer;
        if (codigo != -2)
            QCOMPARE(criticaCelula(remessa.registro(1, local), c, buffer).code, codigo);
        confereComACopia(remessa);
    }

    // A CPF edit moves "(-15-)" in other rows: the first line of a CPF is never flagged.
    void cpf_duplicadosEmOutrasLinhas()
    {
        const QString a = LinhaRemessa::cpfComDigitos(10);
        const QString b = LinhaRemessa::cpfComDigitos(20);
        const QString c = LinhaRemessa::cpfComDigitos(30);
        const QString caminho =
            escreve(juntaLinhas({LinhaRemessa().nome("UM").cpfValido(10), LinhaRemessa().nome("DOIS").cpfValido(20),
                                 LinhaRemessa().nome("TRES").cpfValido(10)}));
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        QVERIFY(temMarcador(remessa, 2, Coluna::Cpf, 15));
        struct Passo
        {
            std::size_t linha;
            QString cpf;
            std::array<bool, 3> duplicados;
        };
        const Passo passos[] = {
            {0, c, {false, false, false}},                               // line 2 is now the first of its CPF
            {1, c, {false, true, false}},                                // line 1 repeats line 0
            {0, a, {false, false, true}},                                // line 2 repeats line 0 again
            {2, b, {false, false, false}}, {1, b, {false, false, true}}, // b now first at line 1, line 2 repeats it
            {1, a, {false, true, false}},
        };
        for (const Passo &passo : passos) {
            QVERIFY(editaCampo(remessa, passo.linha, Coluna::Cpf, passo.cpf).ok());
            for (std::size_t i = 0; i < 3; ++i) {
                TNodeEstudante local;
                QCOMPARE(remessa.registro(i, local).boo_cpf_duplicado, passo.duplicados[i]);
            }
            confereComACopia(remessa);
        }
    }

    void tamanho_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QString>("mensagem"); // part of the refusal
        const QString base = LinhaRemessa().texto();
        QTest::newRow("curta") << base.left(300) << true << QString();
        QTest::newRow("curta acentuada") << (base.left(5) + s("ÇÃO") + base.mid(8, 200)) << true << QString();
        QTest::newRow("longa em branco") << (base + QString(7, u' ')) << true << QString();
        QTest::newRow("longa com texto") << (base + s("  ÇX ")) << false << s("\"  ÇX \"");
        QTest::newRow("já certa") << base << false << QStringLiteral("375");
    }

    void tamanho()
    {
        QFETCH(QString, linha);
        QFETCH(bool, aceita);
        QFETCH(QString, mensagem);
        const std::string utf8 = linha.toStdString();
        const Resultado<std::string> ajustada = comTamanhoDoLayout(utf8);
        QCOMPARE(ajustada.ok(), aceita);
        if (!aceita) {
            QVERIFY2(ajustada.falha().mensagem.contains(mensagem), qPrintable(ajustada.falha().mensagem));
            return;
        }
        QCOMPARE(colunasDaLinha(*ajustada), kColunasLayout);
        const std::size_t comum = std::min(utf8.size(), ajustada->size());
        QCOMPARE(ajustada->substr(0, comum), utf8.substr(0, comum));
        // Through the window's path: code 17 goes, the line joins the valid-student table.
        const QString caminho = escreve(juntaLinhas({LinhaRemessa().cpfValido(5)}) + utf8.c_str() + "\n");
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        QVERIFY(temMarcador(remessa, 1, Coluna::QtdColunas, 17));
        QVERIFY(remessa.trocaLinha(1, *ajustada, TContextoRegras::atual()).ok());
        QVERIFY(temMarcador(remessa, 1, Coluna::QtdColunas, -1));
        confereComACopia(remessa);
        // One change for the line mended: its length, not the blanks that now pad the fields.
        const std::vector<TAlteracao> alteracoes = alteracoesDaLinha(2, utf8, *ajustada);
        QCOMPARE(alteracoes.size(), std::size_t(1));
        QCOMPARE(alteracoes.front().coluna, Coluna::QtdColunas);
        QCOMPARE(alteracoes.front().antes, QString::number(colunasDaLinha(utf8)));
        QCOMPARE(alteracoes.front().depois, QStringLiteral("375"));
    }

    void digitacao_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois"); // the line edit's text after the keys or the paste
        QTest::addColumn<int>("cursor");     // the caret, right after what went in
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("texto"); // the field's text then
        QTest::addColumn<QString>("aviso"); // part of what the editor says; empty: says nothing
        QTest::addColumn<bool>("recusada");
        // Pasted into an empty field of 50.
        const auto colado = [](const char *nome, const QString &texto, const QString &fica, const QString &aviso,
                               bool recusada = false) {
            QTest::newRow(nome) << QString() << texto << int(texto.size()) << 50 << fica << aviso << recusada;
        };
        const QString espaco = s("virou um espaço.");
        colado("tab", s("ANA\tMARIA"), s("ANA MARIA"), espaco);
        colado("CR LF: one line end", s("ANA\r\nMARIA"), s("ANA MARIA"), espaco);
        colado("LF and CR", s("ANA\nBIA\rCAIO"), s("ANA BIA CAIO"), s("As 2 tabulações ou quebras de linha"));
        colado("U+2028", s("ANA\u2028MARIA"), s("ANA MARIA"), espaco);
        colado("U+2029", s("ANA\u2029MARIA"), s("ANA MARIA"), espaco);
        colado("U+202E", s("ANA\u202EMARIA"), QString(), s("Recusado: U+202E (controle de direção do texto)"), true);
        colado("U+200F", s("ANA\u200F"), QString(), s("U+200F (controle de direção do texto)"), true);
        colado("zero width space", s("ANA\u200BMARIA"), QString(), s("U+200B (caractere de formatação)"), true);
        colado("bell", s("ANA\aMARIA"), QString(), s("U+0007 (caractere de controle)"), true);
        colado("emoji", s("ANA 😀"), QString(), s("\"😀\" (U+1F600, emoji ou símbolo fora do Windows-1252)"), true);
        colado("outside Windows-1252", s("ŁUCJA"), QString(), s("\"Ł\" (U+0141, caractere fora do Windows-1252)"),
               true);
        colado("E + U+0301", s("JOSE\u0301"), s("JOSÉ"), s("Letra e acento separados viraram um só caractere: \"É\"."));
        colado("leftover combining mark", s("Q\u0301"), QString(), s("\"\u25CC\u0301\" (U+0301, acento"), true);
        colado("longer than the field", s("ANA BIA ").repeated(7), s("ANA BIA ").repeated(7).left(50),
               s("O texto não coube nos 50 caractere(s) do campo: \"A BIA \" ficou de fora."));
        colado("plain", s("JOSÉ ÇÃO"), s("JOSÉ ÇÃO"), QString());
        // An accent typed after the letter already in the field joins it.
        QTest::newRow("accent after the letter")
            << s("JOSE") << s("JOSE\u0301") << 5 << 50 << s("JOSÉ") << s("\"É\"") << false;
        // Pasted in the middle: what follows the caret stays, what went in is cut.
        QTest::newRow("pasted in the middle, cut") << s("ANA SILVA") << s("ANA MARIA SILVA") << 10 << 12
                                                   << s("ANA MARSILVA") << s("\"IA \" ficou de fora.") << false;
        QTest::newRow("full field") << s("M") << s("MF") << 2 << 1 << s("M")
                                    << s("O campo está cheio: \"F\" não entrou.") << false;
        QTest::newRow("refused keeps the text") << s("ANA") << s("AN😀A") << 4 << 50 << s("ANA") << s("U+1F600") << true;
        QTest::newRow("selection replaced") << s("ANA") << s("BIA") << 3 << 50 << s("BIA") << QString() << false;
        QTest::newRow("taken away") << s("ANA") << s("AN") << 2 << 50 << s("AN") << QString() << false;
    }

    // What typing or pasting leaves in a field: line ends as blanks, composed, cut at the width
    // around the text already there; refused whole for a character the file's readers cannot show.
    void digitacao()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        QFETCH(int, cursor);
        QFETCH(int, largura);
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        QFETCH(bool, recusada);
        const TDigitacao d = digitaNoCampo(antes, depois, cursor, std::size_t(largura));
        QCOMPARE(d.texto, texto);
        QCOMPARE(d.recusada, recusada);
        if (aviso.isEmpty())
            QCOMPARE(d.aviso, QString());
        else
            QVERIFY2(d.aviso.contains(aviso), qPrintable(d.aviso));
        QVERIFY(!caractereRecusado(d.texto));
        QVERIFY(d.texto.size() <= largura);
        QCOMPARE(d.cursor, (recusada ? antes : texto).size() - (depois.size() - cursor));
    }

    // The value as stored: shown with its line ends as blanks and composed, said so; a character
    // the field refuses stays in sight, named, until it is deleted.
    void valorDoArquivoNoEditor()
    {
        const TDigitacao comTab = valorParaEditor(s("ANA\tMARIA    "));
        QCOMPARE(comTab.texto, s("ANA MARIA"));
        QVERIFY(comTab.aviso.contains(s("virou um espaço")));
        QVERIFY(!comTab.recusada);
        const TDigitacao decomposto = valorParaEditor(s("JOSE\u0301   "));
        QCOMPARE(decomposto.texto, s("JOSÉ"));
        QVERIFY(decomposto.aviso.contains(s("\"É\"")));
        const TDigitacao emoji = valorParaEditor(s("ANA 😀"));
        QCOMPARE(emoji.texto, s("ANA 😀"));
        QVERIFY(emoji.recusada);
        QVERIFY(emoji.aviso.contains(s("No arquivo: \"😀\" (U+1F600")));
        QVERIFY(emoji.aviso.contains(s("Apague-o para poder confirmar.")));
        QCOMPARE(valorParaEditor(s("ANA")).aviso, QString());
    }

    // The saved copy: untouched lines, the byte-order mark and every line's own end as they were;
    // edits undone give the original bytes again; the changes table lists what changed.
    void copia_byteAByte()
    {
        const QByteArray l1 = LinhaRemessa().nome("ANA").cpfValido(1).utf8();
        const QByteArray l2 = LinhaRemessa().nome("BIA").cpfValido(2).utf8();
        const QByteArray l3 = LinhaRemessa().nome("CAIO").cpf("1").utf8();
        const QByteArray l4 = LinhaRemessa().nome("DORA").cpfValido(4).colunas(370).utf8();
        const QByteArray original = "\xEF\xBB\xBF" + l1 + "\r\n" + l2 + "\n" + l3 + "\r" + l4;
        const QString caminho = escreve(original);
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        QCOMPARE(remessa.quantidade(), std::size_t(4));
        const std::string antes3 = *remessa.textoDaLinha(2);
        QCOMPARE(QByteArray::fromStdString(antes3), l3);

        QVERIFY(editaCampo(remessa, 2, Coluna::Cpf, LinhaRemessa::cpfComDigitos(3)).ok());
        QVERIFY(editaCampo(remessa, 2, Coluna::Nome, s("CAIO ÁVILA")).ok());
        const std::string depois4 = *comTamanhoDoLayout(*remessa.textoDaLinha(3));
        QVERIFY(remessa.trocaLinha(3, depois4, TContextoRegras::atual()).ok());
        QVERIFY(remessa.editada());
        const QString copia = m_dir.filePath(QStringLiteral("A_B_C_0456_E_CORRIGIDO.txt"));
        QVERIFY(remessa.gravaCopia(copia).ok());
        const QByteArray esperado = "\xEF\xBB\xBF" + l1 + "\r\n" + l2 + "\n" +
                                    QByteArray::fromStdString(*remessa.textoDaLinha(2)) + "\r" +
                                    QByteArray::fromStdString(depois4);
        QCOMPARE(leArquivo(copia), esperado);
        QCOMPARE(leArquivo(caminho), original);

        // The changes table, read back.
        const QString csv = NomeAlteracoes(copia);
        QCOMPARE(QFileInfo(csv).fileName(), QStringLiteral("A_B_C_0456_E_CORRIGIDO_alteracoes.csv"));
        QVERIFY(GravaAlteracoes(remessa.alteracoes(), csv).ok());
        const QByteArray bytes = leArquivo(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> linhas = Csv::parse(QString::fromUtf8(bytes.mid(3)), u';');
        const QList<QStringList> esperadas = {
            {s("linha"), s("campo"), s("colunas"), s("antes"), s("depois")},
            {s("3"), s("Nome"), s("5–54"), s("CAIO"), s("CAIO ÁVILA")},
            {s("3"), s("CPF"), s("365–375"), s("1"), LinhaRemessa::cpfComDigitos(3)},
            {s("4"), s("Cols"), QString(), s("370"), s("375")},
        };
        QCOMPARE(linhas, esperadas);

        // Undone, line by line: the copy is the original again, byte for byte.
        QVERIFY(remessa.trocaLinha(2, antes3, TContextoRegras::atual()).ok());
        QVERIFY(remessa.trocaLinha(3, l4.toStdString(), TContextoRegras::atual()).ok());
        QVERIFY(!remessa.editada());
        QVERIFY(remessa.gravaCopia(copia).ok());
        QCOMPARE(leArquivo(copia), original);
    }

    // The first line after a byte-order mark: the mark stays, the line is edited after it.
    void copia_primeiraLinhaDepoisDaMarca()
    {
        const QByteArray linha = LinhaRemessa().nome("").utf8();
        const QString caminho = escreve("\xEF\xBB\xBF" + linha + "\n");
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        QCOMPARE(QByteArray::fromStdString(*remessa.textoDaLinha(0)), linha);
        QVERIFY(editaCampo(remessa, 0, Coluna::Nome, s("ÍRIS LUZ")).ok());
        const QString copia = m_dir.filePath(QStringLiteral("bom.txt"));
        QVERIFY(remessa.gravaCopia(copia).ok());
        QCOMPARE(leArquivo(copia), "\xEF\xBB\xBF" + LinhaRemessa().nome("ÍRIS LUZ").utf8() + "\n");
        confereComACopia(remessa);
    }

    void copia_nuncaSobreOOriginal()
    {
        const QByteArray bytes = juntaLinhas({LinhaRemessa().cpf("1")});
        const QString caminho = escreve(bytes);
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(caminho));
        QVERIFY(editaCampo(remessa, 0, Coluna::Cpf, LinhaRemessa::cpfComDigitos(9)).ok());
        QStringList destinos{caminho, m_dir.path() + QStringLiteral("/./") + QFileInfo(caminho).fileName()};
#ifndef Q_OS_WIN // a shortcut there is a file of its own
        const QString link = m_dir.filePath(QStringLiteral("atalho.txt"));
        QVERIFY(QFile::link(caminho, link));
        destinos.append(link);
#endif
        for (const QString &destino : destinos) {
            const Feito gravada = remessa.gravaCopia(destino);
            QVERIFY(!gravada.ok());
            QVERIFY(gravada.falha().mensagem.contains(s("não pode ser gravada sobre o arquivo aberto")));
            QCOMPARE(leArquivo(caminho), bytes);
        }
        QCOMPARE(NomeCopiaCorrigida(caminho), TrocaExtensao(caminho, QStringLiteral("_CORRIGIDO.txt")));
        QCOMPARE(TLeitorRemessa::Le_Numero_Remessa(NomeCopiaCorrigida(caminho)),
                 TLeitorRemessa::Le_Numero_Remessa(caminho));
    }

    // A corrected copy corrected again: its name is proposed once more and it may be replaced,
    // never its changes table by the copy; the table keeps the rows of both rounds.
    void copia_segundaRodada()
    {
        const QString recebido = escreve(juntaLinhas({LinhaRemessa().nome("").cpfValido(1), LinhaRemessa().cpf("1")}));
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(recebido));
        QVERIFY(editaCampo(remessa, 0, Coluna::Nome, s("ANA")).ok());
        const QString copia = NomeCopiaCorrigida(recebido);
        QVERIFY(!EhCopiaCorrigida(recebido));
        QVERIFY(EhCopiaCorrigida(copia));
        QVERIFY(!RecusaDaCopia(recebido, recebido).isEmpty());
        QVERIFY(RecusaDaCopia(recebido, copia).isEmpty());
        QVERIFY(remessa.gravaCopia(copia).ok());
        QVERIFY(GravaAlteracoes(remessa.alteracoes(), NomeAlteracoes(copia)).ok());

        QVERIFY(remessa.carrega(copia));
        QCOMPARE(NomeCopiaCorrigida(copia), copia);
        QVERIFY(RecusaDaCopia(copia, copia).isEmpty());
        QVERIFY(editaCampo(remessa, 1, Coluna::Cpf, LinhaRemessa::cpfComDigitos(2)).ok());
        QVERIFY(remessa.gravaCopia(copia).ok());
        QVERIFY(GravaAlteracoes(remessa.alteracoes(), NomeAlteracoes(copia), true).ok());
        QVERIFY(remessa.carrega(copia));
        QCOMPARE(QString::fromStdString(*remessa.textoDaLinha(0)), LinhaRemessa().nome("ANA").cpfValido(1).texto());
        QCOMPARE(QString::fromStdString(*remessa.textoDaLinha(1)),
                 LinhaRemessa().cpf(LinhaRemessa::cpfComDigitos(2).toLatin1().constData()).texto());
        const QList<QStringList> linhas = Csv::parse(QString::fromUtf8(leArquivo(NomeAlteracoes(copia)).mid(3)), u';');
        const QList<QStringList> esperadas = {
            {s("linha"), s("campo"), s("colunas"), s("antes"), s("depois")},
            {s("1"), s("Nome"), s("5–54"), QString(), s("ANA")},
            {s("2"), s("CPF"), s("365–375"), s("1"), LinhaRemessa::cpfComDigitos(2)},
        };
        QCOMPARE(linhas, esperadas);
        QCOMPARE(leArquivo(recebido), juntaLinhas({LinhaRemessa().nome("").cpfValido(1), LinhaRemessa().cpf("1")}));

        // A table not of ours, or not continued, is replaced whole.
        QFile alheio(NomeAlteracoes(copia));
        QVERIFY(alheio.open(QIODevice::WriteOnly));
        alheio.write("outra coisa\r\n");
        alheio.close();
        QVERIFY(GravaAlteracoes({}, NomeAlteracoes(copia), true).ok());
        QCOMPARE(leArquivo(NomeAlteracoes(copia)), QByteArray("\xEF\xBB\xBFlinha;campo;colunas;antes;depois\r\n"));
    }

    // A Windows-1252 file: every byte decoded as Windows-1252, written in UTF-8 beside it; the copy
    // loads, the file itself stays as it was.
    void conversaoWin1252()
    {
        QByteArray bytes =
            LinhaRemessa().nome("JOSE").mae("MARIA").utf8() + "\r\n" + LinhaRemessa().cpfValido(2).utf8() + "\n";
        bytes.replace("JOSE", "JOS\xC9").replace("MARIA", "M\x80RIA");
        const QString caminho = escreve(bytes);
        TRemessaCarregada remessa;
        const Feito recusa = remessa.carrega(caminho);
        QVERIFY(!recusa);
        QCOMPARE(recusa.falha().codigo, Falha::Codigo::Conteudo);
        QVERIFY(RecusaPareceWin1252(recusa.falha().detalhe));
        const QString copia = NomeCopiaUtf8(caminho);
        QCOMPARE(QFileInfo(copia).fileName(), QFileInfo(caminho).completeBaseName() + QStringLiteral("_UTF8.txt"));
        QVERIFY(ConverteWin1252ParaUtf8(caminho, copia).ok());
        QCOMPARE(leArquivo(copia),
                 QByteArray(bytes).replace("JOS\xC9", "JOS\xC3\x89").replace("M\x80RIA", "M\xE2\x82\xACRIA"));
        QCOMPARE(leArquivo(caminho), bytes);
        QVERIFY(remessa.carrega(copia));
        QCOMPARE(remessa.quantidade(), std::size_t(2));
        QVERIFY(!ConverteWin1252ParaUtf8(caminho, caminho).ok());
        QCOMPARE(leArquivo(caminho), bytes);
    }

    // What an edit needs beside the records is built in steps after the load (the window takes
    // them while idle); an edit that comes first finishes it. Whether the build was never started,
    // stopped among the lines, in the middle of its sort or done, every edit leaves what a load of
    // the corrected copy gives.
    void preparo_data()
    {
        QTest::addColumn<int>("passos"); // calls of one line (or one pass of the sort); -1: to the end
        // Six lines: 0 to 5; the sort makes three passes and a last step.
        QTest::newRow("nunca começado") << 0;
        QTest::newRow("no meio das linhas") << 3;
        QTest::newRow("linhas todas, sem ordem") << 6;
        QTest::newRow("no meio da ordem") << 8;
        QTest::newRow("pronto") << -1;
    }

    void preparo()
    {
        QFETCH(int, passos);
        // Line 2 repeats line 0; lines 3 and 4 hold the same text in another case; line 5 has no CPF.
        const QString caminho = escreve(
            juntaLinhas({LinhaRemessa().nome("UM").cpfValido(10), LinhaRemessa().nome("DOIS").cpfValido(20),
                         LinhaRemessa().nome("TRES").cpfValido(10), LinhaRemessa().nome("QUATRO").cpf("abc"),
                         LinhaRemessa().nome("CINCO").cpf("ABC"), LinhaRemessa().nome("SEIS").cpf("").colunas(300)}));
        TRemessaCarregada remessa;
        QVERIFY(!remessa.preparaEdicao(1)); // nothing before a load
        QVERIFY(remessa.carrega(caminho));
        QVERIFY(!remessa.edicaoPreparada());
        prepara(remessa, passos);
        QCOMPARE(remessa.edicaoPreparada(), passos < 0);
        const struct
        {
            std::size_t linha;
            const char *cpf;
        } edicoes[] = {{0, "abc"}, {4, "123"}, {5, "ABC"}, {2, ""}, {1, "abc"}, {3, "00000000000"}};
        for (const auto &e : edicoes) {
            const QString cpf = e.linha == 1 ? LinhaRemessa::cpfComDigitos(10) : s(e.cpf);
            QVERIFY(editaCampo(remessa, e.linha, Coluna::Cpf, cpf).ok());
            QVERIFY(remessa.edicaoPreparada());
            confereComACopia(remessa);
        }
    }

    // A new load or a clear in the middle of the build starts it again from nothing: nothing of
    // the earlier file is left in it.
    void preparo_novaCargaOuLimpezaNoMeio()
    {
        const QString a = escreve(juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().cpfValido(2),
                                               LinhaRemessa().cpfValido(1), LinhaRemessa().cpfValido(3)}));
        const QString b = escreve(juntaLinhas({LinhaRemessa().cpfValido(2), LinhaRemessa().cpfValido(1)}));
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(a));
        QVERIFY(remessa.preparaEdicao(1));
        QVERIFY(remessa.preparaEdicao(1));
        QVERIFY(remessa.carrega(b));
        QVERIFY(!remessa.edicaoPreparada());
        QVERIFY(remessa.preparaEdicao(1));
        // Line 1 takes line 0's CPF: with a's lines still in the index, a's line 2 would count.
        QVERIFY(editaCampo(remessa, 1, Coluna::Cpf, LinhaRemessa::cpfComDigitos(2)).ok());
        QVERIFY(temMarcador(remessa, 1, Coluna::Cpf, 15));
        confereComACopia(remessa);

        QVERIFY(remessa.carrega(a));
        QVERIFY(remessa.preparaEdicao(1));
        remessa.limpa();
        QVERIFY(!remessa.preparaEdicao(1));
        QVERIFY(!remessa.edicaoPreparada());
        QVERIFY(remessa.carrega(a));
        QVERIFY(remessa.preparaEdicao(1));
        QVERIFY(!remessa.carrega(m_dir.filePath(QStringLiteral("nao_existe.txt"))));
        QVERIFY(!remessa.preparaEdicao(1));
    }

    // The index's limits, which no test file can reach: lines past what a packed CPF holds (over
    // 134 million) keep their CPF's file order, and starts past 4 GiB come back whole.
    void indices_alemDosLimites()
    {
        const std::vector<std::string> cpfs = {"12345678909", "ABC", "12345678909"};
        CpfLines linhas;
        linhas.build(cpfs.size(), [&cpfs](std::size_t i) { return std::string_view(cpfs[i]); });
        const CpfLines::Key numero = *CpfLines::keyOf("12345678909");
        const CpfLines::Key texto = *CpfLines::keyOf("abc");
        const auto longe = std::uint32_t(ChaveCpf::kMaxLinha);
        linhas.add(numero, longe + 7);
        linhas.add(numero, longe + 1);
        linhas.add(texto, longe + 2);
        QCOMPARE(linhas.lines(numero), (std::vector<std::uint32_t>{0, 2, longe + 1, longe + 7}));
        QCOMPARE(linhas.lines(texto), (std::vector<std::uint32_t>{1, longe + 2}));
        linhas.remove(numero, 0);
        linhas.remove(numero, 2);
        QCOMPARE(linhas.first(numero), std::optional<std::uint32_t>(longe + 1));
        linhas.remove(texto, 1);
        QCOMPARE(linhas.lines(texto), (std::vector<std::uint32_t>{longe + 2}));

        const std::int64_t gib4 = std::int64_t(1) << 32;
        const std::vector<std::int64_t> inicios = {0, 376, gib4 - 3, gib4 + 373, 3 * gib4 + 1, 3 * gib4 + 377};
        LineIndex indice;
        for (const std::int64_t inicio : inicios)
            indice.add(inicio);
        InputFile::Stamp marca;
        marca.size = 3 * gib4 + 400;
        indice.finish(marca);
        QCOMPARE(indice.size(), inicios.size());
        for (std::size_t i = 0; i < inicios.size(); ++i)
            QCOMPARE(indice.start(i), inicios[i]);
        QCOMPARE(indice.next(inicios.size() - 1), marca.size);
    }

    // The lines an edit reads again are where the load found them, whatever ends them.
    void textoDaLinha_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray a = LinhaRemessa().nome("ANA").utf8();
        const QByteArray b = LinhaRemessa().nome("BRÁS").utf8();
        QTest::newRow("LF") << a + "\n" + b + "\n";
        QTest::newRow("CR LF sem o último") << a + "\r\n" + b;
        QTest::newRow("CR") << a + "\r" + b + "\r";
        QTest::newRow("marca e linhas vazias") << "\xEF\xBB\xBF" + a + "\n\n\r\n" + b + "\r\r\n";
        QTest::newRow("só a marca e uma linha vazia") << QByteArray("\xEF\xBB\xBF\n");
    }

    void textoDaLinha()
    {
        QFETCH(QByteArray, bytes);
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(escreve(bytes)));
        QByteArray semMarca = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        QList<QByteArray> esperadas = semMarca.replace("\r\n", "\n").replace('\r', '\n').split('\n');
        if (esperadas.back().isEmpty())
            esperadas.removeLast();
        QCOMPARE(remessa.quantidade(), std::size_t(esperadas.size()));
        for (std::size_t i = 0; i < remessa.quantidade(); ++i)
            QCOMPARE(QByteArray::fromStdString(*remessa.textoDaLinha(i)), esperadas[qsizetype(i)]);
    }

    // A file that changed on disk after its load is never edited nor copied, however far the build
    // after the load went before the change (it reads the records, never the file, and goes on).
    void arquivoMudouNoDisco()
    {
        const QString caminho = escreve(juntaLinhas({LinhaRemessa().cpf("1"), LinhaRemessa().cpfValido(3)}));
        for (const int passos : {0, 1, -1}) {
            TRemessaCarregada remessa;
            QVERIFY(remessa.carrega(caminho));
            prepara(remessa, passos);
            const QString antes = retrato(remessa).join(u'\n');
            QTest::qWait(20);
            {
                QFile f(caminho);
                QVERIFY(f.open(QIODevice::Append));
                f.write(LinhaRemessa().cpfValido(4).utf8() + "\r\n");
            }
            prepara(remessa, -1);
            const Resultado<std::vector<TLinhaMudada>> mudou =
                editaCampo(remessa, 0, Coluna::Cpf, LinhaRemessa::cpfComDigitos(9));
            QVERIFY(!mudou.ok());
            QCOMPARE(mudou.falha().codigo, Falha::Codigo::Alterado);
            QVERIFY(mudou.falha().mensagem.contains(s("mudou no disco")));
            QCOMPARE(retrato(remessa).join(u'\n'), antes);
            const QString copia = m_dir.filePath(QStringLiteral("nunca.txt"));
            QVERIFY(!remessa.gravaCopia(copia).ok());
            QVERIFY(!QFile::exists(copia));
        }
    }
};

QTEST_GUILESS_MAIN(TestEdicaoRemessa)
#include "TestEdicaoRemessa.moc"
