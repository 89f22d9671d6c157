#include "Lote.h"

#include <QByteArray>
#include <QList>

#include <csignal>

int main(int argc, char **argv)
{
    // A reader that closes the pipe must not end the run: later files still get their reports,
    // and the failed write gives exit status 74.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments' bytes, untouched: the file opened is the one the user named.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    return Lote::executa(args, stdout, stderr);
}
