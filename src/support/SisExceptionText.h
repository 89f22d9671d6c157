#pragma once

#include <QString>

// The part of the application's error interceptor that needs no window: what it logs, what it
// shows and whether the program should restart. The ui interceptor logs through Registrar,
// shows the returned text in a message box captioned "Exceção: " and ends with the silent abort.
class TSisException
{
public:
    // Logs the error to the daily log, keeps its cleaned text as the last intercepted error and
    // returns the text to show. classeSender is the class name of the object the error came from.
    static QString Registrar(const QString &classeSender, const QString &mensagemOriginal);

    // Cleaned message, replaced by a Portuguese explanation for the known connection failures.
    // Keeps the cleaned message as the last intercepted error.
    static QString TextoExibido(const QString &mensagemOriginal);
    static QString UltimoErro();

    // An error of this kind asks for the program to be started again.
    static bool PedeReinicio(const QString &mensagemOriginal);

    // The whole handler of the desktop program (defined in the ui library): logs through
    // Registrar, shows the text in a box captioned "Exceção: " (with the detail, when given, below
    // it and in the text the box copies) and restarts when asked. An expected situation (a file
    // refused or changed on disk) is shown under its own title, situacao, as a warning.
    static void OnException(const QString &classeSender, const QString &mensagemOriginal, const QString &detalhe = {},
                            const QString &situacao = {});
};
