#include "EdicaoLinha.h"

#include <algorithm>

namespace {

bool continuacao(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte where character k starts (the line's size past its end).
std::size_t byteDoCaractere(std::string_view utf8, std::size_t k)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < utf8.size() && n < k; ++n) {
        ++i;
        while (i < utf8.size() && continuacao(utf8[i]))
            ++i;
    }
    return i;
}

} // namespace

std::int64_t colunasDaLinha(std::string_view utf8)
{
    return std::int64_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continuacao(c); }));
}

QString valorNaLinha(std::string_view utf8, Coluna coluna)
{
    const TPosicao p = definicao(coluna).posicao;
    if (p.width == 0)
        return {};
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
    if (colunas < std::int64_t(p.first - 1))
        linha.append(std::size_t(std::int64_t(p.first - 1) - colunas), ' ');
    const std::size_t de = byteDoCaractere(linha, p.first - 1);
    const std::size_t ate = de + byteDoCaractere(std::string_view(linha).substr(de), p.width);
    const QByteArray bytes = valor.toUtf8();
    const std::string_view texto(bytes.constData(), std::size_t(bytes.size()));
    const std::size_t corte = byteDoCaractere(texto, p.width);
    std::string campo(texto.substr(0, corte));
    campo.append(std::size_t(std::int64_t(p.width) - colunasDaLinha(campo)), ' ');
    linha.replace(de, ate - de, campo);
    return linha;
}

Resultado<std::string> comTamanhoDoLayout(std::string_view utf8)
{
    const std::int64_t colunas = colunasDaLinha(utf8);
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
    for (const Coluna coluna : kTodasColunas) {
        if (definicao(coluna).posicao.width == 0)
            continue;
        QString antes = valorNaLinha(original, coluna);
        QString depois = valorNaLinha(editada, coluna);
        if (antes != depois)
            alteracoes.push_back({linha, coluna, std::move(antes), std::move(depois)});
    }
    const std::int64_t antes = colunasDaLinha(original);
    const std::int64_t depois = colunasDaLinha(editada);
    if (antes != depois)
        alteracoes.push_back({linha, Coluna::QtdColunas, QString::number(antes), QString::number(depois)});
    return alteracoes;
}
