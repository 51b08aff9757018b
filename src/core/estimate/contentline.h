#pragma once

#include "money/money.h"

#include <QString>
#include <Qt>

#include <optional>

class QSqlQuery;

// Line kinds of an estimate's content tree (and of the catalog tree).
namespace LineKind {
inline constexpr int Root = 1;         // the estimate itself, Id 1, "Смета"
inline constexpr int Sections = 2;     // a section holding sections
inline constexpr int Works = 3;        // a section holding works and materials
inline constexpr int Work = 4;         // a work or material: unit, quantity, price

inline bool isSection(int tip) { return tip == Root || tip == Sections || tip == Works; }

// The role in which the models of such trees give a row's kind.
inline constexpr int Role = Qt::UserRole + 1;
} // namespace LineKind

// One line of an estimate: a row of BContent.
struct ContentLine
{
    int idSmeta = 0;
    int id = 0;
    int parentD = 0;
    QString name;
    QString edIzm;
    std::optional<Money> kol;
    std::optional<Money> price;
    int tip = LineKind::Work;
    Money koef = Money::fromInt(1);
    Money koefOut = Money::fromInt(1);
    int idOrder = 0;

    bool operator==(const ContentLine &) const = default;

    // What the line passes up to its parent's Price: round4(Kol × Price × Koef) for a work or
    // material, round4(Koef × Price) for the root and sections. An empty value counts as 0.
    Money contribution() const;

    // The amounts shown for the line: plain floating point, rounded only when displayed.
    // "Стоимость": Koef × Price × KoefOut for a work or material, nothing otherwise.
    std::optional<double> priceK() const;
    // "Итого": Kol × Стоимость for a work or material, Koef × Price × KoefOut otherwise.
    double summa() const;
    // "Коэф": Koef when it is not 1.
    std::optional<Money> koefValue() const;

    // The fields of BContent in their fixed order, for select lists, and a line read from a
    // query that selected them first.
    static QString columns();
    static ContentLine fromQuery(const QSqlQuery &query);
};

// round4(a × b × c) with the product taken exactly.
Money round4Product(Money a, Money b, Money c);
