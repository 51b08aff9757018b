#pragma once

#include "settings/inifile.h"

#include <QString>

#include <span>

// The printouts of the program. The number is what callers pass to the report host; each names
// its template's folder under "Формы", its key in [Forms] and its built-in template.
namespace ReportKinds {
inline constexpr int Smeta = 1;          // "Смета"
inline constexpr int Raschet = 2;        // "Расчет стоимости"
inline constexpr int Catalog = 3;        // the catalog or a section of it
inline constexpr int Journal = 6;        // journal of estimates
inline constexpr int RBrigada = 7;       // register by brigades
inline constexpr int RCustomer = 8;      // register by customers
inline constexpr int OplataRashod = 9;   // payments and expenses of the journal's estimates
inline constexpr int Oplata = 10;        // payments of one estimate
inline constexpr int Rashod = 11;        // expenses of one estimate
} // namespace ReportKinds

// One report kind: its template folder, settings key and built-in template. Adding a printout
// is one row of the table in reportkind.cpp and one file resources/forms/<number>.html.
struct ReportKind
{
    int number;
    const char16_t *subfolder;            // under the forms folder: "Смета", "Журнал смет" ...
    const Setting<QString> *formsKey;     // its key in [Forms]
    // Under every page, "%1" standing for its number; none: the usual ReportDocument::defaultFooter().
    const char16_t *pageFooter = nullptr;

    // Every kind of the table, in the order of their numbers.
    static std::span<const ReportKind> all();
    // The kind of that number; nullptr for a number outside the table, which gets no template
    // handling and no key.
    static const ReportKind *find(int number);

    // The name of the default template file in the kind's folder.
    static QString defaultFileName() { return QStringLiteral("форма.html"); }

    // The kind's folder and its default template file, under the forms folder of the program.
    QString folder(const QString &formsDir) const;
    QString defaultFile(const QString &formsDir) const;

    // The resource of the template the program ships for the kind, ":/forms/<number>.html".
    QString builtInResource() const;
    // Its text; empty when the program was built without it.
    QString builtInTemplate() const;
};
