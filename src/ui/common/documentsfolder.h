#pragma once

#include <QString>

// Where the program's file dialogs open: the user's documents folder, or the home folder when
// the system names one that does not exist (a dialog opened on a missing folder shows another
// one and proposes a path that cannot be written).
QString documentsFolder();
