#include "Lote.h"

#include <QByteArray>
#include <QList>

int main(int argc, char **argv)
{
    // The arguments' bytes, untouched: the file opened is the one the user named.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    return Lote::executa(args, stdout, stderr);
}
