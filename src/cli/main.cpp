#include "Lote.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return Lote::executa(args, stdout, stderr);
}
