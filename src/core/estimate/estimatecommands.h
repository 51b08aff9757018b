#pragma once

#include "calculation.h"
#include "coefficients.h"
#include "contentline.h"
#include "journal/estimateheader.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;
class EstimateModel;

// The values of a work or material line that its dialog collects.
struct WorkValues
{
    QString name;
    QString edIzm;
    Money kol;
    Money price;
};

// One copied or cut work or material line with its coefficients, kept for pasting. It is emptied
// when an editing session opens, so a paste always lands in the estimate it came from.
struct LineClipboard
{
    int lineId = 0;  // 0: empty
    QString name;
    QString edIzm;
    std::optional<Money> kol;
    std::optional<Money> price;
    Money koef = Money::fromInt(1);
    QList<KoefRow> koefRows;

    bool isEmpty() const { return lineId == 0; }
};

// Every change of one estimate's content and header made in the estimate editor. Each command is
// one transaction: its lines, their coefficients and every ancestor's total change together or
// not at all. After the commit the model shows the change. A failed statement throws StoreError
// and leaves both the database and the model as they were.
//
// Totals are kept incrementally: a section's (and the root's) Price is the sum of what its
// children contribute, and a change of one contribution is passed up the chain of ancestors.
class EstimateCommands
{
public:
    EstimateCommands(Database &db, int smetaId, EstimateModel &model);

    // A copy takes over the lines and coefficients of another estimate with their keys and order.
    static void copyContent(Database &db, int sourceSmetaId, int smetaId);

    // Reads the header and every line of the estimate into the model. Both throw StoreError, and
    // change nothing, when another workstation has deleted the estimate.
    void reload();
    // Reads the header again (after the header dialog).
    void reloadHeader();

    int smetaId() const { return m_smetaId; }
    Database &db() { return m_db; }
    const EstimateModel &model() const { return m_model; }
    const EstimateHeader &header() const { return m_header; }

    // The root's Price × Koef, before and after the discount.
    Calculation::EstimateTotal total() const;
    Money totalBeforeDiscount() const { return total().beforeDiscount; }
    Money totalAfterDiscount() const { return total().afterDiscount; }

    void setDiscount(const std::optional<Money> &percent);
    void setVat(const std::optional<Money> &percent);
    void setValuta(int valuta);

    // Add while the root or a section of sections is current: a new section under it. Returns
    // the new line's Id.
    int addSection(int currentId, const QString &name, int tip);
    // Add while a section of works or a work is current: a new work in that section, last.
    int addWork(int currentId, const WorkValues &values);
    void editSection(int id, const QString &name);
    void editWork(int id, const WorkValues &values);
    // Deletes a line, or a section with everything below it, with their coefficients. Returns
    // the line the cursor goes to.
    int deleteLine(int id);

    const LineClipboard &clipboard() const { return m_clipboard; }
    void copy(int id);
    // Copy, then delete the line. Returns the line the cursor goes to.
    int cut(int id);
    // Puts the clipboard's line right after the current work, under the same parent, with fresh
    // keys for it and its coefficients. Returns the new line's Id.
    int paste(int currentId);

    // Swaps a line with its previous (next) sibling; false, and no statement, at the ends.
    bool moveUp(int id);
    bool moveDown(int id);

    // "Взять цену из каталога": a work's new unit price; nothing else of the line changes.
    void setPrice(int id, Money price);

    QList<KoefRow> coefficients(int lineId);
    // Each of these changes the coefficients of one line (row.idRec) and recalculates the line's
    // Koef, the KoefOut of everything below it and the totals. Each is refused, with nothing
    // written, when the line's coefficient would round to 0: addCoefficient and editCoefficient
    // then return 0, removeCoefficient false.
    // Adds row under the next free key and returns the key.
    int addCoefficient(KoefRow row);
    // Replaces the coefficient the window shows as `shown` with `edited` (the same key) and
    // returns the key.
    int editCoefficient(const KoefRow &shown, const KoefRow &edited);
    bool removeCoefficient(const KoefRow &shown);

private:
    // Deletes the stored coefficient the window shows as `shown`; refused when another
    // workstation has deleted or renamed it.
    void deleteShownCoefficient(const KoefRow &shown);
    // One field of the header; refused when another workstation has deleted the estimate.
    void updateHeaderField(const QString &update, const QVariant &value);
    // A line as the database holds it now: commands read what they change inside their
    // transaction, so a change made on another workstation is not overwritten.
    ContentLine stored(int id);
    // The same for the line the user acts on, refused unless it is still the line the window
    // shows (the same kind and name), and the estimates were not replaced since the last read.
    ContentLine storedAsShown(int id);
    // The change of a line's contribution passed up the chain of its ancestors: each stores
    // Price + delta and passes on the change of its own contribution. Returns the ancestors with
    // their new Price, already written.
    QList<ContentLine> passUp(int startParentId, Money newSum, Money oldSum);
    void writePrices(const QList<ContentLine> &lines);
    void insertRow(const ContentLine &line);
    LineClipboard clipboardOf(int id);
    // Deletes the line with everything below it and takes its sum off the sections above; their
    // new values. Inside the caller's transaction.
    QList<ContentLine> deleteStored(int id);
    // The same in the window, after the commit; the line the cursor goes to.
    int removeShown(int id, int neighbour, const QList<ContentLine> &ancestors);
    bool move(int id, bool up);
    // Gives the children of the parent that share the order orders of their own, from it on in
    // the order of their keys, and moves every later order of the estimate on to make room.
    // The lines given new orders, as stored now; none when fewer than two shared it.
    QList<ContentLine> untieOrder(int parentId, int order);
    bool recalculateCoefficient(int lineId, const std::function<void()> &writeRows);
    // The lines below a line whose coefficient changed, as stored now, with KoefOut taken again
    // from their parents; and the statements that store them.
    QList<ContentLine> withKoefOutBelow(const ContentLine &changed);
    void writeKoefOut(const ContentLine &changed, const QList<ContentLine> &below);

    Database &m_db;
    int m_smetaId;
    EstimateModel &m_model;
    EstimateHeader m_header;
    LineClipboard m_clipboard;
    qint64 m_replacementsSeen = 0;  // ReplacedEstimates::count at the last read
};
