// The product list as a subreport fed by SQL on its caller's session: its rows inside
// the parent's band, and a server that is gone told while the parent still prints.
#include "platform/db/Error.h"
#include "printing/DsrKalaName/DsrKalaName.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Parent builds a report with a title label in the page header and, in the report header, a
// subreport control at x=1000 that points to the product list. The list reads rows from the given
// session with a fixed SELECT over #Top10, and its two detail fields are bound to that query's
// columns.
struct Parent {
    Report report;
    printing::DsrKalaName list;
    Parent(db::Session* session)
    {
        report.PageHeader().height = 600;
        report.PageHeader().Add(ControlKind::Label, QStringLiteral("lblTitle"), 0, 0, 5000, 600).text =
            QStringLiteral("برنامه توليد");
        report.ReportHeader().height = 500;
        Control& sub = report.ReportHeader().Add(ControlKind::SubReport, QStringLiteral("SubReport1"), 1000, 0, 4000, 500);
        sub.subReport = &list;
        list.DataControl1.SetSource(session, QStringLiteral("SELECT TKalaCode, TKalaName FROM #Top10"));
        list.Detail().control(QStringLiteral("F_KalaCode"))->dataField = QStringLiteral("TKalaCode");
        list.Detail().control(QStringLiteral("F_KalaName"))->dataField = QStringLiteral("TKalaName");
    }
    // Collects, in order, the text items of one control on the first page only.
    QStringList texts(const QString& control) const
    {
        QStringList out;
        for (const PageItem& item : report.Pages().pages.at(0).items)
            if (item.control == control && item.kind == PageItem::Kind::Text)
                out << item.text;
        return out;
    }
};

// The fake session answers any batch with two product rows. The test checks that the SQL is sent
// exactly once and word for word, that the caption prints once, and that both rows print in their
// order.
TEST(DsrKalaName, ListsTheProductsItsCallerSelects)
{
    testing_support::FakeSessionScript script;
    script.onBatch = [](const QString&) {
        return std::vector<db::Recordset>{db::Recordset(
            {{QStringLiteral("TKalaCode"), db::Type::Text}, {QStringLiteral("TKalaName"), db::Type::Text}},
            {{db::Value::text(QStringLiteral("1010")), db::Value::text(QStringLiteral("شير پاستوريزه"))},
             {db::Value::text(QStringLiteral("2020")), db::Value::text(QStringLiteral("ماست"))}})};
    };
    testing_support::FakeSession session(script);
    Parent parent(&session);
    parent.report.Run(false);
    EXPECT_EQ(script.batches, QStringList{QStringLiteral("SELECT TKalaCode, TKalaName FROM #Top10")});
    EXPECT_EQ(parent.texts(QStringLiteral("Label1")), QStringList{QStringLiteral("نام كالا")});
    EXPECT_EQ(parent.texts(QStringLiteral("F_KalaCode")), (QStringList{QStringLiteral("1010"), QStringLiteral("2020")}));
    EXPECT_EQ(parent.texts(QStringLiteral("F_KalaName")),
              (QStringList{QStringLiteral("شير پاستوريزه"), QStringLiteral("ماست")}));
    // Placed inside the parent's control, below the page header.
    for (const PageItem& item : parent.report.Pages().pages.at(0).items)
        if (item.control == QLatin1String("F_KalaCode"))
            EXPECT_GE(item.rect.left(), 567 + 1000);
}

// Every batch throws a db::Error. Exactly one message must be shown: a fixed Persian prefix, a
// newline, then the error text. The parent's title and the subreport's caption still print, with
// no rows.
TEST(DsrKalaName, AServerThatIsGoneLeavesTheParent)
{
    // The doubles are created before the report runs so that the message prompt is captured.
    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    script.onBatch = [](const QString&) -> std::vector<db::Recordset> {
        throw db::Error(QStringLiteral("Server does not exist or access denied"));
    };
    testing_support::FakeSession session(script);
    Parent parent(&session);
    parent.report.Run(false);
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt,
              QStringLiteral("خطا در اتصال به سرور\nServer does not exist or access denied"));
    EXPECT_EQ(parent.texts(QStringLiteral("lblTitle")), QStringList{QStringLiteral("برنامه توليد")});
    EXPECT_EQ(parent.texts(QStringLiteral("Label1")), QStringList{QStringLiteral("نام كالا")}) << "its captions still";
    EXPECT_TRUE(parent.texts(QStringLiteral("F_KalaCode")).isEmpty());
}

}  // namespace
