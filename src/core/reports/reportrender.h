#pragma once

#include "reportdata.h"

#include <QString>

// Report templates are HTML with Mustache tags. Variables are read at the top level
// ({{Итого}}), a dataset's rows inside its section ({{#Список}}<tr><td>{{Название}}</td></tr>{{/Список}}),
// rows nested in a row inside a section of their own within it, and a flag decides whether a
// section shows ({{#IsTree}}...{{/IsTree}}, {{^IsTree}}...{{/IsTree}}). Values are HTML-escaped
// unless written {{{name}}}.

// The report's HTML. The template is first checked against the data it will be filled from:
// every tag closed, every section closed by its own name, and every name one that the data has
// where the tag stands (a field of the dataset whose section encloses it, a nested dataset, a
// variable or a dataset). Throws ReportError at the first fault, with its line and column.
QString renderReport(const QString &templateText, const ReportData &data);
