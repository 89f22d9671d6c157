/*
 * Builds the report definition for the cover sheet that goes with a submitted listing. It starts
 * from definicaoBase, adds the deployment variables nome_local and base_legal, and attaches one
 * page header and one page footer. The header band holds the logo and the title strip, plus a
 * nested 28 mm spacer band. That spacer holds a 194.5 mm band with the whole letter as one
 * rich-text object. The bracketed names in the letter and footer ([filename], [record_count],
 * [nome_local], [base_legal] and others) match variables declared here and in definicaoBase, or
 * the fb_dados field str_escola.
 */
#include "DefinicoesRelatorios.h"

#include "DefinicoesComuns.h"

using namespace report;

namespace {

// Grey of the header's bottom rule.
const QColor kCinza(0x80, 0x80, 0x80);

// Caladea has the metrics of Cambria; the condensed and Tahoma paragraphs are empty lines.
const char16_t *const kCarta = uR"(<html><body style="font-family:'Caladea'; font-size:11pt; color:#000000;">
<p align="center" style="margin:0;"><span style="font-size:20pt; color:#262626;">FOLHA DE ROSTO DA LISTAGEM</span></p>
<p align="center" style="margin:0;"><span style="font-size:14pt;">&nbsp;</span></p>
<p align="center" style="margin:0; color:#262626;"><span style="font-size:14pt;"> (</span><span style="font-size:11pt;">Id listagem</span><span style="font-size:10pt;">: [digital_signature]</span><span style="font-size:14pt;">)</span></p>
<p style="margin:0; line-height:150%;"><span style="font-size:10pt;">&nbsp;</span></p>
<p style="margin:0; line-height:150%;"><span style="font-size:10pt;">&nbsp;</span></p>
<p style="margin:0; line-height:150%;"><span style="font-size:10pt;">&nbsp;</span></p>
<p style="margin:0; line-height:150%;"><span style="font-size:10pt;">&nbsp;</span></p>
<p style="margin:0; line-height:150%; text-indent:87pt;"><span style="font-size:10pt;">&nbsp;</span></p>
<p align="justify" style="margin:0 0 10pt 0; line-height:150%;">ESTAMOS ENVIANDO PARA A <u>ORVENTAL</u> (SETOR DE ATENDIMENTO ÀS INSTITUIÇÕES DE ENSINO) NOSSA REMESSA ([filename]) DE ESTUDANTES MATRICULADOS NO ANO CORRENTE, CONTENDO <b>[record_count] ESTUDANTES</b>. A QUAL SEGUE CARIMBADA E ASSINADA PELO DIRETOR OU RESPONSÁVEL LEGAL DESTA INSITUIÇÃO DE ENSINO (CODIGO–[fb_dados."str_escola"]).</p>
<p align="justify" style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p align="center" style="margin:0 0 10pt 0; line-height:150%;">[nome_local], [data_extenso].</p>
<p style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p style="margin:0 0 10pt 0; line-height:150%;">&nbsp;</p>
<p style="margin:0 0 10pt 0; font-family:'Liberation Sans Narrow';">&nbsp;</p>
<p style="margin:0 0 10pt 0; font-family:'Liberation Sans Narrow';">&nbsp;</p>
<p align="center" style="margin:0;">&nbsp;</p>
<p align="center" style="margin:0;">CARIMBO E ASSINATURA DO DIRETOR</p>
<p align="center" style="margin:0;">OU RESPONSÁVEL LEGAL PELA INTITUIÇÃO</p>
<p style="margin:0; font-family:'Liberation Sans'; font-size:8pt;">&nbsp;</p>
</body></html>)";

// The letter sits in a child of a child of the page header, so it prints in the header area of the
// page rather than as data. Its 28 mm spacer plus the 194.5 mm letter band reserve the page below
// the 15.43 mm logo strip.
Band cabecalho(const TRecursosImplantacao &recursos)
{
    Band b;
    b.type = Band::Type::PageHeader;
    b.name = QStringLiteral("PageHeader1");
    b.heightMm = 15.43;
    b.frame = {BottomSide, kCinza};
    b.objects.push_back(figura(QRectF(1, 0, 50, 15), recursos.logotipo));
    b.objects.push_back(figura(QRectF(123.84, 0, 65.16, 15), recursos.faixaTitulo));
    Band espaco;
    espaco.heightMm = 28;
    Band carta;
    carta.heightMm = 194.5;
    ReportObject texto;
    texto.kind = ReportObject::Kind::RichText;
    texto.rect = QRectF(10, 0, 170, 194.5);
    const TFacesRelatorio &faces = FacesRelatorio();
    // The search strings include the quotes, so each match is exact. "'Liberation Sans'" cannot
    // match inside "'Liberation Sans Narrow'", because a space, not a quote, follows "Sans" there.
    // The order of the three replacements therefore does not matter.
    texto.text = QString::fromUtf16(kCarta)
                     .replace(QStringLiteral("'Caladea'"), u'\'' + faces.cambria + u'\'')
                     .replace(QStringLiteral("'Liberation Sans Narrow'"), u'\'' + faces.arialNarrow + u'\'')
                     .replace(QStringLiteral("'Liberation Sans'"), u'\'' + faces.arial + u'\'');
    // Converts 11 pt to 96-per-inch pixels, 11 × 96 / 72 ≈ 14.67. This matches the letter's body
    // size and is the default font the rich-text layout starts from.
    texto.font = {faces.cambria, 11.0 * 96 / 72, false};
    carta.objects.push_back(texto);
    espaco.children.push_back(carta);
    b.children.push_back(espaco);
    return b;
}

// A 7 mm footer under a black top rule, holding one centred line of HTML. It has no wrapping, so a
// long base_legal stays on a single line.
Band rodape()
{
    Band b;
    b.type = Band::Type::PageFooter;
    b.name = QStringLiteral("PageFooter1");
    b.heightMm = 7;
    b.frame = {TopSide, Qt::black};
    ReportObject o;
    o.rect = QRectF(0, 0, 190, 4);
    // Only <b>, <i> and <u> act as formatting in this single-line HTML path. Any other tag would
    // be dropped.
    o.text = QStringLiteral("<b>QL</b>DO - QUILDOVAR ([base_legal])");
    o.font = {FacesRelatorio().arialNarrow, 9, true};
    o.alignment = Qt::AlignHCenter;
    o.html = true;
    o.wordWrap = false;
    o.clip = false;
    b.objects.push_back(o);
    return b;
}

} // namespace

// nome_local and base_legal are added on top of the five variables from definicaoBase. They are
// the only two the cover sheet takes from the deployment resources, apart from the two images.
ReportDefinition Definicao_fr_dados_rosto(const TRecursosImplantacao &recursos)
{
    ReportDefinition d = definicaoBase(QStringLiteral("fr_dados_rosto"));
    // Deployment texts go in as variables, so they print literally whatever they hold.
    d.variables[QStringLiteral("nome_local")] = recursos.nomeLocal;
    d.variables[QStringLiteral("base_legal")] = recursos.baseLegal;
    d.pageHeaders.push_back(cabecalho(recursos));
    d.pageFooters.push_back(rodape());
    return d;
}
