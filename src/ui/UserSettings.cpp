/*
 * Opens the user's native per-user settings store under a fixed organisation and application name.
 */
#include "UserSettings.h"

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("cartelix"),
                     QStringLiteral("cartelix-critica"));
}
