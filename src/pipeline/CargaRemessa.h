#pragma once

#include "critique/ContextoRegras.h"
#include "submission/TNodeEstudante.h"
#include "support/Resultado.h"
#include "support/InputFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What a load leaves behind for the later commands (fields of the main window).
struct TEstadoRemessa
{
    std::int64_t QtdRegistros = 0;
    std::int64_t QtdValidos = 0;
    std::int32_t int_remessa = 0;
    QString Str_CodEsc;        // trimmed school code of the first line that has one
    QString digital_signature; // 49 characters, or empty
    QString caminhoPdf;        // default PDF target: the file with the extension .pdf
    InputFile::Stamp marcaArquivo; // the file as the load read it: an edit checks it is still so
};

// Where the records of a load go: the desktop program keeps them all, the batch command
// looks at each one and forgets it.
class TDestinoCarga
{
public:
    virtual ~TDestinoCarga() = default;
    // Storage for the next line's record, zero-filled.
    virtual TNodeEstudante &novoRegistro() = 0;
    // The record is complete: cut, duplicate flag set, validity decided. linha is the line it was
    // cut from (Windows-1252, at least the layout's columns), colunas the line's length.
    virtual void registroCarregado(TNodeEstudante &registro, bool valido, std::string_view linha,
                                   std::int64_t colunas) = 0;
    // Before the next line's record: the file offset where that line starts (a reader that comes
    // back for a few lines seeks there instead of counting line ends from the top).
    virtual void inicioDaLinha(std::int64_t byte) { (void)byte; }
    // The load failed or was cancelled after some lines: forget every record received.
    virtual void cargaDesfeita() = 0;
    // Every line went through (only after a successful load; never after cargaDesfeita).
    virtual void cargaConcluida() {}
};

// Called once per line before it is judged: lines done so far, the line's name (Windows-1252) and
// the part of the file's bytes taken so far (0 to 1, by the size it had when opened), so that a bar
// can move in step with the file whatever the lines' lengths. Answers whether to go on; false
// cancels the load, which then keeps nothing of the file.
using TProgressoCarga = std::function<bool(std::int64_t feitos, std::string_view nome, double lido)>;

// Where the file's bytes are read, hashed and decoded: on helper threads beside the pass, through
// Utf8LineReader::readDeviceBeside and its ChunkPipeline (the pass then costs little more than
// judging the lines), or on the pass's own thread (when every processor has a pass).
enum class TCalculoAssinatura { Paralelo, Sequencial };

// The load: signature, strict UTF-8, records, duplicate and school-code steps, validity test.
// One pass over the file's bytes. The path is taken as given (the window trims its label).
// The caller's thread runs it all, callbacks included; only the reading, hashing and decoding may move.
// Fails with Ausente (nothing at the path: nothing happened, nothing to say), Conteudo (not UTF-8, or
// no line: the message for the user, where and why in detalhe), Cancelada (the progress callback
// stopped it: nothing of the file was kept), or the reason the file could not be read.
Feito Carrega_Remessa(const QString &caminho, TEstadoRemessa &estado, TDestinoCarga &destino,
                      const TProgressoCarga &progresso = {},
                      TCalculoAssinatura assinatura = TCalculoAssinatura::Paralelo);

// One line (UTF-8 as stored, without its line end) as the load's reader hands it to the pass:
// Windows-1252, a '?' for a character the code page cannot hold, at least the layout's columns
// kept, and its length in characters. An edited line goes through the same decoding.
struct TLinhaLida
{
    std::string win1252;
    std::int64_t colunas = 0;
};
TLinhaLida leLinhaComoACarga(std::string_view utf8);

// The load's coarse validity test: which lines enter the valid-student table. The load reads the
// context once; the short form reads the clock and the regional settings at each call.
bool registroValido(const TNodeEstudante &registro, const TContextoRegras &contexto);
bool registroValido(const TNodeEstudante &registro);

// The path with the extension of its file name (from its last ".") replaced, or added.
QString TrocaExtensao(const QString &caminho, const QString &extensao);

// The file needed more memory than there was (std::bad_alloc during its load): what the user is told.
QString MensagemSemMemoria(const QString &caminho);

// "Este sistema suporta apenas arquivo no formato UTF8" followed by the path.
QString MensagemRecusaUtf8(const QString &caminho);
