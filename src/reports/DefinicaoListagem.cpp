/*
 * Builds the report definition for the student listing over the fb_dados dataset. The page header
 * carries the logo, the title strip and the report title. A group header on str_escola names the
 * institution, shows the date and time, and repeats the column headings. The master data band
 * prints one row per student. The footer shows counts, the page number, the signature and the
 * version. faixaColunas builds both the headings and the data rows from the single kColunas table,
 * so the two always line up. The footer's COUNT refers to the data band by its name MasterData1.
 */
#include "DefinicoesRelatorios.h"

#include "DefinicoesComuns.h"

using namespace report;

namespace {

const QColor kCinza(0x80, 0x80, 0x80);
const QColor kFundoTitulos(0xEF, 0xEF, 0xEF);
const QColor kCinzaEscuro(52, 52, 52);

// Font sizes passed straight to texto as the FontSpec size that PagePainter::font scales.
constexpr double kNarrow9 = 9, kNarrow11 = 11, kNarrow12 = 12, kNarrow13 = 13;

// Single-line text in the narrow face. With wordWrap off, PagePainter measures the line and places
// it by its alignment instead of wrapping it.
ReportObject texto(QRectF rect, const QString &conteudo, double tamanho, bool negrito, Qt::Alignment alinhamento)
{
    ReportObject o;
    o.rect = rect;
    o.text = conteudo;
    o.font = {FacesRelatorio().arialNarrow, tamanho, negrito};
    o.alignment = alinhamento;
    o.wordWrap = false;
    return o;
}

// A column's horizontal place in millimetres inside the 190 mm band, with its heading and its data
// expression.
struct Coluna
{
    double left;
    double width;
    const char16_t *titulo;
    const char16_t *conteudo;
    Qt::Alignment alinhamento;
};

// Each left is the previous left plus its width: 0+10=10, 10+70=80, 80+25=105, 105+17.5=122.5, and
// 122.5+67.5=190, the full band width. Changing one width means shifting every left after it.
const Coluna kColunas[] = {
    {0, 10, u"LINHA", u"[Line]", Qt::AlignHCenter},
    {10, 70, u"NOME DO ESTUDANTE", u"[fb_dados.\"str_nome\"]", Qt::AlignLeft},
    {80, 25, u"CPF", u"[fb_dados.\"str_cpf\"]", Qt::AlignHCenter},
    {105, 17.5, u"DATA NASC", u"[fb_dados.\"str_nascimento\"]", Qt::AlignHCenter},
    {122.5, 67.5, u"MÃE", u"[fb_dados.\"str_mae\"]", Qt::AlignLeft},
};

// Column headings and data cells share the lefts and widths; every cell but the first draws
// the column separator on its left side.
Band faixaColunas(bool titulos, double tamanho)
{
    Band b;
    b.heightMm = 5;
    b.frame = {AllSides, kCinza};
    for (std::size_t i = 0; i < std::size(kColunas); ++i) {
        const Coluna &c = kColunas[i];
        ReportObject o = texto(QRectF(c.left, 0, c.width, 5), QString::fromUtf16(titulos ? c.titulo : c.conteudo),
                               tamanho, titulos, c.alinhamento | Qt::AlignVCenter);
        // Left-aligned cells are indented by 3 px at 96 per inch, about 0.79 mm. lineOrigin
        // applies this gap only when the alignment is neither right nor centre.
        if (c.alinhamento & Qt::AlignLeft)
            o.paragraphGapPx = 3;
        // The band's own frame draws the outer sides. Giving the first cell a left side too would
        // draw the band's left edge twice.
        if (i > 0)
            o.frame = {LeftSide, kCinza};
        b.objects.push_back(o);
    }
    return b;
}

// A 15 mm logo band whose child is a 7.5 mm full-width title bar, framed in the same grey.
Band cabecalhoPagina(const TRecursosImplantacao &recursos)
{
    Band b;
    b.type = Band::Type::PageHeader;
    b.name = QStringLiteral("PageHeader1");
    b.heightMm = 15;
    b.frame = {AllSides, kCinza};
    b.objects.push_back(figura(QRectF(0.74, 0.47, 50, 14), recursos.logotipo));
    b.objects.push_back(figura(QRectF(123.84, 0.5, 65.16, 14), recursos.faixaTitulo));
    Band titulo;
    titulo.heightMm = 7.5;
    titulo.frame = {AllSides, kCinza};
    titulo.objects.push_back(texto(QRectF(0, 0, 190, 7.5), QStringLiteral("RELAÇÃO SIMPLIFICADA DE ESTUDANTES "),
                                   kNarrow13, true, Qt::AlignCenter));
    b.children.push_back(titulo);
    return b;
}

// Marked to group on str_escola with startNewPage set. Its child band repeats the column headings
// on the light fill under each institution line. The institution box takes 150 mm, and the date
// and time take 20 mm each, up to 190 mm.
Band cabecalhoGrupo()
{
    Band b;
    b.type = Band::Type::GroupHeader;
    b.name = QStringLiteral("GroupHeader1");
    b.heightMm = 6;
    b.frame = {AllSides, kCinza};
    b.groupField = QStringLiteral("str_escola");
    b.startNewPage = true;
    ReportObject instituicao = texto(QRectF(0, 0, 150, 6), QStringLiteral("INSTITUIÇÃO: [fb_dados.\"str_escola\"]"),
                                     kNarrow12, true, Qt::AlignLeft | Qt::AlignVCenter);
    instituicao.paragraphGapPx = 3;
    b.objects.push_back(instituicao);
    // Bold "DATA: dd/mm/yyyy" is a little wider than its box: kept on one line, spilling left.
    ReportObject data = texto(QRectF(150, 0, 20, 6), QStringLiteral("DATA: [DATE]"), kNarrow12, true,
                              Qt::AlignRight | Qt::AlignVCenter);
    // Unclipped, so the slightly wider bold date still prints whole, growing left from its
    // right-aligned end.
    data.clip = false;
    b.objects.push_back(data);
    ReportObject hora = texto(QRectF(170, 0, 20, 6), QStringLiteral("HORA: [TIME]"), kNarrow12, true,
                              Qt::AlignRight | Qt::AlignVCenter);
    hora.clip = false;
    b.objects.push_back(hora);
    Band titulos = faixaColunas(true, kNarrow11);
    titulos.fill = kFundoTitulos;
    b.children.push_back(titulos);
    return b;
}

// An 8 mm footer under a grey top rule. On the left is the running count against the total, in the
// middle the signature with the version under it, and on the right the page number.
Band rodape()
{
    Band b;
    b.type = Band::Type::PageFooter;
    b.name = QStringLiteral("PageFooter1");
    b.heightMm = 8;
    b.frame = {TopSide, kCinza};
    const auto rodapeTexto = [](QRectF rect, const QString &conteudo, bool negrito, Qt::Alignment alinhamento) {
        ReportObject o = texto(rect, conteudo, kNarrow9, negrito, alinhamento);
        o.html = true;
        o.clip = false; // the texts grow with their content
        return o;
    };
    // COUNT(MasterData1) names the data band built in Definicao_fr_dados. Renaming that band
    // without changing this text breaks the count.
    b.objects.push_back(rodapeTexto(QRectF(0, 0, 60, 4),
                                    QStringLiteral("<b>NA PÁGINA / TOTAL:</b> [COUNT(MasterData1)] / [record_count]"),
                                    true, Qt::AlignLeft | Qt::AlignVCenter));
    b.objects.push_back(
        rodapeTexto(QRectF(130, 0, 60, 4), QStringLiteral("PÁGINA:  [Page#] de [TotalPages#]"), false, Qt::AlignRight));
    b.objects.push_back(
        rodapeTexto(QRectF(64, 0, 62, 4), QStringLiteral("[digital_signature]"), true, Qt::AlignHCenter));
    // Starts 2.94 mm down, inside the 4 mm signature box, so the version prints as a second,
    // darker line just under the signature.
    ReportObject versao = rodapeTexto(QRectF(64, 2.94, 62, 3.35), QStringLiteral("[version]"), true, Qt::AlignHCenter);
    versao.color = kCinzaEscuro;
    b.objects.push_back(versao);
    return b;
}

} // namespace

// The data band reuses faixaColunas without headings at size 9, so each row's cells share the
// heading cells' lefts and widths. Its name must stay MasterData1 for the footer's COUNT.
ReportDefinition Definicao_fr_dados(const TRecursosImplantacao &recursos)
{
    ReportDefinition d = definicaoBase(QStringLiteral("fr_dados"));
    d.pageHeaders.push_back(cabecalhoPagina(recursos));
    d.groupHeaders.push_back(cabecalhoGrupo());
    Band dados = faixaColunas(false, kNarrow9);
    dados.type = Band::Type::MasterData;
    dados.name = QStringLiteral("MasterData1");
    d.masterData.push_back(dados);
    d.pageFooters.push_back(rodape());
    return d;
}
