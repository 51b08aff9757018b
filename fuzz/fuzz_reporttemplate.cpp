// Report templates are files the user edits: any text must render or be refused with a
// ReportError, never crash or hang.

#include "reports/reportdata.h"
#include "reports/reporterror.h"
#include "reports/reportrender.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Data that a template can reach: a text value, a flag, and a dataset of three rows, each with a
// nested row.
ReportData sampleData()
{
    ReportData data;
    data.setText(QStringLiteral("Итого"), QStringLiteral("900.00"));
    data.setFlag(QStringLiteral("IsTree"), true);
    ReportDataset list({QStringLiteral("Название"), QStringLiteral("Сумма")});
    list.declareNested(QStringLiteral("Коэффициенты"), {QStringLiteral("Значение")});
    for (int i = 0; i < 3; ++i) {
        ReportRow row;
        // Angle brackets, an ampersand and guillemets give the renderer characters that may need
        // escaping.
        row.setText(QStringLiteral("Название"), QStringLiteral("Работа <%1> & «муфта»").arg(i));
        // Only the first row has the flag set, so both values of the flag occur in one dataset.
        row.setFlag(QStringLiteral("Раздел"), i == 0);
        ReportRow coefficient;
        coefficient.setText(QStringLiteral("Значение"), QStringLiteral("1.2"));
        row.addNested(QStringLiteral("Коэффициенты"), coefficient);
        list.append(row);
    }
    data.setDataset(QStringLiteral("Список"), list);
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    // Built once and shared by every run, since only the template text changes between inputs.
    static const ReportData data = sampleData();
    // Bytes that are not valid UTF-8 become replacement characters, so every input yields some
    // template text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
    try {
        (void)renderReport(text, data);
    } catch (const ReportError &) {
    }
    return 0;
}
