#pragma once

#include <QSettings>

// The user's own settings (the open dialog's last folder, the fault panel's height), in the
// desktop's usual place for them; never the INI beside the program, which holds the log switches.
QSettings userSettings();
