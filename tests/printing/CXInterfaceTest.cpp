/*
 * Checks how the interface object dresses the command buttons of a data view. For each known
 * command name, SetCommandProperties gives the button its icon from CommandIcon and copies the
 * caption, with access-key ampersands handled, into the tooltip unless a tooltip is already set.
 * It then clears the caption and sets the toolbutton style; only the two batch commands keep their
 * text. Unknown names, plain QToolButtons and null are left untouched. The helpers render icons to
 * ARGB32 images so pixels can be compared, and the CommandIcons tests check the fourteen pictures
 * and their right-to-left arrows.
 */
#include "printing/CXInterface.h"
#include "printing/CommandIcons.h"

#include "datalib/SarCommand.h"

#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rendering at size×size and converting to ARGB32 puts icons from different sources into one
// format, so QImage equality compares them pixel by pixel.
QImage iconImage(const QIcon& icon, int size = 16)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A pixel counts as opaque when its alpha is above 128.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// Opaque pixels per column, from the first occupied column to the last.
std::vector<int> occupiedColumns(const QImage& image)
{
    // Each column's opaque count is taken first; then the empty columns at both ends are trimmed.
    // For example, counts 0,0,3,5,0 become 3,5, so front() and back() are the outermost columns
    // that hold ink. An all-transparent image gives an empty vector.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += qAlpha(image.pixel(x, y)) > 128;
        columns.push_back(count);
    }
    while (!columns.empty() && columns.front() == 0)
        columns.erase(columns.begin());
    while (!columns.empty() && columns.back() == 0)
        columns.pop_back();
    return columns;
}

// Counts pixels whose alpha differs by more than 64. The loop uses a's size to index b as well, so
// b must be at least as large as a.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64;
    return count;
}

// Buttons are children of bar, so bar deletes them. system is destroyed before bar, because
// members are destroyed in reverse order of declaration.
class CXInterfaceTest : public ::testing::Test {
protected:
    // A command button as the data view makes it, with a Persian caption.
    datalib::SarCommand* command(const QString& name, const QString& caption)
    {
        // The object name becomes "cmd" followed by the command name, matching the button names
        // the data view makes.
        auto* button = new datalib::SarCommand(&bar);
        button->setObjectName(QStringLiteral("cmd") + name);
        button->setText(caption);
        return button;
    }

    QWidget bar;
    printing::CXInterface system;
};

// The table shows that Save and BatchSave share the mSave picture, and Abort and BatchAbort share
// F1. Only the two batch commands keep their caption and show text beside the icon. Next takes
// BACKOVER and Prev takes NextOver.
TEST_F(CXInterfaceTest, EveryCommandGetsItsPictureTooltipAndCaption)
{
    struct Case {
        const char* command;
        const char* resource;
        bool keepsCaption;
    };
    const Case cases[] = {
        {"Next", "BACKOVER", false},   {"Last", "SkipTop1", false},  {"Prev", "NextOver", false},
        {"First", "SkipTop2", false},  {"New", "mNew", false},       {"Edit", "mEdit", false},
        {"Delete", "XDel3", false},    {"Find", "mFind", false},     {"Filter", "mFilter", false},
        {"Refresh", "mDataeX", false}, {"Print", "mPrint", false},   {"Close", "mClose", false},
        {"Save", "mSave", false},      {"Abort", "F1", false},       {"BatchSave", "mSave", true},
        {"BatchAbort", "F1", true},
    };
    const QString caption = QStringLiteral("فرمان");
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.command);
        SCOPED_TRACE(c.command);
        datalib::SarCommand* button = command(name, caption);
        // The last argument is false here. The next test passes true together with a preset
        // tooltip.
        system.SetCommandProperties(&bar, button, name, false);

        EXPECT_EQ(iconImage(button->icon()), iconImage(printing::CommandIcon(QString::fromLatin1(c.resource))));
        EXPECT_EQ(button->toolTip(), caption);
        EXPECT_EQ(button->text(), c.keepsCaption ? caption : QString());
        EXPECT_EQ(button->toolButtonStyle(), c.keepsCaption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

// A tooltip that is already set survives, but the caption is still cleared. In the tooltip taken
// from a caption, a single ampersand is dropped, a doubled one becomes one ampersand, and a
// trailing one is dropped.
TEST_F(CXInterfaceTest, APresetTooltipStaysAndAccessKeysLeaveTheTooltip)
{
    datalib::SarCommand* save = command(QStringLiteral("Save"), QStringLiteral("ذخيره"));
    save->setToolTip(QStringLiteral("ذخيره تغييرات"));
    system.SetCommandProperties(&bar, save, QStringLiteral("Save"), true);
    EXPECT_EQ(save->toolTip(), QStringLiteral("ذخيره تغييرات"));
    EXPECT_EQ(save->text(), QString());

    const std::pair<const char*, const char*> captions[] = {
        {"&Print", "Print"},
        {"Print && Close", "Print & Close"},
        {"Print&", "Print"},
    };
    for (const auto& [caption, tooltip] : captions) {
        datalib::SarCommand* print = command(QStringLiteral("Print"), QString::fromLatin1(caption));
        system.SetCommandProperties(&bar, print, QStringLiteral("Print"), false);
        EXPECT_EQ(print->toolTip(), QString::fromLatin1(tooltip)) << caption;
    }
}

// Four calls must leave their buttons as they are. Export is not a known command. The lowercase
// "print" does not match, unlike CommandIcon lookups, which ignore case. A plain QToolButton is
// not a SarCommand. A null button must simply be accepted.
TEST_F(CXInterfaceTest, UnknownCommandsAndOtherButtonsStayAsTheyAre)
{
    datalib::SarCommand* exportButton = command(QStringLiteral("Export"), QStringLiteral("ارسال"));
    system.SetCommandProperties(&bar, exportButton, QStringLiteral("Export"), false);
    datalib::SarCommand* lowerCase = command(QStringLiteral("print"), QStringLiteral("چاپ"));
    system.SetCommandProperties(&bar, lowerCase, QStringLiteral("print"), false);

    auto* plain = new QToolButton(&bar);
    plain->setText(QStringLiteral("چاپ"));
    system.SetCommandProperties(&bar, plain, QStringLiteral("Print"), false);
    system.SetCommandProperties(&bar, nullptr, QStringLiteral("Print"), false);

    for (QToolButton* button : {static_cast<QToolButton*>(exportButton), static_cast<QToolButton*>(lowerCase), plain}) {
        EXPECT_TRUE(button->icon().isNull());
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->text().isEmpty());
    }
    // Each button keeps the style it had when made. A SarCommand here starts as text beside icon,
    // and a QToolButton starts as icon only.
    EXPECT_EQ(exportButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(plain->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// CommandIconNames must list fourteen names in this order. Every icon must be non-null and must
// render at 16, 24 and 32 pixels at exactly that size, with at least an eighth of its pixels
// opaque; at 32 that is 128 of 1024 pixels.
TEST(CommandIcons, FourteenDistinctVisiblePictures)
{
    const QStringList names = printing::CommandIconNames();
    EXPECT_EQ(names, QStringList({"BACKOVER", "SkipTop1", "NextOver", "SkipTop2", "mNew", "mEdit", "XDel3", "mFind",
                                  "mFilter", "mDataeX", "mPrint", "mClose", "mSave", "F1"}));
    std::vector<QImage> images;
    for (const QString& name : names) {
        const QIcon icon = printing::CommandIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (const int size : {16, 24, 32}) {
            const QImage image = iconImage(icon, size);
            EXPECT_EQ(image.size(), QSize(size, size)) << name.toStdString();
            EXPECT_GE(opaquePixels(image), size * size / 8) << name.toStdString() << " at " << size;
        }
        images.push_back(iconImage(icon));
    }
    // Every pair of 16-pixel renderings is compared, which for fourteen pictures is 91 pairs, so
    // no two commands look alike.
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << names[int(i)].toStdString() << " = " << names[int(j)].toStdString();

    EXPECT_TRUE(printing::CommandIcon(QStringLiteral("mExport")).isNull());
    EXPECT_TRUE(printing::CommandIcon(QString()).isNull());
    // Passes only if the lookup ignores case: "msave" must find the same picture as "mSave".
    EXPECT_EQ(iconImage(printing::CommandIcon(QStringLiteral("msave"))), iconImage(printing::CommandIcon("mSave")));
}

// Works on the column profiles of 32-pixel renderings. An arrow whose first column is more than
// three times thinner than its last points left.
TEST(CommandIcons, NavigationPointsTheRightToLeftWay)
{
    const QImage next = iconImage(printing::CommandIcon(QStringLiteral("BACKOVER")), 32);
    const QImage prev = iconImage(printing::CommandIcon(QStringLiteral("NextOver")), 32);
    const QImage last = iconImage(printing::CommandIcon(QStringLiteral("SkipTop1")), 32);
    const QImage first = iconImage(printing::CommandIcon(QStringLiteral("SkipTop2")), 32);

    // Next narrows to its point on the left; Prev on the right.
    const std::vector<int> nextColumns = occupiedColumns(next);
    // At least two columns are needed so that front() and back() are different columns.
    ASSERT_GE(nextColumns.size(), 2u);
    EXPECT_LT(nextColumns.front() * 3, nextColumns.back());
    const std::vector<int> prevColumns = occupiedColumns(prev);
    ASSERT_GE(prevColumns.size(), 2u);
    EXPECT_GT(prevColumns.front(), prevColumns.back() * 3);

    // Last stops at a bar on the left; First is its mirror image.
    const std::vector<int> lastColumns = occupiedColumns(last);
    ASSERT_FALSE(lastColumns.empty());
    // With at least 20 of the 32 pixels opaque in the first column, the picture starts with a
    // vertical bar.
    EXPECT_GE(lastColumns.front(), 20);
    // mirrored(true, false) flips the image left to right. Allowing 8 differing pixels lets mirror
    // pairs match despite small edge differences.
    EXPECT_LE(differingPixels(last.mirrored(true, false), first), 8);
    EXPECT_LE(differingPixels(next.mirrored(true, false), prev), 8);
}

}  // namespace
