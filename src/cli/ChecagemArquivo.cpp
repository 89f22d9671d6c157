#include "ChecagemArquivo.h"

#include "ConversaoLote.h"

#include "DestinoLote.h"
#include "PdfModule.h"
#include "PdfModuleLoader.h"
#include "ResumoJson.h"
#include "ResumoTexto.h"
#include "Spool.h"

#include "critique/RelatorioCritica.h"
#include "pipeline/CsvFalhas.h"
#include "pipeline/DetalheRecusa.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/AlunosImpressos.h"
#include "submission/CdsDados.h"
#include "support/PathText.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace Lote {

namespace {

std::function<void(const QString &)> g_aoComecarArquivo;

// Whether the system's reason is a resource the process or the machine ran short of.
bool faltaDeRecurso(const Falha &falha)
{
    const int erro = falha.erroSistema;
    return falha.codigo == Falha::Codigo::Memoria || erro == EMFILE || erro == ENFILE || erro == ENOMEM ||
           erro == EAGAIN;
}

// The printed outputs asked for, as the preview would export them.
int exporta(const TOpcoesLote &opcoes, const TCdsDados &cds_dados, const TResultadoArquivo &r, OutputStream &err)
{
    if (!cds_dados.TemRegistro()) {
        writeLine(err, MensagemSemAlunos());
        return Recusado;
    }
    const Resultado<const PdfModule *> modulo = PdfModuleLoader::module();
    if (!modulo) {
        writeLine(err, modulo.falha().mensagem);
        return RelatorioFalhou;
    }
    const PdfModule *pdf = *modulo;
    TAlunosImpressos alunos = AlunosImpressosDe(cds_dados);
    int status = SemFalhas;
    const std::pair<PdfModule::Tipo, QString> pedidos[] = {{PdfModule::Tipo::Listagem, opcoes.listagem},
                                                           {PdfModule::Tipo::FolhaRosto, opcoes.folhaRosto}};
    for (const auto &[tipo, saida] : pedidos) {
        if (saida.isEmpty())
            continue;
        if (const Feito gravado = pdf->exporta({tipo, r.estado.digital_signature, r.arquivo, saida}, alunos);
            !gravado) {
            writeLine(err, gravado.falha().mensagem);
            status = RelatorioFalhou;
        }
    }
    return status;
}

// The faults table of one file, fed while it loads: to its own file, put in place only when the
// load went through, or held back for the standard output. Nothing of a refused file is written.
class CsvLote
{
public:
    CsvLote(const TOpcoesLote &opcoes, const QString &arquivo, TDestinoLote &destino)
    {
        if (opcoes.csvNaSaida()) {
            m_escritor.emplace([this](std::string_view bytes) { return m_spool.append(bytes); });
            destino.enviaA([this](std::int64_t linha, const TNodeEstudante &r) { m_escritor->adicionar(linha, r); });
        } else if (!opcoes.csv.isEmpty()) {
            m_arquivo.emplace(csvDe(opcoes, arquivo));
            if (m_arquivo->abre())
                destino.enviaA([this](std::int64_t linha, const TNodeEstudante &r) { m_arquivo->adicionar(linha, r); });
        }
    }

    // After a load that went through: the table in place, or on out. Returns the exit status
    // this adds; r says where the table went or why it could not be written.
    int conclui(TResultadoArquivo &r, OutputStream *out, OutputStream &err)
    {
        if (m_arquivo) {
            const Feito gravado = m_arquivo->concluir();
            if (gravado) {
                r.csv = m_arquivo->caminho();
                return SemFalhas;
            }
            r.erroCsv = gravado.falha().mensagem;
            r.faltouRecurso = r.faltouRecurso || faltaDeRecurso(gravado.falha());
            writeLine(err, r.erroCsv);
            return RelatorioFalhou;
        }
        if (m_escritor && out) {
            Feito entregue = m_escritor->concluir();
            if (entregue)
                entregue = m_spool.copyTo(*out);
            if (entregue)
                return SemFalhas;
            // The rows could not be held back: the table on out is incomplete, out itself is sound.
            writeLine(err, QStringLiteral("Não foi possível guardar as falhas de %1 num arquivo temporário: %2")
                               .arg(r.arquivo, entregue.falha().mensagem));
            return RelatorioFalhou;
        }
        return SemFalhas;
    }

private:
    std::optional<TArquivoCsvFalhas> m_arquivo;
    Spool m_spool;
    std::optional<TEscritorCsvFalhas> m_escritor;
};

// A load that went through: the report in place, then the PDFs and the faults table.
void concluiCarga(TResultadoArquivo &r, const TOpcoesLote &opcoes, TRelatorioCritica &relatorio,
                  const TCdsDados &cds_dados, CsvLote &csv, OutputStream *csvOut, OutputStream &err)
{
    const QString nome = NomeRelatorioCritica(r.arquivo, r.estado.Str_CodEsc);
    // The name comes from the file's school code: known only now, checked only now.
    if (relatorio.registrosComErro() > 0) {
        if (const Feito livre = opcoes.arquivosDaExecucao.relatorio(nome); !livre) {
            r.erroRelatorio = livre.falha().mensagem;
            r.status = UsoIncorreto;
            writeLine(err, r.erroRelatorio);
            return; // nothing of this file written: its report, table and PDFs are dropped
        }
    }
    const Resultado<bool> escrito = relatorio.concluir(nome, r.estado.QtdRegistros, r.estado.QtdValidos);
    if (escrito) {
        if (*escrito)
            r.relatorio = nome;
        r.status = relatorio.registrosComErro() > 0 ? ComFalhas : SemFalhas;
    } else {
        r.erroRelatorio = escrito.falha().mensagem;
        r.faltouRecurso = faltaDeRecurso(escrito.falha());
        r.status = RelatorioFalhou;
        writeLine(err, r.erroRelatorio);
    }
    if (opcoes.exporta())
        r.status = qMax(r.status, exporta(opcoes, cds_dados, r, err));
    r.status = qMax(r.status, csv.conclui(r, csvOut, err));
}

// Loads and judges one file, then writes its summary; the report's temporary file lives only here.
// With paraConverter, a file refused as not UTF-8 gets no summary: false, it is to be converted.
bool carregaECritica(TResultadoArquivo &r, const TOpcoesLote &opcoes, OutputStream &out, OutputStream *csvOut,
                     OutputStream &err, bool paraConverter = false)
{
    // The report goes beside the file that was opened: the folder of the path as given.
    TRelatorioCritica relatorio(PathText::folderAsGiven(r.arquivo));
    TCdsDados cds_dados;
    TDestinoLote destino(relatorio, opcoes.json, opcoes.celulas, opcoes.exporta() ? &cds_dados : nullptr, r.estado);
    CsvLote csv(opcoes, r.dado, destino);
    // The steps over every file of the run get what they need of this one.
    if (!opcoes.entreArquivos.isEmpty() || !opcoes.cpfs.isEmpty() || !opcoes.resumo.isEmpty()) {
        r.coleta = std::make_shared<TColetaArquivo>(!opcoes.entreArquivos.isEmpty(), !opcoes.cpfs.isEmpty(),
                                                    !opcoes.resumo.isEmpty());
        destino.coletaEm(r.coleta.get());
    }
    const Feito carga = Carrega_Remessa(r.arquivo, r.estado, destino, {}, opcoes.assinatura());
    if (carga) {
        concluiCarga(r, opcoes, relatorio, cds_dados, csv, csvOut, err);
    } else if (carga.falha().codigo == Falha::Codigo::Ausente) {
        r.ausente = true;
        r.mensagem = carga.falha().mensagem;
        writeLine(err, r.mensagem);
        r.status = Recusado;
    } else if (paraConverter && carga.falha().codigo == Falha::Codigo::Conteudo &&
               DetalheDeNaoUtf8(carga.falha().detalhe)) {
        return false;
    } else { // refused or unreadable (never cancelled: no progress callback here)
        r.recusado = true;
        r.mensagem = carga.falha().mensagem;
        r.detalhe = carga.falha().detalhe;
        r.status = Recusado;
        r.faltouRecurso = faltaDeRecurso(carga.falha());
    }
    if (!opcoes.json) {
        imprimeTexto(out, r);
        return true;
    }
    imprimeJson(out, r, &destino.linhasComErro(), &destino.celulas());
    for (Spool *spool : {&destino.linhasComErro(), &destino.celulas()}) {
        if (spool->failed()) { // the lines could not be held back: the output is incomplete
            writeLine(err, QStringLiteral("Não foi possível guardar a saída de %1 num arquivo temporário: %2")
                               .arg(r.arquivo, spool->failure().mensagem));
            r.faltouRecurso = r.faltouRecurso || faltaDeRecurso(spool->failure());
            r.status = qMax(r.status, int(RelatorioFalhou));
        }
    }
    return true;
}

TResultadoArquivo resultadoVazio(const TArgumento &arquivo, const TOpcoesLote &opcoes)
{
    TResultadoArquivo r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = r.dado = PathText::absoluteAsGiven(arquivo.caminho);
    r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
    r.contaCpfs = !opcoes.entreArquivos.isEmpty();
    return r;
}

// --converter-utf8: a file already in UTF-8 is checked as it is (converting it would garble every
// accent); only one the load refuses as not UTF-8 is converted, and the copy checked in its place.
void converteECritica(TResultadoArquivo &r, const TArgumento &arquivo, const TOpcoesLote &opcoes, OutputStream &out,
                      OutputStream *csvOut, OutputStream &err)
{
    if (carregaECritica(r, opcoes, out, csvOut, err, true)) {
        if (!r.ausente && !r.recusado)
            writeLine(err, QStringLiteral("O arquivo %1 já está em UTF-8: criticado como está, sem cópia convertida.")
                               .arg(r.arquivo));
        return;
    }
    r = resultadoVazio(arquivo, opcoes);
    if (converte(r, opcoes, err))
        carregaECritica(r, opcoes, out, csvOut, err);
    else if (opcoes.json)
        imprimeJson(out, r, nullptr, nullptr);
    else
        imprimeTexto(out, r);
}

} // namespace

void aoComecarArquivoParaTestes(std::function<void(const QString &)> gancho)
{
    g_aoComecarArquivo = std::move(gancho);
}

TResultadoArquivo processa(const TArgumento &arquivo, const TOpcoesLote &opcoes, OutputStream &out,
                           OutputStream *csvOut, OutputStream &err)
{
    TResultadoArquivo r = resultadoVazio(arquivo, opcoes);
    const auto falhou = [&](const QString &mensagem, bool faltouRecurso) {
        // Nothing of the file is kept; its memory is back and the next file is checked.
        const QString caminho = r.arquivo;
        r = resultadoVazio(arquivo, opcoes);
        r.arquivo = caminho;
        r.recusado = true;
        r.mensagem = mensagem;
        r.status = RelatorioFalhou;
        r.faltouRecurso = faltouRecurso;
        writeLine(err, r.mensagem);
    };
    if (arquivo.perdeBytes) {
        r.recusado = true;
        r.mensagem = QStringLiteral("O nome do arquivo %1 não é UTF-8 válido e não pode ser aberto sem perda; "
                                    "renomeie-o.")
                         .arg(r.arquivo);
        writeLine(err, r.mensagem);
        r.status = Recusado;
    } else {
        try {
            if (g_aoComecarArquivo)
                g_aoComecarArquivo(r.arquivo);
            if (opcoes.converterUtf8.isEmpty())
                carregaECritica(r, opcoes, out, csvOut, err);
            else
                converteECritica(r, arquivo, opcoes, out, csvOut, err);
            out.flush();
            return r;
        } catch (const std::bad_alloc &) {
            falhou(MensagemSemMemoria(r.arquivo), true);
        } catch (const std::exception &e) {
            falhou(QStringLiteral("Erro inesperado ao criticar o arquivo %1: %2")
                       .arg(r.arquivo, QString::fromLocal8Bit(e.what())),
                   false);
        } catch (...) {
            falhou(QStringLiteral("Erro inesperado ao criticar o arquivo %1.").arg(r.arquivo), false);
        }
    }
    if (opcoes.json)
        imprimeJson(out, r, nullptr, nullptr);
    else
        imprimeTexto(out, r);
    out.flush();
    return r;
}

} // namespace Lote
