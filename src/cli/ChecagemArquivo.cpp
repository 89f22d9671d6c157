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
bool faltaDeRecurso(int erro)
{
    return erro == EMFILE || erro == ENFILE || erro == ENOMEM || erro == EAGAIN;
}

// The same, read from a message that ends with the system's reason.
bool faltaDeRecurso(const QString &mensagem)
{
    for (const int erro : {EMFILE, ENFILE, ENOMEM}) {
        if (mensagem.endsWith(QString::fromLocal8Bit(std::strerror(erro))))
            return true;
    }
    return false;
}

// The printed outputs asked for, as the preview would export them.
int exporta(const TOpcoesLote &opcoes, const TCdsDados &cds_dados, const TResultadoArquivo &r, std::FILE *err)
{
    if (!cds_dados.TemRegistro()) {
        writeLine(err, MensagemSemAlunos());
        return Recusado;
    }
    const PdfModule *pdf = PdfModuleLoader::module();
    if (!pdf) {
        writeLine(err, PdfModuleLoader::error());
        return RelatorioFalhou;
    }
    TAlunosImpressos alunos = AlunosImpressosDe(cds_dados);
    int status = SemFalhas;
    const std::pair<PdfModule::Tipo, QString> pedidos[] = {{PdfModule::Tipo::Listagem, opcoes.listagem},
                                                           {PdfModule::Tipo::FolhaRosto, opcoes.folhaRosto}};
    for (const auto &[tipo, saida] : pedidos) {
        if (saida.isEmpty())
            continue;
        const QString erro = pdf->exporta({tipo, r.estado.digital_signature, r.arquivo, saida}, alunos);
        if (!erro.isEmpty()) {
            writeLine(err, erro);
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
    int conclui(TResultadoArquivo &r, OutputStream *out, std::FILE *err)
    {
        if (m_arquivo) {
            if (m_arquivo->concluir()) {
                r.csv = m_arquivo->caminho();
                return SemFalhas;
            }
            r.erroCsv = m_arquivo->erro();
            writeLine(err, r.erroCsv);
            return RelatorioFalhou;
        }
        if (m_escritor && out) {
            if (m_escritor->concluir() && m_spool.copyTo(out->file()))
                return SemFalhas;
            // The rows could not be held back: the table on out is incomplete, out itself is sound.
            writeLine(err, QStringLiteral("Não foi possível guardar as falhas de %1 num arquivo temporário: %2")
                               .arg(r.arquivo, m_spool.errorString()));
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
                  const TCdsDados &cds_dados, CsvLote &csv, OutputStream *csvOut, std::FILE *err)
{
    const QString nome = NomeRelatorioCritica(r.arquivo, r.estado.Str_CodEsc);
    // The name comes from the file's school code: known only now, checked only now.
    if (relatorio.registrosComErro() > 0) {
        if (const QString choque = opcoes.arquivosDaExecucao.choqueDoRelatorio(nome); !choque.isEmpty()) {
            r.erroRelatorio = choque;
            r.status = UsoIncorreto;
            writeLine(err, choque);
            return; // nothing of this file written: its report, table and PDFs are dropped
        }
    }
    if (relatorio.concluir(nome, r.estado.QtdRegistros, r.estado.QtdValidos))
        r.relatorio = nome;
    r.erroRelatorio = relatorio.erro();
    r.faltouRecurso = relatorio.falhou() && faltaDeRecurso(r.erroRelatorio);
    r.status = relatorio.falhou()                ? RelatorioFalhou
               : relatorio.registrosComErro() > 0 ? ComFalhas
                                                  : SemFalhas;
    if (relatorio.falhou())
        writeLine(err, r.erroRelatorio);
    if (opcoes.exporta())
        r.status = qMax(r.status, exporta(opcoes, cds_dados, r, err));
    r.status = qMax(r.status, csv.conclui(r, csvOut, err));
    r.faltouRecurso = r.faltouRecurso || (!r.erroCsv.isEmpty() && faltaDeRecurso(r.erroCsv));
}

// Loads and judges one file, then writes its summary; the report's temporary file lives only here.
void carregaECritica(TResultadoArquivo &r, const TOpcoesLote &opcoes, OutputStream &out, OutputStream *csvOut,
                     std::FILE *err)
{
    // The report goes beside the file that was opened: the folder of the path as given.
    TRelatorioCritica relatorio(PathText::folderAsGiven(r.arquivo));
    TCdsDados cds_dados;
    TDestinoLote destino(relatorio, opcoes.json, opcoes.celulas, opcoes.exporta() ? &cds_dados : nullptr, r.estado);
    CsvLote csv(opcoes, r.arquivo, destino);
    const TResultadoCarga carga = Carrega_Remessa(r.arquivo, r.estado, destino, {}, opcoes.assinatura());
    switch (carga.situacao) {
    case TResultadoCarga::Situacao::ArquivoAusente:
        r.ausente = true;
        r.mensagem = QStringLiteral("Arquivo não encontrado: ") + r.arquivo;
        writeLine(err, r.mensagem);
        r.status = Recusado;
        break;
    case TResultadoCarga::Situacao::Recusado:
    case TResultadoCarga::Situacao::ErroLeitura:
    case TResultadoCarga::Situacao::Cancelado: // never: no progress callback here
        r.recusado = true;
        r.mensagem = carga.mensagem;
        r.detalhe = carga.detalhe;
        r.status = Recusado;
        r.faltouRecurso = faltaDeRecurso(carga.erroSistema);
        break;
    case TResultadoCarga::Situacao::Carregado:
        concluiCarga(r, opcoes, relatorio, cds_dados, csv, csvOut, err);
        break;
    }
    if (!opcoes.json) {
        imprimeTexto(out, r);
        return;
    }
    imprimeJson(out, r, &destino.linhasComErro(), &destino.celulas());
    for (Spool *spool : {&destino.linhasComErro(), &destino.celulas()}) {
        if (spool->failed()) { // the lines could not be held back: the output is incomplete
            writeLine(err, QStringLiteral("Não foi possível guardar a saída de %1 num arquivo temporário: %2")
                               .arg(r.arquivo, spool->errorString()));
            r.faltouRecurso = r.faltouRecurso || faltaDeRecurso(spool->errorCode());
            r.status = qMax(r.status, int(RelatorioFalhou));
        }
    }
}

} // namespace

void aoComecarArquivoParaTestes(std::function<void(const QString &)> gancho)
{
    g_aoComecarArquivo = std::move(gancho);
}

TResultadoArquivo processa(const TArgumento &arquivo, const TOpcoesLote &opcoes, OutputStream &out,
                           OutputStream *csvOut, std::FILE *err)
{
    TResultadoArquivo r;
    // Absolute, but never cleaned: "link/../f.txt" is not "f.txt".
    r.arquivo = PathText::absoluteAsGiven(arquivo.caminho);
    r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
    const auto falhou = [&](const QString &mensagem, bool faltouRecurso) {
        // Nothing of the file is kept; its memory is back and the next file is checked.
        const QString caminho = r.arquivo;
        r = TResultadoArquivo();
        r.arquivo = caminho;
        r.pediuCsv = !opcoes.csv.isEmpty() && !opcoes.csvNaSaida();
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
            if (opcoes.converterUtf8.isEmpty() || converte(r, opcoes, err)) {
                carregaECritica(r, opcoes, out, csvOut, err);
                out.flush();
                return r;
            }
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
