#pragma once

#include "inifile.h"

// Every key of korvena.ini that is read or written in more than one place, declared once.
namespace Settings {

// [NetWork]: where the database lies and how often lists re-read themselves. The default of
// PathToDB depends on the program folder (see ProgramFolders).
inline const Setting<QString> PathToDB{"NetWork", "PathToDB", QString()};
inline const Setting<bool> Refresh{"NetWork", "Refresh", false};
inline const Setting<int> PeriodRefresh{"NetWork", "PeriodRefresh", 60};
// A PostgreSQL server in place of the folder: its host (empty: the folder of PathToDB), port,
// database and user. The password is never stored here (see ServerSettings).
inline const Setting<QString> Server{"NetWork", "Server", QString()};
inline const Setting<int> Port{"NetWork", "Port", 5432};
inline const Setting<QString> ServerDatabase{"NetWork", "Database", QString()};
inline const Setting<QString> ServerUser{"NetWork", "User", QString()};

// [Forms]: the report templates chosen by the user, empty when none was chosen.
inline const Setting<QString> FormSmeta{"Forms", "frmSmeta", QString()};
inline const Setting<QString> FormRaschet{"Forms", "frmRaschet", QString()};
inline const Setting<QString> FormCatalog{"Forms", "frmCatalog", QString()};
inline const Setting<QString> FormJournal{"Forms", "frmJournal", QString()};
inline const Setting<QString> FormRBrigada{"Forms", "frmRBrigada", QString()};
inline const Setting<QString> FormRCustomer{"Forms", "frmRCustomer", QString()};
inline const Setting<QString> FormOplataRashod{"Forms", "frmOplataRashod", QString()};
inline const Setting<QString> FormOplata{"Forms", "frmOplata", QString()};
inline const Setting<QString> FormRashod{"Forms", "frmRashod", QString()};

// [Params]
inline const Setting<int> ValutaDefault{"Params", "ValutaDefault", 1};

// [EditSmeta]: the estimate editor.
inline const Setting<bool> OpenSplitter{"EditSmeta", "OpenSplitter", false};
inline const Setting<bool> EditGridLines{"EditSmeta", "chGridLines", true};
inline const Setting<bool> EditColorRows{"EditSmeta", "chColorRows", true};
inline const Setting<bool> EditPrintTree{"EditSmeta", "chPrintTree", true};
inline const Setting<bool> EditSumPropis{"EditSmeta", "chSumPropis", false};
inline const Setting<bool> EditShowCaptions{"EditSmeta", "chShowCaptions", false};
inline const Setting<bool> EditCallCatalog{"EditSmeta", "chCallCatalog", false};
inline const Setting<QString> EditListFont{"EditSmeta", "grListFont", QString()};
inline const Setting<QString> EditRasdelFont{"EditSmeta", "grRasdelFont", QString()};
inline const Setting<int> EditRasdelWidth{"EditSmeta", "grRasdelWidth", 200};
inline const Setting<int> EditRasdelNameWidth{"EditSmeta", "grRasdelNameWidth", 180};

// [Catalog]: the catalog window.
inline const Setting<bool> CatalogGridLines{"Catalog", "chGridLines", true};
inline const Setting<bool> CatalogColorRows{"Catalog", "chColorRows", true};
inline const Setting<bool> CatalogShowCaptions{"Catalog", "chShowCaptions", false};
inline const Setting<bool> CatalogPrintTree{"Catalog", "chPrintTree", true};
inline const Setting<QString> CatalogListFont{"Catalog", "grListFont", QString()};
inline const Setting<QString> CatalogTreeFont{"Catalog", "grRasdelFont", QString()};
inline const Setting<int> CatalogTreeWidth{"Catalog", "grRasdelWidth", 220};
inline const Setting<int> CatalogTreeNameWidth{"Catalog", "grRasdelNameWidth", 200};

// [Main]: the journal window.
inline const Setting<bool> MainFiltering{"Main", "chFiltering", true};
inline const Setting<bool> MainListFields{"Main", "chListFields", true};
inline const Setting<bool> MainItogo{"Main", "chItogo", false};
inline const Setting<bool> MainOplata{"Main", "chOplata", true};
inline const Setting<bool> MainRashod{"Main", "chRashod", true};
inline const Setting<bool> MainShowCaptions{"Main", "chShowCaptions", false};
inline const Setting<bool> MainSaveDB{"Main", "chSaveDB", false};
inline const Setting<QString> MainListFont{"Main", "ListFont", QString()};

} // namespace Settings
