// The "Итого" panel under a list: each sum under its column, and a sum wider than its column shown
// whole where there is room to its left, or visibly cut where there is none.

#include "journal/footerbar.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A list of four columns with the footer under it, as the journal lays them out.
struct ListWithFooter
{
    QWidget window;
    QStandardItemModel model{3, 4};
    QTableView *list = new QTableView(&window);
    FooterBar *footer = new FooterBar(list->horizontalHeader(), &window);

    ListWithFooter()
    {
        list->setModel(&model);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(footer);
        window.resize(600, 300);
        for (int column = 0; column < 4; ++column)
            list->setColumnWidth(column, 120);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the list is not shown");
    }

    int textWidth(const QString &text) const
    {
        QFont bold = footer->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(text);
    }
};

} // namespace

class TestFooterBar : public QObject
{
    Q_OBJECT

private slots:
    void sumsUnderTheirColumnsAfterTheLabel()
    {
        ListWithFooter f;
        f.footer->setSums({{3, QStringLiteral("150.50")}, {2, QStringLiteral("30.00")}});
        const QList<FooterBar::PlacedText> placed = f.footer->placedTexts();
        QCOMPARE(placed.size(), 3);
        QCOMPARE(placed[0].text, QStringLiteral("Итого"));
        QCOMPARE(placed[1].text, QStringLiteral("30.00"));
        QCOMPARE(placed[2].text, QStringLiteral("150.50"));
        // Right-aligned inside its own column when it fits.
        QCOMPARE(placed[2].rect.width(), 120 - 3 - 4);
        // The cells are adjacent: one's right margin of 4, then the next one's left margin of 3.
        QCOMPARE(placed[2].rect.left(), placed[1].rect.right() + 1 + 4 + 3);
        QVERIFY(placed[2].alignment & Qt::AlignRight);
    }

    void wideSumReachesOverEmptyCells_data()
    {
        QTest::addColumn<int>("neighbour");  // the column of another sum; -1: none
        QTest::newRow("to the left, after the label") << -1;
        QTest::newRow("to the right, another sum before it") << 1;
    }

    void wideSumReachesOverEmptyCells()
    {
        QFETCH(int, neighbour);
        ListWithFooter f;
        f.list->setColumnWidth(1, 40);
        f.list->setColumnWidth(2, 40);
        const QString sum = QStringLiteral("32694963365.93");
        QHash<int, QString> sums{{2, sum}};
        if (neighbour >= 0)
            sums.insert(neighbour, QStringLiteral("1.00"));
        f.footer->setSums(sums);
        const QList<FooterBar::PlacedText> placed = f.footer->placedTexts();
        QCOMPARE(placed.last().text, sum);
        QVERIFY(placed.last().rect.width() >= f.textWidth(sum));
        const FooterBar::PlacedText &before = placed[placed.size() - 2];
        QVERIFY(before.rect.left() + f.textWidth(before.text) <= placed.last().rect.left());
    }

    void sumWithoutRoomIsVisiblyCut_data()
    {
        QTest::addColumn<bool>("sumBefore");  // another sum in the column just before it
        QTest::newRow("after the label") << false;
        QTest::newRow("between two sums") << true;
    }

    void sumWithoutRoomIsVisiblyCut()
    {
        QFETCH(bool, sumBefore);
        ListWithFooter f;
        f.list->setColumnWidth(0, 60);
        f.list->setColumnWidth(1, 30);
        f.list->setColumnWidth(2, 40);
        const QString sum = QStringLiteral("32694963365.93");
        QHash<int, QString> sums{{2, sum}, {3, QStringLiteral("2.00")}};
        if (sumBefore)
            sums.insert(1, QStringLiteral("1.00"));
        f.footer->setSums(sums);
        const QList<FooterBar::PlacedText> placed = f.footer->placedTexts();
        const FooterBar::PlacedText &cut = placed[placed.size() - 2];
        QVERIFY2(cut.text.startsWith(u'…'), qPrintable(cut.text));
        QVERIFY(sum.endsWith(cut.text.mid(1)));
        QVERIFY(f.textWidth(cut.text) <= cut.rect.width());
        const FooterBar::PlacedText &before = placed[placed.size() - 3];
        QCOMPARE(before.text, sumBefore ? QStringLiteral("1.00") : QStringLiteral("Итого"));
        QVERIFY(before.rect.left() + f.textWidth(before.text) <= cut.rect.left());
        QVERIFY(cut.rect.right() < placed.last().rect.left());
    }

    void hiddenColumnsHaveNoSum()
    {
        ListWithFooter f;
        f.list->setColumnHidden(2, true);
        f.footer->setSums({{2, QStringLiteral("1.00")}, {3, QStringLiteral("2.00")}});
        const QList<FooterBar::PlacedText> placed = f.footer->placedTexts();
        QCOMPARE(placed.size(), 2);
        QCOMPARE(placed.last().text, QStringLiteral("2.00"));
    }
};

QTEST_MAIN(TestFooterBar)
#include "tst_footerbar.moc"
