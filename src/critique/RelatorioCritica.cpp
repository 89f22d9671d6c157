#include "RelatorioCritica.h"

#include "support/Txt.h"
#include "support/Win1252.h"

#include <QFileInfo>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

constexpr std::size_t kColunasRegua = 484;
constexpr std::size_t kLarguraLegenda = 84;
constexpr std::size_t kLimiteBuffer = 256 * 1024;
// A new report is readable by everyone, as a file created by the program normally would be.
constexpr QFile::Permissions kPermissoesNovas =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

struct Slot
{
    int coluna;    // grid column whose cell text fills the slot
    int largura;   // slot width; a longer text widens it
    bool esquerda; // left-aligned (blanks on the right)
    int pontos;    // full stops for an empty cell
    const char *titulo;
};

constexpr std::array<Slot, 18> kSlots = {{
    {0, 12, true, 12, "Cod_Esc"},
    {20, 21, true, 11, "CPF"},
    {1, 55, true, 55, "Nome"},
    {2, 55, true, 55, "Mae"},
    {4, 10, false, 10, "Sexo"},
    {5, 30, true, 30, "Curso"},
    {6, 10, false, 10, "Grau"},
    {7, 10, false, 10, "Serie"},
    {8, 10, false, 10, "Turno"},
    {9, 5, true, 5, "Turma"},
    {10, 12, true, 12, "Matricula"},
    {11, 17, false, 17, "Nascimento"},
    {12, 55, true, 55, "Endereço"},
    {13, 35, true, 35, "Bairro"},
    {14, 25, true, 25, "Cidade"},
    {15, 8, true, 8, "CEP"},
    {16, 10, true, 10, "Fone"},
    {21, 10, true, 10, "Cols"},
}};

constexpr std::array<const char *, 18> kLegenda = {
    "0  - ESCOLA DEVE SER INFORMADA E DEVER SER UM NUMERO INTEIRO",
    "1  - NOME DO ALUNO DEVE SER INFORMADO",
    "2  - NOME DA MAE DO ALUNO DEVER SER INFORMADO",
    "3  - SEXO DEVE SER INFORMADO E DEVE SER M OU F",
    "4  - CURSO DEVE SER INFORMADO",
    "5  - GRAU DEVE SER INFORMADO E PODE TER OS VALORES ATRIBUIDOS DE 1 A 3",
    "6  - SERIE/PERIODO DEVER SER INFORMADO E DEVE TER OS VALORES ATRIBUIDOS DE 1 A 9",
    "7  - TURNO DEVE SER INFORMADO E DEVE SER M OU V OU N OU I",
    "8  - MATRICULA DEVE SER INFORMADA",
    "9  - DATA DE NASCIMENTO DEVE SER INFORMADA E DEVE SER UMA DATA VALIDA COM 8 DIGITOS",
    "10 - ENDERECO DEVE SER INFORMADO",
    "11 - BAIRRO DEVE SER INFORMADO",
    "12 - CIDADE DEVE SER INFORMADA",
    "13 - NOME DO PAI INVALIDO",
    "14 - CPF É REQUERIDO",
    "15 - CPF DUPLICADO",
    "16 - CPF INVALIDO.",
    "17 - QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT",
};

std::string win1252(const char *utf8)
{
    const QByteArray bytes = Win1252::fromUnicode(QString::fromUtf8(utf8));
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string padded(const char *utf8, std::size_t largura)
{
    std::string linha = win1252(utf8);
    if (linha.size() < largura)
        linha.append(largura - linha.size(), ' ');
    return linha;
}

void appendSlot(std::string &linha, std::string_view texto, const Slot &slot)
{
    const std::size_t largura = std::size_t(slot.largura);
    const std::size_t falta = texto.size() < largura ? largura - texto.size() : 0;
    if (!slot.esquerda)
        linha.append(falta, ' ');
    linha.append(texto);
    if (slot.esquerda)
        linha.append(falta, ' ');
}

std::string regua()
{
    return std::string(kColunasRegua, '-');
}

std::string cabecalho()
{
    std::string texto;
    const auto linha = [&texto](std::string_view l) {
        texto.append(l);
        texto.append("\r\n");
    };
    linha(regua());
    linha("RELATORIO DE CRITICA");
    linha("OS ALUNOS ABAIXO RELACIONADOS ESTAO COM ALGUNS DOS CAMPOS OBRIGATORIOS SEM PREENCHIMENTO OU COM VALORES "
          "INVALIDOS.");
    linha("AO LADO DE CADA CAMPO SEM PREENCHIMENTO OU COM VALOR INVALIDO EXISTE UM NUMERO ENTRE PARENTESES QUE "
          "INDICA QUE VALOR DEVE SER CORRIGIDO.");
    linha("FAVOR OBSERVAR A LEGENDA NO RODAPE DESTE ARQUIVO E CORRIGIR OS VALORES INVALIDOS.");
    linha(regua());
    std::string titulos;
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (i > 0)
            titulos.push_back(' ');
        appendSlot(titulos, win1252(kSlots[i].titulo), kSlots[i]);
    }
    linha(titulos);
    linha(regua());
    return texto;
}

std::string numero(std::int64_t valor)
{
    char digitos[24];
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, valor).ptr;
    return std::string(digitos, fim);
}

std::string rodape(std::int64_t QtdRegistros, std::int64_t QtdValidos)
{
    std::string texto;
    const auto linha = [&texto](std::string_view l) {
        texto.append(l);
        texto.append("\r\n");
    };
    linha(regua());
    linha("LEGENDA EXPLICATIVA");
    linha(regua());
    for (const char *legenda : kLegenda)
        linha(padded(legenda, kLarguraLegenda));
    linha(regua());
    linha("TOTAL DE REGISTROS..: " + numero(QtdRegistros));
    linha("   REGISTROS OK.....: " + numero(QtdValidos));
    linha(win1252("   REGISTROS NÃO OK.: ") + numero(QtdRegistros - QtdValidos));
    linha(regua());
    linha(padded("OBS:", kLarguraLegenda));
    linha(regua());
    linha(padded(" A - CPF OBRIGATORIO COM 11 POSICOES", kLarguraLegenda));
    linha(padded(" B - O FORMATO DO ARQUIVO NAO ACEITA LINHAS EM BRANCO", kLarguraLegenda));
    linha(padded(" C - AS LINHAS DEVEM CONTER 375 COLUNAS", kLarguraLegenda));
    linha(regua());
    texto.append("\r\n"); // the report ends with one more line end
    return texto;
}

} // namespace

QString Verifica_Ponto(const QString &s, int iTam)
{
    return Txt.IsEmpty(s) ? QString(qMax(iTam, 0), u'.') : s;
}

std::string_view Verifica_Ponto(std::string_view s, int iTam)
{
    static const std::string pontos(256, '.');
    return Txt.IsEmpty(s) ? std::string_view(pontos).substr(0, std::size_t(qBound(0, iTam, 256))) : s;
}

QString NomeRelatorioCritica(const QString &caminhoRemessa, const QString &Str_CodEsc)
{
    const QFileInfo info(caminhoRemessa);
    const QString nome = QStringLiteral("CRITICA_") + Str_CodEsc + u'_' + info.fileName();
    return caminhoRemessa.left(caminhoRemessa.size() - info.fileName().size()) + nome;
}

TRelatorioCritica::TRelatorioCritica(QString pasta) : m_pasta(std::move(pasta))
{
    m_linha.reserve(1024);
}

TRelatorioCritica::~TRelatorioCritica()
{
    descartar();
}

bool TRelatorioCritica::adicionar(TNodeEstudante &registro)
{
    if (!Registro_Com_Erro(registro))
        return false;
    std::string_view textos[kQtdColunas];
    for (int coluna = 0; coluna < kQtdColunas; ++coluna)
        textos[coluna] = Texto_Celula(registro, coluna, m_celulas[coluna]);
    registro.boo_criticado = true;
    ++m_comErro;
    if (falhou())
        return true;
    if (!m_arquivo) {
        m_arquivo = std::make_unique<QTemporaryFile>(m_pasta + QStringLiteral("/.CRITICA_XXXXXX.tmp"));
        if (!m_arquivo->open()) {
            falha(m_arquivo->errorString());
            return true;
        }
        m_pendente = cabecalho();
    }
    m_linha.clear();
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (i > 0)
            m_linha.push_back(' ');
        appendSlot(m_linha, Verifica_Ponto(textos[kSlots[i].coluna], kSlots[i].pontos), kSlots[i]);
    }
    escreveLinha(m_linha);
    return true;
}

void TRelatorioCritica::escreveLinha(std::string_view linha)
{
    m_pendente.append(linha);
    m_pendente.append("\r\n");
    if (m_pendente.size() >= kLimiteBuffer)
        descarrega();
}

void TRelatorioCritica::descarrega()
{
    if (!m_arquivo || falhou() || m_pendente.empty())
        return;
    const qint64 tamanho = qint64(m_pendente.size());
    if (m_arquivo->write(m_pendente.data(), tamanho) != tamanho)
        falha(m_arquivo->errorString());
    m_pendente.clear();
}

void TRelatorioCritica::falha(const QString &motivo)
{
    m_erro = QStringLiteral("Não foi possível gravar o relatório de crítica na pasta %1: %2").arg(m_pasta, motivo);
    m_arquivo.reset(); // removes the temporary file
    m_pendente.clear();
}

bool TRelatorioCritica::concluir(const QString &Str_Nome_Crit, std::int64_t QtdRegistros, std::int64_t QtdValidos)
{
    if (m_comErro == 0 || falhou() || !m_arquivo)
        return false;
    m_pendente.append(rodape(QtdRegistros, QtdValidos));
    descarrega();
    if (falhou())
        return false;
    return colocaNoLugar(Str_Nome_Crit);
}

// Flushed to the disk first, then renamed over the report in one step.
bool TRelatorioCritica::colocaNoLugar(const QString &destino)
{
    // A NUL (from the school code) would cut the name short and replace another file.
    if (destino.contains(QChar(u'\0'))) {
        falha(QStringLiteral("o nome %1 contém um caractere nulo").arg(QString(destino).replace(QChar(u'\0'), u'?')));
        return false;
    }
    if (!m_arquivo->flush() || ::fsync(m_arquivo->handle()) != 0) {
        falha(m_arquivo->errorString());
        return false;
    }
    const QFile::Permissions anteriores = QFile::permissions(destino);
    m_arquivo->setPermissions(anteriores ? anteriores : kPermissoesNovas);
    m_arquivo->close();
    if (std::rename(QFile::encodeName(m_arquivo->fileName()).constData(), QFile::encodeName(destino).constData()) !=
        0) {
        m_erro = QStringLiteral("Não foi possível gravar o relatório de crítica %1: %2")
                     .arg(destino, QString::fromLocal8Bit(std::strerror(errno)));
        m_arquivo.reset();
        return false;
    }
    m_arquivo->setAutoRemove(false);
    m_arquivo.reset();
    return true;
}

void TRelatorioCritica::descartar()
{
    m_arquivo.reset(); // removes the temporary file
    m_pendente.clear();
}
