/*
 * Tests the library's system object: hexadecimal text encoding, Jalali date formatting, messages
 * and last error, its log file, the one-per-run global instance, and the date controls it creates
 * for line edits. DecodeStr and ShamsiDate report failure with an empty result and a set LastError
 * instead of throwing, so the tests clear LastError between checks to see each error fresh.
 */
#include "datalib/CSystem.h"

#include "support/Doubles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CSystemTest : public ::testing::Test {
protected:
    testing_support::ServiceDoubles services;
    datalib::CSystem system;
};

TEST_F(CSystemTest, EncodedTextsRoundTrip)
{
    // Empty text, ASCII, repeated letters, Persian text with multi-byte UTF-8 characters, and a
    // long text.
    const QString texts[] = {QString(), QStringLiteral("Tarvenix"), QStringLiteral("aaaaaaaa"),
                             QStringLiteral("رمز عبور ۱۲۳"), QString(300, QLatin1Char('x'))};
    for (const QString& text : texts) {
        const QString encoded = datalib::CSystem::EncodeStr(text);
        EXPECT_EQ(encoded, encoded.toUpper());
        // One hexadecimal pair per UTF-8 byte: 8 ASCII letters give 16 characters, 300 x give 600,
        // and each two-byte Persian letter gives four.
        EXPECT_EQ(encoded.size(), text.toUtf8().size() * 2);
        EXPECT_EQ(system.DecodeStr(encoded), text);
        EXPECT_EQ(system.DecodeStr(encoded.toLower()), text) << "lower-case hexadecimal is accepted";
    }
    EXPECT_TRUE(system.LastError().isEmpty());
}

TEST_F(CSystemTest, EncodingIsStable)
{
    // Stored passwords were written with this encoding: it must never change.
    EXPECT_EQ(datalib::CSystem::EncodeStr(QStringLiteral("Tarvenix")), QStringLiteral("F3A593887E563C0A"));
    // Spaces around the text are ignored on decode; six characters give three bytes.
    EXPECT_EQ(system.DecodeStr(QStringLiteral("  C6A682  ")), QStringLiteral("abc"));
    // Repeated characters do not show as repeated pairs.
    const QString repeated = datalib::CSystem::EncodeStr(QStringLiteral("aaaa"));
    // The first two pairs of aaaa differ, so the same byte does not always encode the same way.
    EXPECT_NE(repeated.mid(0, 2), repeated.mid(2, 2));
}

TEST_F(CSystemTest, MalformedEncodedTextIsAnErrorThatKeepsItsContentOutOfTheLog)
{
    // An odd length, non-hexadecimal letters and a space inside the text are each refused, unlike
    // spaces around it.
    const QString malformed[] = {QStringLiteral("ABC"), QStringLiteral("secretZZ"), QStringLiteral("12 34")};
    for (const QString& text : malformed) {
        // Log and error are cleared per case, so each check sees only the effects of this input.
        services.log.lines.clear();
        system.SetLastError(QString());
        EXPECT_EQ(system.DecodeStr(text), QString()) << text.toStdString();
        EXPECT_FALSE(system.LastError().isEmpty());
        for (const QString& line : services.log.lines)
            EXPECT_FALSE(line.contains(text)) << line.toStdString();
    }
}

TEST_F(CSystemTest, ShamsiDateFormats)
{
    struct Case {
        QDate date;
        int format;
        const char* expected;
    };
    // Format 0 is yymmdd, 1 yy/mm/dd, 2 yyyymmdd and 3 yyyy/mm/dd; 2021-03-21 is the first day of
    // 1400, and 2025-03-20 is day 30 of month 12 in the leap year 1403.
    const Case cases[] = {
        {QDate(2013, 9, 1), 0, "920610"},       {QDate(2013, 9, 1), 1, "92/06/10"},
        {QDate(2013, 9, 1), 2, "13920610"},     {QDate(2013, 9, 1), 3, "1392/06/10"},
        {QDate(2026, 12, 13), 0, "050922"},     {QDate(2026, 12, 13), 3, "1405/09/22"},
        {QDate(2021, 3, 21), 0, "000101"},      {QDate(2025, 3, 20), 3, "1403/12/30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system.ShamsiDate(c.date, c.format), QString::fromLatin1(c.expected))
            << c.date.toString(Qt::ISODate).toStdString() << " format " << c.format;
    EXPECT_TRUE(system.LastError().isEmpty());

    // An invalid QDate and an unknown format both give an empty text and set LastError.
    EXPECT_EQ(system.ShamsiDate(QDate(), 3), QString());
    EXPECT_FALSE(system.LastError().isEmpty());
    // Cleared so that the error from format 9 is shown to be set anew.
    system.SetLastError(QString());
    EXPECT_EQ(system.ShamsiDate(QDate(2013, 9, 1), 9), QString());
    EXPECT_FALSE(system.LastError().isEmpty());
}

TEST_F(CSystemTest, MessagesGoThroughTheMessageService)
{
    // MsgBox returns the scripted answer as the user's choice.
    services.messages.answers = {platform::mb::No};
    EXPECT_EQ(system.MsgBox(QStringLiteral("ادامه مي دهيد؟"), platform::mb::YesNo | platform::mb::Question,
                            QStringLiteral("توجه")),
              platform::mb::No);

    system.ShowError();  // no error yet: nothing shown
    system.SetLastError(QStringLiteral("Login failed for user 'Tarvenix'."));
    system.ShowError();

    ASSERT_EQ(services.messages.calls.size(), 2);
    EXPECT_EQ(services.messages.calls[0].prompt, QStringLiteral("ادامه مي دهيد؟"));
    // The expected raw value of YesNo | Question as passed above.
    EXPECT_EQ(services.messages.calls[0].flags, 36);
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("توجه"));
    EXPECT_EQ(services.messages.calls[1].prompt, QStringLiteral("Login failed for user 'Tarvenix'."));
    // Only the icon bits are checked: ShowError shows the last error as a critical message.
    EXPECT_EQ(services.messages.calls[1].flags & 0x70, platform::mb::Critical);
}

TEST(CSystemLog, WritesTheLibraryLogFileItIsGiven)
{
    // The fixed clock makes the time stamp on each line predictable.
    testing_support::FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(7, 0)));
    platform::ScopedService<platform::Clock> clockScope(clock);
    platform::FileTextLog log;
    platform::ScopedService<platform::TextLog> logScope(log);
    QTemporaryDir dir;

    datalib::CSystem system;
    // The file name is the system object's own setting; the file log installed above writes to it.
    system.SetLogFileName(dir.filePath(QStringLiteral("reports.log")));
    EXPECT_EQ(system.LogFileName(), dir.filePath(QStringLiteral("reports.log")));
    system.Log(QStringLiteral("opened"));
    system.Done();
    // Done called twice writes the release line only once.
    system.Done();

    QFile file(dir.filePath(QStringLiteral("reports.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line is the time stamp, a space and the text, and Done adds Library released.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("2026-12-13 07:00:00 opened\n2026-12-13 07:00:00 Library released\n"));
}

TEST(CSystemObject, OneObjectPerRun)
{
    // Passes only if no earlier test left an object created; the connection fixture releases its
    // object in its destructor.
    EXPECT_EQ(datalib::SystemObject(), nullptr);
    datalib::CSystem* first = datalib::CreateSystemObject();
    // A second create returns the existing object.
    EXPECT_EQ(datalib::CreateSystemObject(), first);
    EXPECT_EQ(datalib::SystemObject(), first);
    datalib::ReleaseSystemObject();
    EXPECT_EQ(datalib::SystemObject(), nullptr);
}

}  // namespace

#include "datalib/CDateCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

TEST(CDateCtrl, MakesAWindowsTextBoxADateField)
{
    testing_support::ServiceDoubles services;
    datalib::CSystem system;
    QLineEdit TxtTdate;
    // Declared after TxtTdate, so the control is destroyed before the box it is attached to.
    const std::unique_ptr<datalib::CDateCtrl> date = system.NewDateCtrl();
    EXPECT_EQ(date->Value(), QString()) << "nothing attached yet";
    // Attach takes the value as yymmdd and shows it as yyyy/mm/dd: 050922 shows as 1405/09/22.
    date->Attach(&TxtTdate, QStringLiteral("050922"));
    EXPECT_EQ(date->TextBox(), &TxtTdate);
    EXPECT_EQ(TxtTdate.text(), QStringLiteral("1405/09/22"));
    EXPECT_EQ(date->Value(), QStringLiteral("050922"));

    // A refused value leaves the previous one in place.
    EXPECT_FALSE(date->SetValue(QStringLiteral("041230"))) << "1404 is a common year";
    EXPECT_EQ(date->Value(), QStringLiteral("050922"));
    // The eight-digit yyyymmdd form is taken too: 13921230 is refused because 1392 is a common
    // year, 13911230 is accepted and kept as 911230.
    EXPECT_TRUE(date->SetValue(QStringLiteral("13921230")) == false);
    EXPECT_TRUE(date->SetValue(QStringLiteral("13911230")));
    EXPECT_EQ(date->Value(), QStringLiteral("911230"));

    // Shown and activated so that focus and key events reach the box.
    TxtTdate.show();
    QApplication::setActiveWindow(&TxtTdate);
    TxtTdate.setFocus();
    TxtTdate.selectAll();
    // A typed month without padding is accepted, Return takes the text, and the box then shows the
    // padded 1392/06/10.
    QTest::keyClicks(&TxtTdate, QStringLiteral("1392/6/10"));
    QTest::keyClick(&TxtTdate, Qt::Key_Return);
    EXPECT_EQ(date->Value(), QStringLiteral("920610"));
    EXPECT_EQ(TxtTdate.text(), QStringLiteral("1392/06/10"));
    EXPECT_TRUE(date->commit());
    EXPECT_EQ(date->errorText(), QString());
}

// A refused text is told by commit and its reason; the value stays the last good date
// until the text is a date again.
TEST(CDateCtrl, TellsARefusedTextAndWhy)
{
    testing_support::ServiceDoubles services;
    datalib::CSystem system;
    QLineEdit TxtTdate;
    const std::unique_ptr<datalib::CDateCtrl> date = system.NewDateCtrl();
    // commit returns false while no box is attached.
    EXPECT_FALSE(date->commit()) << "nothing attached";
    date->Attach(&TxtTdate, QStringLiteral("041229"));
    TxtTdate.setText(QStringLiteral("1404/12/30"));
    // The refused text does not replace the value, and errorText gives the reason.
    EXPECT_FALSE(date->commit());
    EXPECT_EQ(date->errorText(), QStringLiteral("روز 30 در اسفند 1404 وجود ندارد"));
    EXPECT_EQ(date->Value(), QStringLiteral("041229"));
    TxtTdate.setText(QStringLiteral("1403/12/30"));
    EXPECT_TRUE(date->commit());
    EXPECT_EQ(date->errorText(), QString());
    // An accepted commit clears the reason and takes the new date as the value.
    EXPECT_EQ(date->Value(), QStringLiteral("031230"));
}

}  // namespace
