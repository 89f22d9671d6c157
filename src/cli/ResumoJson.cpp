/*
 * Writes one file's result as a JSON object on a single line. The faulty line numbers from a spool
 * go between "[" and the closing "]}", and the cell lines are copied after it. When contaCpfs is
 * set, the value of cpfs_em_outros_arquivos is a marker byte pair, to be replaced once the count
 * over every file is known.
 */
#include "ResumoJson.h"

#include "JsonSaida.h"

#include <string>

namespace Lote {

namespace {

void jsonTextoOuNulo(std::string &out, const QString &texto)
{
    // An empty text becomes JSON null rather than an empty string.
    if (texto.isEmpty())
        out += "null";
    else
        Json::appendString(out, texto);
}

std::string numero(std::int64_t n) { return std::to_string(n); }

} // namespace

void imprimeJson(OutputStream &out, const TResultadoArquivo &r, Spool *linhasComErro, Spool *celulas)
{
    std::string j = "{\"arquivo\":";
    Json::appendString(j, r.arquivo);
    j += ",\"recusado\":";
    // A missing file is reported as refused too.
    j += (r.recusado || r.ausente) ? "true" : "false";
    j += ",\"mensagem\":";
    jsonTextoOuNulo(j, r.mensagem);
    if (!r.detalhe.isEmpty()) {
        j += ",\"detalhe\":";
        Json::appendString(j, r.detalhe);
    }
    j += ",\"total\":" + numero(r.estado.QtdRegistros);
    j += ",\"validos\":" + numero(r.estado.QtdValidos);
    j += ",\"invalidos\":" + numero(r.estado.QtdRegistros - r.estado.QtdValidos);
    j += ",\"remessa\":" + numero(r.estado.int_remessa);
    j += ",\"cod_esc\":";
    Json::appendString(j, r.estado.Str_CodEsc);
    j += ",\"assinatura\":";
    jsonTextoOuNulo(j, r.estado.digital_signature);
    j += ",\"relatorio\":";
    jsonTextoOuNulo(j, r.relatorio);
    if (r.pediuCsv) {
        j += ",\"csv\":";
        jsonTextoOuNulo(j, r.csv);
    }
    if (r.contaCpfs) {
        j += ",\"cpfs_em_outros_arquivos\":";
        j += kMarcaCpfs;
        j += kCpfsJson;
    }
    j += ",\"linhas_com_erro\":[";
    // The object's head goes out first, so the spooled numbers land inside the open array.
    out.write(j);
    // A spool that cannot be read back keeps its failure; the caller reports it after the summary.
    if (linhasComErro)
        (void)linhasComErro->copyTo(out);
    out.write("]}\n");
    if (celulas)
        (void)celulas->copyTo(out);
}

} // namespace Lote
