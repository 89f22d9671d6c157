/*
 * Opens the user-scope settings store in the platform's native format.
 */
#include "Preferencias.h"

QSettings preferenciasDoUsuario()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("cartelix"),
                     QStringLiteral("cartelix-critica"));
}
