/*
 * Checks the field caption dictionary and DefineFieldCaptions, which hands each entry to a
 * callback. RecordedCalls captures the callback's arguments in order, and the first two tests
 * compare them with the dictionary, twice, so a repeated definition gives the same 448 calls. The
 * other tests check the dictionary itself: its split into 61 table groups with their prefix rules,
 * and names kept exactly as written, including three with a trailing space. They also check a set
 * of captions given in full, where empty captions may occur, and that every caption is Persian
 * text in Arabic letter forms.
 */
#include "app/FieldCaptions.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

namespace {

// Reads this file's UTF-8 literals into QString.
QString u8s(const char* text)
{
    return QString::fromUtf8(text);
}

struct Call {
    QString field;
    QString caption;
};

// Calls DefineFieldCaptions once and returns every field and caption pair in call order; each call
// starts a new list, so nothing carries over between rounds.
std::vector<Call> RecordedCalls()
{
    std::vector<Call> calls;
    app::DefineFieldCaptions([&calls](const QString& field, const QString& caption) {
        calls.push_back({field, caption});
    });
    return calls;
}

TEST(DefineFieldCaptions, Calls448TimesFromTheFirstEntryToTheLast)
{
    const std::vector<Call> calls = RecordedCalls();
    ASSERT_EQ(calls.size(), 448u);
    // The first entry has an empty caption; the second is the first with text.
    EXPECT_EQ(calls.front().field, u8s("aAnbar.AnbarSN"));
    EXPECT_EQ(calls.front().caption, QString());
    EXPECT_EQ(calls[1].field, u8s("aAnbar.AnbarCode"));
    EXPECT_EQ(calls[1].caption, u8s("كد انبار"));
    EXPECT_EQ(calls.back().field, u8s("_vw_KalaSearch.Status"));
    EXPECT_EQ(calls.back().caption, u8s("وضعيت"));
}

TEST(DefineFieldCaptions, PassesTheDictionaryInOrderEveryTime)
{
    const QList<app::FieldCaption>& dictionary = app::FieldCaptionDictionary();
    ASSERT_EQ(dictionary.size(), 448);
    // Two rounds show that a second definition passes the same entries again, rather than none or
    // different ones.
    for (int round = 0; round < 2; ++round) {
        const std::vector<Call> calls = RecordedCalls();
        ASSERT_EQ(calls.size(), 448u);
        for (int i = 0; i < 448; ++i) {
            EXPECT_EQ(calls[i].field, dictionary[i].field) << i;
            EXPECT_EQ(calls[i].caption, dictionary[i].caption) << i;
        }
    }
}

// Which names of a group carry the table as prefix.
enum class Prefixed { FirstOnly, FirstTwo, All };

// A run of consecutive dictionary entries: its first name, its length, and how many leading names
// carry the table prefix.
struct Group {
    const char* firstField;
    int count;
    Prefixed prefixed;
};

// Listed in dictionary order; the counts add up to 448, and each group starts where the previous
// one ended. One first name keeps its trailing space, as the dictionary writes it.
const Group kGroups[] = {
    {"aAnbar.AnbarSN", 4, Prefixed::FirstTwo},
    {"aKala.KalaCode", 9, Prefixed::FirstOnly},
    {"aGorooheKala.GorooheKalaCode", 2, Prefixed::FirstOnly},
    {"aNoeKala.NoeKalaCode", 2, Prefixed::FirstOnly},
    {"aVahedeSanjesh.VahedeSanjeshCode", 2, Prefixed::FirstOnly},
    {"aTarafeSanad.TarafeSanadCode", 9, Prefixed::FirstOnly},
    {"pFactory.FactorySN", 6, Prefixed::FirstOnly},
    {"tTadarokat.TadarokatSN", 4, Prefixed::All},
    {"tTKhadamat.TKhadamatSN", 2, Prefixed::All},
    {"tPKhadamat.PKhadamatSN", 2, Prefixed::All},
    {"tPeymankar.PeymankarSN", 16, Prefixed::All},
    {"tPeymankarXPKhadamat.PeymankarXPKhadamatSN", 3, Prefixed::All},
    {"tSakhtar.SakhtarSN", 8, Prefixed::All},
    {"tSakhtarHa.SakhtarHaSN", 4, Prefixed::All},
    {"tGhaleb.GhalebSN", 20, Prefixed::All},
    {"tHazinehGhaleb.HazinehGhalebSN", 9, Prefixed::All},
    {"tGhalebXPeymankar.GhalebXPeymankarSN", 6, Prefixed::All},
    {"tTolidateGhaleb.TolidateGhalebSN", 4, Prefixed::All},
    {"tHazineh.HazinehSN", 11, Prefixed::All},
    {"tGharardad.GharardadSN", 10, Prefixed::All},
    {"tGharardadHa.GharardadHaSN", 7, Prefixed::All},
    {"tGharardadHaXSanad.GharardadHaXSanadSN ", 7, Prefixed::All},
    {"tZamanbandieTahvil.ZamanbandieTahvilSN", 4, Prefixed::All},
    {"tZarfiateTolid.ZarfiateTolidSN", 5, Prefixed::All},
    {"tFactor.FactorSN", 11, Prefixed::All},
    {"tFactorHa.FactorHaSN", 9, Prefixed::All},
    {"tHazinehFactor.HazinehFactorSN", 9, Prefixed::All},
    {"tAvarezeFactor.AvarezeFactorSN", 4, Prefixed::All},
    {"tNoeAvarez.NoeAvarezSN", 3, Prefixed::All},
    {"tDarkhast.DarkhastSN", 15, Prefixed::All},
    {"tDarkhastHa.DarkhastHaSN", 13, Prefixed::All},
    {"tMojavez.MojavezSN", 17, Prefixed::All},
    {"tMojavezHa.MojavezHaSN", 8, Prefixed::All},
    {"tSefaresh.SefareshSN", 12, Prefixed::All},
    {"tSefareshHa.SefareshHaSN", 11, Prefixed::All},
    {"tSefareshXMarahel.SefareshXMarahelSN", 6, Prefixed::All},
    {"tGharardadXParam.GharardadXParamSN", 4, Prefixed::All},
    {"tGharardadHaXParam.GharardadHaXParamSN", 4, Prefixed::All},
    {"tZamanbandiePardakht.ZamanbandiePardakhtSN", 9, Prefixed::All},
    {"tGharardadParam.GharardadParamSN", 3, Prefixed::All},
    {"tAvarezeGharardad.AvarezeGharardadSN", 4, Prefixed::All},
    {"tFactorHaXSanad.FactorHaXSanadSN", 7, Prefixed::All},
    {"tFactorHaAmaliat.FactorHaAmaliatSN", 5, Prefixed::All},
    {"tErsalDaryaft.ErsalDaryaftSN", 9, Prefixed::All},
    {"tErsalDaryaftHa.ErsalDaryaftHaSN", 7, Prefixed::All},
    {"tElameErsalDaryaft.ElameErsalDaryaftSN", 5, Prefixed::All},
    {"tMojoodiePeymankar.MojoodiePeymankarSN", 4, Prefixed::All},
    {"tMojoodiePeymankarHa.MojoodiePeymankarHaSN", 4, Prefixed::All},
    {"tNoeGharardad.NoeGharardadSN", 2, Prefixed::All},
    {"tNoeAmaliat.NoeAmaliatSN", 4, Prefixed::All},
    {"tDarkhastCheck.DarkhastCheckSN", 16, Prefixed::All},
    {"tDarkhastCheckHa.DarkhastCheckHaSN", 6, Prefixed::All},
    {"tMoshakhaseGhaleb.MoshakhaseGhalebSN", 5, Prefixed::All},
    {"tMarahelSefaresh.MarahelSefareshSN", 5, Prefixed::All},
    {"tTadarokatXPeymankar.TadarokatXPeymankarSN", 4, Prefixed::All},
    {"tTankhah.TankhahSN", 6, Prefixed::All},
    {"tTankhahHa.TankhahHaSN", 4, Prefixed::All},
    {"tNoeFactor.NoeFactorSN", 10, Prefixed::All},
    {"tNoeFactorXTadarokat.NoeFactorXTadarokatSN", 10, Prefixed::All},
    {"tZamanBandieErsal.ZamanBandieErsalSN", 6, Prefixed::All},
    {"_vw_KalaSearch.KalaSN", 31, Prefixed::All},
};

TEST(FieldCaptionDictionary, Has61GroupsWithTheirPrefixRules)
{
    const QList<app::FieldCaption>& dictionary = app::FieldCaptionDictionary();
    ASSERT_EQ(std::size(kGroups), 61u);
    int start = 0;
    for (const Group& group : kGroups) {
        const QString first = u8s(group.firstField);
        // Text up to and including the first dot: aAnbar.AnbarSN gives aAnbar. as the prefix.
        const QString tablePrefix = first.left(first.indexOf(QLatin1Char('.')) + 1);
        // For the aAnbar group of 4 with FirstTwo, entries 0 and 1 must start with aAnbar. and
        // entries 2 and 3 must have no dot at all.
        const int prefixedCount = group.prefixed == Prefixed::All ? group.count
                                  : group.prefixed == Prefixed::FirstTwo ? 2
                                                                          : 1;
        // Stops before indexing past the end if the group counts outgrow the dictionary.
        ASSERT_LE(start + group.count, dictionary.size()) << group.firstField;
        EXPECT_EQ(dictionary[start].field, first);
        for (int i = 0; i < group.count; ++i) {
            const QString& field = dictionary[start + i].field;
            if (i < prefixedCount) {
                EXPECT_TRUE(field.startsWith(tablePrefix)) << group.firstField << " entry " << i << ": "
                                                           << field.toStdString();
                // Exactly one dot, so a prefixed name is table.column and nothing deeper.
                EXPECT_EQ(field.count(QLatin1Char('.')), 1) << field.toStdString();
            } else {
                EXPECT_FALSE(field.contains(QLatin1Char('.'))) << group.firstField << " entry " << i << ": "
                                                               << field.toStdString();
            }
        }
        start += group.count;
    }
    EXPECT_EQ(start, 448);
    EXPECT_EQ(dictionary.size(), 448);
}

TEST(FieldCaptionDictionary, NamesPassedAsWritten)
{
    const QList<app::FieldCaption>& dictionary = app::FieldCaptionDictionary();
    ASSERT_EQ(dictionary.size(), 448);
    // Indices follow from the group counts: aAnbar fills 0 to 3, aKala 4 to 12, and the three
    // two-entry groups plus the nine of aTarafeSanad end at 27, so pFactory starts at 28. Entries
    // 140 to 142 keep their trailing space.
    const std::pair<int, const char*> cases[] = {
        {0, "aAnbar.AnbarSN"},
        {1, "aAnbar.AnbarCode"},
        {2, "Dsc"},
        {3, "Address"},
        {4, "aKala.KalaCode"},
        {5, "Dsc"},
        {12, "IsActive"},
        {13, "aGorooheKala.GorooheKalaCode"},
        {14, "Dsc"},
        {27, "MarkazeArzeshID"},
        {28, "pFactory.FactorySN"},
        {29, "Name"},
        {33, "Description"},
        {34, "tTadarokat.TadarokatSN"},
        {35, "tTadarokat.TadarokatNO"},
        {57, "tPeymankar.Res1f"},
        {121, "tHazineh.IN_Ghaleb"},
        {140, "tGharardadHaXSanad.GharardadHaXSanadSN "},
        {141, "tGharardadHaXSanad.GharardadHaID "},
        {142, "tGharardadHaXSanad.RadifeSanadID "},
        {143, "tGharardadHaXSanad.AnbarID"},
        {146, "tGharardadHaXSanad.Meghdar"},
        {321, "tErsalDaryaftHa.KalaID"},
        {417, "_vw_KalaSearch.KalaSN"},
        {429, "_vw_KalaSearch.ACC_DET_CODE"},
        {447, "_vw_KalaSearch.Status"},
    };
    for (const auto& [index, field] : cases)
        EXPECT_EQ(dictionary[index].field.toStdString(), field) << index;
}

TEST(FieldCaptionDictionary, OnlyThreeNamesEndInASpace)
{
    // A name that differs from its trimmed form has whitespace at one end; exactly these three are
    // expected, in dictionary order.
    QStringList padded;
    for (const app::FieldCaption& entry : app::FieldCaptionDictionary())
        if (entry.field != entry.field.trimmed())
            padded << entry.field;
    EXPECT_EQ(padded, QStringList({u8s("tGharardadHaXSanad.GharardadHaXSanadSN "),
                                   u8s("tGharardadHaXSanad.GharardadHaID "),
                                   u8s("tGharardadHaXSanad.RadifeSanadID ")}));
}

// Consecutive entries from start, each with its expected field and caption.
struct GivenGroup {
    int start;
    std::vector<std::pair<const char*, const char*>> entries;
};

TEST(FieldCaptionDictionary, GivenCaptionsExactly)
{
    const GivenGroup groups[] = {
        {0,
         {{"aAnbar.AnbarSN", ""},
          {"aAnbar.AnbarCode", "كد انبار"},
          {"Dsc", "نام انبار"},
          {"Address", "آدرس"}}},
        {4,
         {{"aKala.KalaCode", "كد كالا"},
          {"Dsc", "شرح كالا"},
          {"VahedeSanjeshID", "كد واحدسنجش"},
          {"GorooheKalaID", "كد گروه كالا"},
          {"NoeKalaID", "كد نوع كالا"},
          {"NoeAmaliat", "نوع عمليات"},
          {"Moshakhasat", "مشخصات فني"},
          {"ManbaeTahiyeh", "منبع تهيه"},
          {"IsActive", "وضعيت"}}},
        {28,
         {{"pFactory.FactorySN", ""},
          {"Name", "كارخانه"},
          {"Identifier", "شناسه"},
          {"FactoryCode", "كد كارخانه"},
          {"Address", "آدرس"},
          {"Description", "توضيحات"}}},
        {34,
         {{"tTadarokat.TadarokatSN", ""},
          {"tTadarokat.TadarokatNO", "كد تداركات"},
          {"tTadarokat.Sharh", "نام تداركات"},
          {"tTadarokat.Identifier", "كد مشخصه"}}},
        {42,
         {{"tPeymankar.PeymankarSN", ""},
          {"tPeymankar.Sharh", "پيمانكار"},
          {"tPeymankar.PeymankarNo", "شماره"},
          {"tPeymankar.IsPeymankar", "پيمانكار"},
          {"tPeymankar.IsForooshandeh", "فروشنده"},
          {"tPeymankar.IsECoder", "صادركننده كد اقتصادي"},
          {"tPeymankar.Daftar", "آدرس دفتر"},
          {"tPeymankar.Karkhaneh", "آدرس كارخانه"},
          {"tPeymankar.MasoolFamily", "نام خانوادگي"},
          {"tPeymankar.MasoolName", "نام مسئول"},
          {"tPeymankar.Telephone", "تلفن"},
          {"tPeymankar.Fax", "فاكس"},
          {"tPeymankar.Mobile", "تلفن همراه"},
          {"tPeymankar.CodeEghtesadi", "كد اقتصادي"},
          {"tPeymankar.TedadeDastgah", "تعداد دستگاه"},
          {"tPeymankar.Res1f", "تاريخ ايجاد"}}},
    };
    const QList<app::FieldCaption>& dictionary = app::FieldCaptionDictionary();
    for (const GivenGroup& group : groups) {
        for (std::size_t i = 0; i < group.entries.size(); ++i) {
            const int index = group.start + static_cast<int>(i);
            // Guards the index before reading the dictionary.
            ASSERT_LT(index, dictionary.size());
            EXPECT_EQ(dictionary[index].field, u8s(group.entries[i].first)) << index;
            EXPECT_EQ(dictionary[index].caption, u8s(group.entries[i].second)) << index;
        }
    }
}

TEST(FieldCaptionDictionary, Exactly166EmptyCaptionsAllOnSerialOrReferenceColumns)
{
    int empty = 0;
    for (const app::FieldCaption& entry : app::FieldCaptionDictionary()) {
        // Trimmed before taking the text after the last dot, so a padded name such as the
        // GharardadHaXSanadSN one still ends in SN; a name without a dot is its own column.
        const QString column = entry.field.trimmed().section(QLatin1Char('.'), -1);
        // A serial column must have an empty caption.
        if (column.endsWith(QLatin1String("SN"))) {
            EXPECT_TRUE(entry.caption.isEmpty()) << "a serial has no caption: " << entry.field.toStdString();
        }
        // An empty caption is allowed only on a column ending in SN or ID, and 166 such entries
        // are expected in all.
        if (entry.caption.isEmpty()) {
            ++empty;
            EXPECT_TRUE(column.endsWith(QLatin1String("SN")) || column.endsWith(QLatin1String("ID")))
                << entry.field.toStdString();
        }
    }
    EXPECT_EQ(empty, 166);
}

// Arabic letters, the four Persian ones, and single spaces between words; yeh and kaf
// in their Arabic forms, as the rest of the system writes them.
bool IsPersianCaption(const QString& caption)
{
    // Empty text, a space at either end, or two spaces together are rejected before any letter is
    // looked at.
    if (caption.isEmpty() || caption.startsWith(QLatin1Char(' ')) || caption.endsWith(QLatin1Char(' '))
        || caption.contains(QLatin1String("  ")))
        return false;
    for (const QChar c : caption) {
        const char16_t u = c.unicode();
        // Two Arabic letter ranges plus four single Persian code points; any other character
        // except a space fails.
        const bool arabic = (u >= 0x0621 && u <= 0x063A) || (u >= 0x0641 && u <= 0x064A);
        const bool persian = u == 0x067E || u == 0x0686 || u == 0x0698 || u == 0x06AF;
        // One code point inside the second Arabic range is rejected on its own, so the range test
        // alone is not enough.
        if (u == 0x0649 || !(arabic || persian || u == u' '))
            return false;
    }
    return true;
}

TEST(FieldCaptionDictionary, EveryCaptionIsPersianText)
{
    // The helper is checked on known cases first, so the loop below is measured against a rule
    // shown to reject digits, Latin text, a trailing space and the Persian letter forms.
    EXPECT_TRUE(IsPersianCaption(u8s("كد گروه كالا")));
    EXPECT_FALSE(IsPersianCaption(u8s("کد کالا")));  // Persian kaf
    EXPECT_FALSE(IsPersianCaption(u8s("فنی")));      // Persian yeh
    EXPECT_FALSE(IsPersianCaption(u8s("كد 1")));
    EXPECT_FALSE(IsPersianCaption(u8s("Code")));
    EXPECT_FALSE(IsPersianCaption(u8s("كد ")));
    for (const app::FieldCaption& entry : app::FieldCaptionDictionary()) {
        // Empty captions are skipped here; where they may occur is the previous test's concern.
        if (!entry.caption.isEmpty()) {
            EXPECT_TRUE(IsPersianCaption(entry.caption))
                << entry.field.toStdString() << ": " << entry.caption.toStdString();
        }
    }
}

}  // namespace
