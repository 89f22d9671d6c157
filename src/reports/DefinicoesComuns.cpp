/*
 * Holds the two helpers both report definitions start from. figura wraps an image in a picture
 * object. definicaoBase names the definition, binds it to the fb_dados dataset and declares the
 * five shared variables with their initial values.
 */
#include "DefinicoesComuns.h"

using namespace report;

// The image is stored as given. At drawing time PagePainter::drawPicture fits it into rect keeping
// its aspect ratio and centres it, and a null image draws nothing.
ReportObject figura(QRectF rect, const QImage &imagem)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Picture;
    o.rect = rect;
    o.picture = imagem;
    return o;
}

ReportDefinition definicaoBase(const QString &nome)
{
    ReportDefinition d;
    d.name = nome;
    d.dataSourceName = QStringLiteral("fb_dados");
    // digital_signature starts as a single space and record_count as "0". filename and
    // data_extenso start as empty strings.
    d.variables = {
        {QStringLiteral("digital_signature"), QStringLiteral(" ")},
        {QStringLiteral("version"), QStringLiteral("0.0.0.0")},
        {QStringLiteral("record_count"), QStringLiteral("0")},
        {QStringLiteral("filename"), QString()},
        {QStringLiteral("data_extenso"), QString()},
    };
    return d;
}
