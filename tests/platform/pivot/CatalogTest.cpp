// Loading cubes from their catalog: what is kept, what is dropped and why, and the
// cubes that are refused.

#include "StarFixture.h"

#include "platform/db/Session.h"
#include "platform/pivot/CubeCatalog.h"

using namespace platform::pivot;
using namespace pivot_test;

namespace {

using CatalogTest = StarFixture;

TEST_F(CatalogTest, KeepsTheGoodRowsAndListsTheBadOnes)
{
    const CubeLoad load = loadCube(*session(), QStringLiteral("Sales"));
    ASSERT_TRUE(load.cube) << load.error.toStdString();
    const CubeDef& cube = *load.cube;
    EXPECT_EQ(cube.factTable, QStringLiteral("FactSale"));
    EXPECT_EQ(cube.executor, Executor::InProcess);
    EXPECT_EQ(cube.timeFieldSet, QStringLiteral("D_Date"));

    QStringList sets;
    for (const CubeFieldSet& s : cube.fieldSets) {
        QStringList fields;
        for (const CubeField& f : s.fields)
            fields << f.name;
        sets << s.name + u'(' + fields.join(u',') + u')';
    }
    EXPECT_EQ(sets.join(u' '), QStringLiteral("D_Shop(Region,Branch) D_Date(Year,Month,Day) D_Product(Product)"));

    QStringList totals;
    for (const CubeTotal& t : cube.totals)
        totals << t.name + u':' + aggregateName(t.aggregate);
    EXPECT_EQ(totals.join(u' '),
              QStringLiteral("تعداد فروش:Sum ريال خالص فروش:Sum بهاي تمام شده:Sum موجودي:LastChild موجودي اول:FirstChild "
                             "تعداد مشتري:DistinctCount ميانگين تعداد:Avg تعداد رديف:Count كمترين مبلغ:Min "
                             "بيشترين مبلغ:Max سود ناويژه:Calculated درصد حاشيه سود:Calculated"));

    EXPECT_EQ(load.dropped.join(u'\n'), QStringLiteral("D_Product.Group: Invalid column name 'GroupName'.\n"
                                                        "D_Bad: Invalid object name '[NoDim]'.\n"
                                                        "مبلغ بد: Invalid column name 'NoColumn'.\n"
                                                        "نسبت, بد: the name holds a comma or a line break\n"
                                                        "ميانه: unknown aggregate 'Median'\n"
                                                        "تزريق: unexpected ';' at 4\n"
                                                        "نسبت گمشده: no total named 'ناموجود'\n"
                                                        "دور: it depends on itself"));
    // Nothing of the catalog ran as SQL: the facts are all there.
    EXPECT_EQ(session()->executeBatch(QStringLiteral("SELECT COUNT(*) FROM FactSale")).at(0).rows().at(0).at(0).toInt64(), 16);
}

TEST_F(CatalogTest, RefusesCubesThatCannotBeUsed)
{
    struct Case {
        QString cube;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("NoFacts"), QStringLiteral("مكعب NoFacts قابل استفاده نيست\nجدول حقايق Star..NoSuchTable خوانده "
                                                   "نمي شود: Invalid object name '[Star]..[NoSuchTable]'.")},
        {QStringLiteral("Injected"),
         QStringLiteral("مكعب Injected قابل استفاده نيست\nنام جدول حقايق نادرست است: FactSale; DROP TABLE FactSale")},
        {QStringLiteral("Missing"), QStringLiteral("مكعب Missing قابل استفاده نيست\nتعريف مكعب در كاتالوگ نيست")},
        {QStringLiteral("a,b"), QStringLiteral("مكعب a,b قابل استفاده نيست\nنام مكعب نادرست است")},
    };
    for (const Case& c : cases) {
        const CubeLoad load = loadCube(*session(), c.cube);
        EXPECT_FALSE(load.cube) << c.cube.toStdString();
        EXPECT_EQ(load.error, c.message);
    }
}

TEST_F(CatalogTest, AGarbageCatalogIsRefusedWithTheServersReason)
{
    session()->executeBatch(QStringLiteral("DROP TABLE CubeTotal"));
    const CubeLoad load = loadCube(*session(), QStringLiteral("Sales"));
    EXPECT_FALSE(load.cube);
    EXPECT_EQ(load.error, QStringLiteral("مكعب Sales قابل استفاده نيست\nInvalid object name 'CubeTotal'."));
}

}  // namespace
