#pragma once

#include "reportdata.h"

#include <QHash>
#include <QString>

#include <memory>

// What a report's data offers a template at one level: the names it may use there (in the
// section of a dataset, or at the top level), what each of them is, and the same for the
// datasets nested in the rows. Made from the declared fields and from every row, so that a
// field set in some rows only is known for all of them.
struct ReportShape
{
    enum class Kind { Text, Flag, Dataset };

    QHash<QString, Kind> names;
    QHash<QString, std::shared_ptr<const ReportShape>> nested;

    static std::shared_ptr<const ReportShape> of(const ReportData &data);
};
