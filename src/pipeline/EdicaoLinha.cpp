/*
 * Edits fixed-width submission lines held as UTF-8, where each column is one character.
 * valorParaEditor and digitaNoCampo turn stored or typed text into a field value. Tabs and line
 * ends become blanks, and letters with separate accents are composed to NFC. Controls and
 * characters with no Windows-1252 byte are refused with recusaDoCaractere's explanation, and the
 * typed part is cut to the field width. valorNaLinha, comValor and comTamanhoDoLayout read and
 * write fields by character position, and alteracoesDaLinha compares two versions of a line field
 * by field for the changes table.
 */
#include "EdicaoLinha.h"

#include "support/Win1252.h"

#include <QStringList>

#include <algorithm>

namespace {

bool continuacao(char c)
{
    // UTF-8 continuation bytes are 10xxxxxx. Every other byte starts a character, which the
    // character counts below rely on.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte where character k starts (the line's size past its end).
std::size_t byteDoCaractere(std::string_view utf8, std::size_t k)
{
    // Skips k characters. For "aéb" (é is two bytes), k = 2 gives byte 3, and k = 5 stops at the
    // size, 4.
    std::size_t i = 0;
    for (std::size_t n = 0; i < utf8.size() && n < k; ++n) {
        ++i;
        while (i < utf8.size() && continuacao(utf8[i]))
            ++i;
    }
    return i;
}

// A tab or a line end: one blank in a field.
bool quebra(char16_t u)
{
    // Tab, LF, CR, VT, FF, NEL and the Unicode line and paragraph separators.
    return u == u'\t' || u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString comBrancos(QStringView texto, int &brancos)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto[i].unicode();
        if (!quebra(u)) {
            r += texto[i];
            continue;
        }
        // CR followed by LF counts as one break, so "a\r\nb" gives "a b" and one blank.
        if (u == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
            ++i;
        r += u' ';
        ++brancos;
    }
    return r;
}

bool controle(char32_t c)
{
    // C0 controls, DEL and the C1 range.
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The marks the batch command escapes in its messages too.
bool controleDeDirecao(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

char32_t proximo(QStringView texto, qsizetype &i)
{
    const QChar c = texto[i++];
    // A valid surrogate pair yields one code point and advances i by two. A lone surrogate is
    // returned as itself, so caractereRecusado can refuse it.
    if (c.isHighSurrogate() && i < texto.size() && texto[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, texto[i++]);
    return c.unicode();
}

qsizetype prefixoComum(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    // The prefix never ends between the halves of a pair: if its last unit is a high surrogate, it
    // is shortened by one.
    return i > 0 && a[i - 1].isHighSurrogate() ? i - 1 : i;
}

qsizetype sufixoComum(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    // Likewise, the suffix never starts on a low surrogate.
    return i > 0 && a[a.size() - i].isLowSurrogate() ? i - 1 : i;
}

QString entreAspas(QStringView texto)
{
    return u'"' + texto.toString() + u'"';
}

// What blanking and composing did, in the user's words.
QStringList avisosDaConversao(int brancos, QStringView cru, QStringView composto)
{
    QStringList avisos;
    if (brancos == 1)
        avisos.append(QStringLiteral("A tabulação ou quebra de linha virou um espaço."));
    else if (brancos > 1)
        avisos.append(QStringLiteral("As %1 tabulações ou quebras de linha viraram um espaço cada.").arg(brancos));
    QStringList juntados;
    // Characters present after NFC but not before are the ones composing produced; for example,
    // "e" plus a combining acute gives "é". Each is listed once.
    for (const QChar c : composto) {
        if (!cru.contains(c) && !juntados.contains(entreAspas(QString(c))))
            juntados.append(entreAspas(QString(c)));
    }
    if (!juntados.isEmpty())
        avisos.append(
            QStringLiteral("Letra e acento separados viraram um só caractere: %1.").arg(juntados.join(u", ")));
    return avisos;
}

} // namespace

std::optional<char32_t> caractereRecusado(QStringView texto)
{
    for (qsizetype i = 0; i < texto.size();) {
        const char32_t c = proximo(texto, i);
        // The first code point that is a control, or that Win1252::fromUnicode answers with a
        // negative value, is refused.
        if (controle(c) || Win1252::fromUnicode(c) < 0)
            return c;
    }
    return std::nullopt;
}

QString recusaDoCaractere(char32_t c)
{
    // The code is uppercase hex padded to four digits: 0x9 gives "U+0009", and 0x1F600 gives
    // "U+1F600".
    const QString codigo = QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    const QString visto = QString::fromUcs4(&c, 1);
    // Controls and direction marks are tested before the Unicode category, so their messages take
    // precedence.
    if (controle(c))
        return QStringLiteral("%1 (caractere de controle) não pode ficar num campo: é invisível.").arg(codigo);
    if (controleDeDirecao(c))
        return QStringLiteral("%1 (controle de direção do texto) não pode ficar num campo: é invisível e muda a "
                              "ordem em que o texto aparece.")
            .arg(codigo);
    switch (QChar::category(c)) {
    case QChar::Other_Format:
        return QStringLiteral("%1 (caractere de formatação) não pode ficar num campo: é invisível.").arg(codigo);
    case QChar::Other_Surrogate:
        return QStringLiteral("%1 (metade de um caractere) não pode ficar num campo.").arg(codigo);
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        // Shown on a dotted circle, as a mark without its letter is drawn.
        return QStringLiteral("\"%1\" (%2, acento ou sinal que se junta à letra) não pode ficar num campo: com a "
                              "letra, não forma um caractere que o arquivo guarde numa coluna. Digite a letra já "
                              "acentuada, ou sem ele.")
            .arg(QChar(0x25CC) + visto, codigo);
    default:
        break;
    }
    // Anything beyond the basic plane or in the Other_Symbol category is called an emoji or
    // symbol; anything else is just a character.
    const bool simbolo = c > 0xFFFF || QChar::category(c) == QChar::Symbol_Other;
    return QStringLiteral("\"%1\" (%2, %3 fora do Windows-1252) não pode ficar num campo: o arquivo é lido em "
                          "Windows-1252, um caractere por coluna, e ele seria lido como \"?\".")
        .arg(visto, codigo, simbolo ? QStringLiteral("emoji ou símbolo") : QStringLiteral("caractere"));
}

TDigitacao valorParaEditor(const QString &armazenado)
{
    int brancos = 0;
    const QString cru = comBrancos(armazenado, brancos);
    // Blanking and composing come before the check, so a stored letter plus combining accent that
    // composes to a Windows-1252 letter is accepted.
    QString composto = cru.normalized(QString::NormalizationForm_C);
    QStringList avisos = avisosDaConversao(brancos, cru, composto);
    // The blanks that pad the field come back on their own: the value ends at its last character.
    while (composto.endsWith(u' '))
        composto.chop(1);
    // A refused character stays in the value and is only reported, with the caret at the end of
    // the text.
    const std::optional<char32_t> recusado = caractereRecusado(composto);
    if (recusado)
        avisos.append(
            QStringLiteral("No arquivo: %1 Apague-o para poder confirmar.").arg(recusaDoCaractere(*recusado)));
    const qsizetype fim = composto.size();
    return {std::move(composto), fim, avisos.join(u' '), recusado.has_value()};
}

TDigitacao digitaNoCampo(const QString &antes, const QString &depois, qsizetype cursor, std::size_t largura)
{
    // After the caret lies what was there before; what went in ends at the caret.
    cursor = std::clamp<qsizetype>(cursor, 0, depois.size());
    // fim is the part after the caret that also ends the old text. Example: antes "ab", depois
    // "aXb", cursor 2; the common suffix "b" is 1 long and one unit follows the caret, so fim = 1.
    const qsizetype fim = std::min(depois.size() - cursor, sufixoComum(antes, depois));
    // inicio is capped so prefix and suffix never overlap in either text. Here the prefix "a"
    // gives inicio = 1, so the typed text is depois[1, 2), "X".
    const qsizetype inicio = std::min({prefixoComum(antes, depois), depois.size() - fim, antes.size() - fim});
    // Example: antes "abc", depois "ac", cursor 1 gives fim = 1 and inicio = 1, an empty typed
    // span. The new text is kept as it is, with nothing to check.
    if (depois.size() - fim == inicio) // only taken away
        return {depois, inicio, {}, false};
    int brancos = 0;
    const QString cru =
        depois.left(inicio) + comBrancos(QStringView(depois).sliced(inicio, depois.size() - fim - inicio), brancos);
    // Only the text up to the end of what was typed is blanked and composed; the tail after it is
    // appended unchanged.
    QString esquerda = cru.normalized(QString::NormalizationForm_C);
    // Composing may change the character before what went in ("E" then an acute accent).
    const qsizetype novo = std::min(inicio, prefixoComum(cru, esquerda));
    if (const std::optional<char32_t> c = caractereRecusado(QStringView(esquerda).sliced(novo)))
        return {antes, antes.size() - fim,
                QStringLiteral("Recusado: %1 O campo ficou como estava.").arg(recusaDoCaractere(*c)), true};
    QStringList avisos = avisosDaConversao(brancos, QStringView(cru).sliced(novo), QStringView(esquerda).sliced(novo));
    // Width is counted in UTF-16 units of the composed left part plus the kept tail. Example:
    // largura 5, antes "abc", with "defg" typed at the end, gives fim = 0, inicio = 3, esquerda
    // "abcdefg" and excesso 2.
    const qsizetype excesso = esquerda.size() + fim - qsizetype(largura);
    if (excesso > 0) {
        // Only typed text past inicio is cut. Here corte = min(2, 4) = 2, so "fg" is left out and
        // "abcde" stays. When none of the typed text fits, the message says the field is full.
        const qsizetype corte = std::min(excesso, esquerda.size() - std::min(inicio, esquerda.size()));
        const QString fora = esquerda.right(corte);
        esquerda.chop(corte);
        avisos.append(esquerda.size() <= inicio
                          ? QStringLiteral("O campo está cheio: %1 não entrou.").arg(entreAspas(fora))
                          : QStringLiteral("O texto não coube nos %1 caractere(s) do campo: %2 ficou de fora.")
                                .arg(largura)
                                .arg(entreAspas(fora)));
    }
    const qsizetype caret = esquerda.size();
    return {esquerda + depois.right(fim), caret, avisos.join(u' '), false};
}

std::int64_t colunasDaLinha(std::string_view utf8)
{
    // Counts lead bytes, which for UTF-8 text is the number of characters, the unit of the
    // layout's columns.
    return std::int64_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continuacao(c); }));
}

QString valorNaLinha(std::string_view utf8, Coluna coluna)
{
    const TPosicao p = definicao(coluna).posicao;
    if (p.width == 0)
        return {};
    // p.first is 1-based. A line ending before the field gives an empty value, and one ending
    // inside it gives a shorter value.
    const std::size_t de = byteDoCaractere(utf8, p.first - 1);
    const std::size_t ate = de + byteDoCaractere(utf8.substr(de), p.width);
    return QString::fromUtf8(utf8.substr(de, ate - de));
}

std::string comValor(std::string_view utf8, Coluna coluna, QStringView valor)
{
    const TPosicao p = definicao(coluna).posicao;
    Q_ASSERT(p.width > 0);
    std::string linha(utf8);
    const std::int64_t colunas = colunasDaLinha(linha);
    // A line shorter than the columns before the field is padded with spaces so the field lands at
    // its position: first 5 on a two-character line adds two spaces.
    if (colunas < std::int64_t(p.first - 1))
        linha.append(std::size_t(std::int64_t(p.first - 1) - colunas), ' ');
    const std::size_t de = byteDoCaractere(linha, p.first - 1);
    const std::size_t ate = de + byteDoCaractere(std::string_view(linha).substr(de), p.width);
    const QByteArray bytes = valor.toUtf8();
    const std::string_view texto(bytes.constData(), std::size_t(bytes.size()));
    // The value is cut to the field's width in characters and padded with spaces, so the field
    // takes exactly p.width characters and the rest of the line keeps its bytes.
    const std::size_t corte = byteDoCaractere(texto, p.width);
    std::string campo(texto.substr(0, corte));
    campo.append(std::size_t(std::int64_t(p.width) - colunasDaLinha(campo)), ' ');
    linha.replace(de, ate - de, campo);
    return linha;
}

Resultado<std::string> comTamanhoDoLayout(std::string_view utf8)
{
    const std::int64_t colunas = colunasDaLinha(utf8);
    // A line already at the layout's width is answered with a Conteudo failure, not an unchanged
    // copy.
    if (colunas == kColunasLayout)
        return Falha{Falha::Codigo::Conteudo,
                     QStringLiteral("A linha já tem as %1 colunas do layout.").arg(kColunasLayout),
                     {},
                     0};
    std::string linha(utf8);
    if (colunas < kColunasLayout) {
        linha.append(std::size_t(kColunasLayout - colunas), ' ');
        return linha;
    }
    const std::size_t fim = byteDoCaractere(utf8, std::size_t(kColunasLayout));
    const std::string_view sobra = utf8.substr(fim);
    // A longer line is cut only when everything past the last layout column is spaces. Otherwise
    // nothing is cut, and the failure quotes the extra text.
    if (sobra.find_first_not_of(' ') == std::string_view::npos) {
        linha.resize(fim);
        return linha;
    }
    return Falha{Falha::Codigo::Conteudo,
                 // Past the last column no field reaches, so no edit in the window can blank them.
                 QStringLiteral("A linha tem %1 colunas e as %2 a mais (da coluna %3 em diante) não estão em "
                                "branco: \"%4\". Nada foi cortado: o que passa da coluna %5 não pertence a "
                                "nenhum campo e só é cortado quando está em branco. Corrija esta linha no "
                                "programa que gerou o arquivo.")
                     .arg(colunas)
                     .arg(colunas - kColunasLayout)
                     .arg(kColunasLayout + 1)
                     .arg(QString::fromUtf8(sobra))
                     .arg(kColunasLayout),
                 {},
                 0};
}

std::vector<TAlteracao> alteracoesDaLinha(std::int64_t linha, std::string_view original, std::string_view editada)
{
    std::vector<TAlteracao> alteracoes;
    if (original == editada)
        return alteracoes;
    // Trailing spaces are dropped before comparing, so a field whose padding is the only change is
    // not reported.
    const auto comoSeLe = [](QString valor) {
        while (valor.endsWith(u' '))
            valor.chop(1);
        return valor;
    };
    for (const Coluna coluna : kTodasColunas) {
        // The width-0 column, the line length, has no field to compare; its change is recorded
        // below.
        if (definicao(coluna).posicao.width == 0)
            continue;
        QString antes = comoSeLe(valorNaLinha(original, coluna));
        QString depois = comoSeLe(valorNaLinha(editada, coluna));
        if (antes != depois)
            alteracoes.push_back({linha, coluna, std::move(antes), std::move(depois)});
    }
    const std::int64_t antes = colunasDaLinha(original);
    const std::int64_t depois = colunasDaLinha(editada);
    // A change in character count is recorded under Coluna::QtdColunas with both counts as text,
    // for example "240" and "241".
    if (antes != depois)
        alteracoes.push_back({linha, Coluna::QtdColunas, QString::number(antes), QString::number(depois)});
    return alteracoes;
}
