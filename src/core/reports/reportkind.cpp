/*
 * Holds the fixed table of report kinds and derives, from a kind's number and subfolder, its
 * template folder, default template file and built-in template resource.
 */
#include "reportkind.h"

#include "settings/settingkeys.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>

namespace {

// Rows are in ascending number order, which all() hands out as is; only the Journal row sets its
// own page footer.
const std::array<ReportKind, 9> Kinds{{
    {ReportKinds::Smeta, u"Смета", &Settings::FormSmeta},
    {ReportKinds::Raschet, u"Расчет стоимости", &Settings::FormRaschet},
    {ReportKinds::Catalog, u"Каталог", &Settings::FormCatalog},
    {ReportKinds::Journal, u"Журнал смет", &Settings::FormJournal, u"Стр. %1"},
    {ReportKinds::RBrigada, u"Реестр по бригадам", &Settings::FormRBrigada},
    {ReportKinds::RCustomer, u"Реестр по заказчикам", &Settings::FormRCustomer},
    {ReportKinds::OplataRashod, u"Оплата и расходы", &Settings::FormOplataRashod},
    {ReportKinds::Oplata, u"Оплата", &Settings::FormOplata},
    {ReportKinds::Rashod, u"Расходы", &Settings::FormRashod},
}};

} // namespace

std::span<const ReportKind> ReportKind::all()
{
    return Kinds;
}

const ReportKind *ReportKind::find(int number)
{
    // A linear search of the nine rows; a number missing from the table, such as 4 or 5, gives
    // nullptr.
    const auto found = std::find_if(Kinds.begin(), Kinds.end(), [number](const ReportKind &kind) {
        return kind.number == number;
    });
    return found != Kinds.end() ? &*found : nullptr;
}

QString ReportKind::folder(const QString &formsDir) const
{
    return QDir(formsDir).filePath(QString::fromUtf16(subfolder));
}

QString ReportKind::defaultFile(const QString &formsDir) const
{
    return QDir(folder(formsDir)).filePath(defaultFileName());
}

QString ReportKind::builtInResource() const
{
    return QStringLiteral(":/forms/%1.html").arg(number);
}

QString ReportKind::builtInTemplate() const
{
    QFile file(builtInResource());
    // A missing resource gives empty text rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
