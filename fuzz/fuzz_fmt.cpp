// Fuzz target of Fmt.Group and Fmt.CPF. Besides crashes: grouping only inserts separators
// (taking them out gives the trimmed text back, when the text had none); the CPF mask is empty
// or 14 characters whose digits are the last eleven digits of the text.

#include "support/Fmt.h"
#include "support/Txt.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void confere(bool condicao)
{
    if (!condicao)
        std::abort();
}

QString digitos(const QString &t)
{
    QString d;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9')
            d.append(c);
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const std::int16_t tamanho = std::int16_t(std::int8_t(data[0]));
    const QChar separador = QChar(char16_t(u'-' + data[1] % 4));
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    const QString agrupado = Fmt.Group(texto, tamanho, separador);
    const QString aparado = Txt.AllTrim(texto);
    if (!aparado.contains(separador) && tamanho > 0)
        confere(QString(agrupado).remove(separador) == aparado);

    for (const bool mascara : {false, true}) {
        const QString cpf = Fmt.CPF(texto, mascara);
        confere(cpf.isEmpty() ? !mascara : cpf.size() == 14);
        if (!cpf.isEmpty())
            confere(digitos(cpf) == digitos(texto).right(11));
    }
    return 0;
}
