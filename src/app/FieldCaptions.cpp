/*
 * Holds the caption table as a constant array of UTF-16 literal pairs and, on first use, turns it
 * into a cached list of QString pairs. FieldCaptionDictionary builds that list once in a
 * function-local static and hands out a const reference to it. DefineFieldCaptions walks the same
 * list and calls the given registration function for each pair, so whichever of the two runs first
 * pays for the conversion, and later calls only read. The array order is carried unchanged,
 * duplicates included, into the list and from there into the callback.
 */
#include "app/FieldCaptions.h"

#include <iterator>

namespace app {

namespace {

// A pair of pointers rather than QStrings, so that kEntries can be constexpr: the table sits in
// the program's constant data with no dynamic initialisation, and the QString copies are made only
// when FieldCaptionDictionary first runs. Both pointers refer to string literals, which have
// static storage duration, so they stay valid for the whole run and are never freed.
struct Entry {
    // The registered column name as a null-terminated literal. It is converted character for
    // character, and nothing trims or folds it, so spaces and letter case in the literal reach the
    // registration exactly as written.
    const char16_t* field;
    // The caption literal, also null-terminated. An entry written with u"" still becomes a list
    // item and is still passed to the registration function, so a column without a caption is
    // registered with an empty one rather than skipped.
    const char16_t* caption;
};

// Table by table. The base tables name only their first column (aAnbar its first
// two) with the table, as the grids built on them expect; serial and reference
// columns have no caption, except that the base tables show theirs as codes.
// Three names of tGharardadHaXSanad end in a space: the library keeps them that way.
constexpr Entry kEntries[] = {
    // aAnbar: warehouses
    {u"aAnbar.AnbarSN", u""},
    {u"aAnbar.AnbarCode", u"كد انبار"},
    {u"Dsc", u"نام انبار"},
    {u"Address", u"آدرس"},

    // aKala: goods
    {u"aKala.KalaCode", u"كد كالا"},
    {u"Dsc", u"شرح كالا"},
    {u"VahedeSanjeshID", u"كد واحدسنجش"},
    {u"GorooheKalaID", u"كد گروه كالا"},
    {u"NoeKalaID", u"كد نوع كالا"},
    {u"NoeAmaliat", u"نوع عمليات"},
    {u"Moshakhasat", u"مشخصات فني"},
    {u"ManbaeTahiyeh", u"منبع تهيه"},
    {u"IsActive", u"وضعيت"},

    // aGorooheKala: product groups
    {u"aGorooheKala.GorooheKalaCode", u"كد گروه كالا"},
    {u"Dsc", u"شرح گروه كالا"},

    // aNoeKala: kinds of goods
    {u"aNoeKala.NoeKalaCode", u"كد نوع كالا"},
    {u"Dsc", u"شرح نوع كالا"},

    // aVahedeSanjesh: units of measure
    {u"aVahedeSanjesh.VahedeSanjeshCode", u"كد واحدسنجش"},
    {u"Dsc", u"شرح واحدسنجش"},

    // aTarafeSanad: counterparties of documents
    {u"aTarafeSanad.TarafeSanadCode", u"كد طرف سند"},
    {u"Dsc", u"نام طرف سند"},
    {u"IsVahedeSherkat", u"واحد شركت"},
    {u"IsForooshandeh", u"فروشنده"},
    {u"IsTabadol", u"تبادل"},
    {u"IsMoshtari", u"مشتري"},
    {u"IsProjeh", u"پروژه"},
    {u"NoeVahedID", u"كد نوع واحد"},
    {u"MarkazeArzeshID", u"كد مركز ارزش"},

    // pFactory: factories
    {u"pFactory.FactorySN", u""},
    {u"Name", u"كارخانه"},
    {u"Identifier", u"شناسه"},
    {u"FactoryCode", u"كد كارخانه"},
    {u"Address", u"آدرس"},
    {u"Description", u"توضيحات"},

    // tTadarokat: procurement units
    {u"tTadarokat.TadarokatSN", u""},
    {u"tTadarokat.TadarokatNO", u"كد تداركات"},
    {u"tTadarokat.Sharh", u"نام تداركات"},
    {u"tTadarokat.Identifier", u"كد مشخصه"},

    // tTKhadamat: kinds of service
    {u"tTKhadamat.TKhadamatSN", u""},
    {u"tTKhadamat.Sharh", u"نوع خدمات"},

    // tPKhadamat: services contractors give
    {u"tPKhadamat.PKhadamatSN", u""},
    {u"tPKhadamat.Sharh", u"خدمات پيمانكار"},

    // tPeymankar: contractors and suppliers
    {u"tPeymankar.PeymankarSN", u""},
    {u"tPeymankar.Sharh", u"پيمانكار"},
    {u"tPeymankar.PeymankarNo", u"شماره"},
    {u"tPeymankar.IsPeymankar", u"پيمانكار"},
    {u"tPeymankar.IsForooshandeh", u"فروشنده"},
    {u"tPeymankar.IsECoder", u"صادركننده كد اقتصادي"},
    {u"tPeymankar.Daftar", u"آدرس دفتر"},
    {u"tPeymankar.Karkhaneh", u"آدرس كارخانه"},
    {u"tPeymankar.MasoolFamily", u"نام خانوادگي"},
    {u"tPeymankar.MasoolName", u"نام مسئول"},
    {u"tPeymankar.Telephone", u"تلفن"},
    {u"tPeymankar.Fax", u"فاكس"},
    {u"tPeymankar.Mobile", u"تلفن همراه"},
    {u"tPeymankar.CodeEghtesadi", u"كد اقتصادي"},
    {u"tPeymankar.TedadeDastgah", u"تعداد دستگاه"},
    {u"tPeymankar.Res1f", u"تاريخ ايجاد"},

    // tPeymankarXPKhadamat: services of each contractor
    {u"tPeymankarXPKhadamat.PeymankarXPKhadamatSN", u""},
    {u"tPeymankarXPKhadamat.PeymankarID", u""},
    {u"tPeymankarXPKhadamat.PKhadamatID", u""},

    // tSakhtar: product structures (bills of materials)
    {u"tSakhtar.SakhtarSN", u""},
    {u"tSakhtar.KalaID", u""},
    {u"tSakhtar.Noskheh", u"نسخه"},
    {u"tSakhtar.EjraDate", u"تاريخ اجرا"},
    {u"tSakhtar.Vazn", u"وزن"},
    {u"tSakhtar.Taghrib", u"تقريب"},
    {u"tSakhtar.NoeSakhtar", u"نوع ساختار"},
    {u"tSakhtar.Vaziat", u"وضعيت"},

    // tSakhtarHa: lines of a product structure
    {u"tSakhtarHa.SakhtarHaSN", u""},
    {u"tSakhtarHa.SakhtarID", u""},
    {u"tSakhtarHa.AvaliehKalaID", u""},
    {u"tSakhtarHa.Meghdar", u"مقدار"},

    // tGhaleb: moulds
    {u"tGhaleb.GhalebSN", u""},
    {u"tGhaleb.Sharh", u"نام قالب"},
    {u"tGhaleb.GhalebNO", u"شماره قالب"},
    {u"tGhaleb.KalaID", u""},
    {u"tGhaleb.SakhtDate", u"تاريخ ساخت"},
    {u"tGhaleb.ShorooDate", u"تاريخ شروع"},
    {u"tGhaleb.SazandehID", u""},
    {u"tGhaleb.Technology", u"تكنولوژي"},
    {u"tGhaleb.Kaviteh", u"كويته"},
    {u"tGhaleb.Abaad", u"ابعاد"},
    {u"tGhaleb.MachineMonaseb", u"ماشين مناسب"},
    {u"tGhaleb.JenseGhaleb", u"جنس قالب"},
    {u"tGhaleb.JenseMahfazeh", u"جنس محفظه"},
    {u"tGhaleb.JenseBadaneh", u"جنس بدنه"},
    {u"tGhaleb.SakhtieMileh", u"سختي ميله"},
    {u"tGhaleb.JenseMileh", u"جنس ميله"},
    {u"tGhaleb.JenseBoosheMileh", u"جنس بوش ميله"},
    {u"tGhaleb.SakhtieMahfazeh", u"سختي محفظه"},
    {u"tGhaleb.AmaliateHararati", u"عمليات حرارتي"},
    {u"tGhaleb.OmreMofid", u"عمر مفيد"},

    // tHazinehGhaleb: costs of a mould
    {u"tHazinehGhaleb.HazinehGhalebSN", u""},
    {u"tHazinehGhaleb.GhalebID", u""},
    {u"tHazinehGhaleb.HazinehID", u""},
    {u"tHazinehGhaleb.Date", u"تاريخ"},
    {u"tHazinehGhaleb.NahvehPardakht", u"نحوه پرداخت"},
    {u"tHazinehGhaleb.ShomarehCheque", u"شماره چك"},
    {u"tHazinehGhaleb.ChequeDate", u"تاريخ چك"},
    {u"tHazinehGhaleb.Mablagh", u"مبلغ"},
    {u"tHazinehGhaleb.Tozih", u"توضيحات"},

    // tGhalebXPeymankar: moulds held by contractors
    {u"tGhalebXPeymankar.GhalebXPeymankarSN", u""},
    {u"tGhalebXPeymankar.GhalebID", u""},
    {u"tGhalebXPeymankar.PeymankarID", u""},
    {u"tGhalebXPeymankar.AzDate", u"از تاريخ"},
    {u"tGhalebXPeymankar.TaDate", u"تا تاريخ"},
    {u"tGhalebXPeymankar.GheyreFaal", u"غيرفعال"},

    // tTolidateGhaleb: what a mould produces
    {u"tTolidateGhaleb.TolidateGhalebSN", u""},
    {u"tTolidateGhaleb.GhalebID", u""},
    {u"tTolidateGhaleb.KalaID", u""},
    {u"tTolidateGhaleb.ZarfiateTolid", u"ظرفيت توليد"},

    // tHazineh: kinds of cost
    {u"tHazineh.HazinehSN", u""},
    {u"tHazineh.Sharh", u"شرح هزينه"},
    {u"tHazineh.res1f", u"فيلد ذخيره اول"},
    {u"tHazineh.res2f", u"فيلد ذخيره دوم"},
    {u"tHazineh.res3f", u"فيلد ذخيره سوم"},
    {u"tHazineh.res4f", u"فيلد ذخيره چهارم"},
    {u"tHazineh.res5f", u"فيلد ذخيره پنجم"},
    {u"tHazineh.IN_Factor", u"در فاكتور"},
    {u"tHazineh.IN_Gharardad", u"در قرارداد"},
    {u"tHazineh.IN_Ghaleb", u"در قالب"},
    {u"tHazineh.IN_Darkhastcheck", u"در درخواست چك"},

    // tGharardad: contracts
    {u"tGharardad.GharardadSN", u""},
    {u"tGharardad.GharardadNO", u"شماره قرارداد"},
    {u"tGharardad.Sharh", u"شرح قرارداد"},
    {u"tGharardad.TarafeGharardadID", u""},
    {u"tGharardad.AzDate", u"از تاريخ"},
    {u"tGharardad.TaDate", u"تا تاريخ"},
    {u"tGharardad.JameKol", u"جمع كل"},
    {u"tGharardad.Takhfif", u"تخفيف"},
    {u"tGharardad.Mablagh", u"مبلغ"},
    {u"tGharardad.Vaziyat", u"وضعيت"},

    // tGharardadHa: lines of a contract
    {u"tGharardadHa.GharardadHaSN", u""},
    {u"tGharardadHa.GharardadID", u""},
    {u"tGharardadHa.KalaID", u""},
    {u"tGharardadHa.Tedad", u"تعداد"},
    {u"tGharardadHa.Vazn", u"وزن"},
    {u"tGharardadHa.Taghrib", u"تقريب"},
    {u"tGharardadHa.Ojrat", u"اجرت"},

    // tGharardadHaXSanad: warehouse documents against contract lines
    {u"tGharardadHaXSanad.GharardadHaXSanadSN ", u""},
    {u"tGharardadHaXSanad.GharardadHaID ", u""},
    {u"tGharardadHaXSanad.RadifeSanadID ", u""},
    {u"tGharardadHaXSanad.AnbarID", u""},
    {u"tGharardadHaXSanad.Shomareh", u"شماره"},
    {u"tGharardadHaXSanad.Date", u"تاريخ"},
    {u"tGharardadHaXSanad.Meghdar", u"مقدار"},

    // tZamanbandieTahvil: delivery schedule of contract lines
    {u"tZamanbandieTahvil.ZamanbandieTahvilSN", u""},
    {u"tZamanbandieTahvil.GharardadHaID", u""},
    {u"tZamanbandieTahvil.Dately", u"تاريخ تحويل"},
    {u"tZamanbandieTahvil.Tedad", u"تعداد"},

    // tZarfiateTolid: production capacity of contractors
    {u"tZarfiateTolid.ZarfiateTolidSN", u""},
    {u"tZarfiateTolid.PeymankarID", u""},
    {u"tZarfiateTolid.KalaID", u""},
    {u"tZarfiateTolid.Zarfiat", u"ظرفيت"},
    {u"tZarfiateTolid.StartDate", u"تاريخ شروع"},

    // tFactor: invoices
    {u"tFactor.FactorSN", u""},
    {u"tFactor.FactorNO", u"شماره فاكتور"},
    {u"tFactor.GharardadID", u""},
    {u"tFactor.SaderKonandehID", u""},
    {u"tFactor.TahvilGirandehID", u""},
    {u"tFactor.Date", u"تاريخ"},
    {u"tFactor.JameKol", u"جمع كل"},
    {u"tFactor.Takhfif", u"تخفيف"},
    {u"tFactor.Mablagh", u"مبلغ"},
    {u"tFactor.Res2f", u"فيلد ذخيره دوم"},
    {u"tFactor.Res4f", u"فيلد ذخيره چهارم"},

    // tFactorHa: lines of an invoice
    {u"tFactorHa.FactorHaSN", u""},
    {u"tFactorHa.FactorID", u""},
    {u"tFactorHa.KalaID", u""},
    {u"tFactorHa.KalaName", u"نام كالا"},
    {u"tFactorHa.Tedad", u"تعداد"},
    {u"tFactorHa.GheymateVahed", u"قيمت واحد"},
    {u"tFactorHa.NoeAmaliatID", u""},
    {u"tFactorHa.Res1f", u"فيلد ذخيره اول"},
    {u"tFactorHa.Res3f", u"فيلد ذخيره سوم"},

    // tHazinehFactor: costs of an invoice
    {u"tHazinehFactor.HazinehFactorSN", u""},
    {u"tHazinehFactor.FactorID", u""},
    {u"tHazinehFactor.HazinehID", u""},
    {u"tHazinehFactor.Date", u"تاريخ"},
    {u"tHazinehFactor.NahvehPardakht", u"نحوه پرداخت"},
    {u"tHazinehFactor.ShomarehCheque", u"شماره چك"},
    {u"tHazinehFactor.ChequeDate", u"تاريخ چك"},
    {u"tHazinehFactor.Mablagh", u"مبلغ"},
    {u"tHazinehFactor.Tozih", u"توضيحات"},

    // tAvarezeFactor: levies on an invoice
    {u"tAvarezeFactor.AvarezeFactorSN", u""},
    {u"tAvarezeFactor.FactorID", u""},
    {u"tAvarezeFactor.NoeAvarezID", u""},
    {u"tAvarezeFactor.Mablagh", u"مبلغ"},

    // tNoeAvarez: kinds of levy
    {u"tNoeAvarez.NoeAvarezSN", u""},
    {u"tNoeAvarez.Sharh", u"نوع عوارض"},
    {u"tNoeAvarez.Darsad", u"درصد"},

    // tDarkhast: requests
    {u"tDarkhast.DarkhastSN", u""},
    {u"tDarkhast.Sharh", u"شرح درخواست"},
    {u"tDarkhast.DarkhastNO", u"شماره درخواست"},
    {u"tDarkhast.TKhadamatID", u""},
    {u"tDarkhast.Date", u"تاريخ"},
    {u"tDarkhast.VahedeSherkatID", u""},
    {u"tDarkhast.DarkhastKonandehID", u""},
    {u"tDarkhast.TaeedKonandehID", u""},
    {u"tDarkhast.TasvibKonandehID", u""},
    {u"tDarkhast.Tozih", u"توضيحات"},
    {u"tDarkhast.DalilEbtal", u"دليل ابطال"},
    {u"tDarkhast.Vaziat", u"وضعيت"},
    {u"tDarkhast.DarkhastType", u"نوع درخواست"},
    {u"tDarkhast.FAnbarID", u""},
    {u"tDarkhast.TAnbarID", u""},

    // tDarkhastHa: lines of a request
    {u"tDarkhastHa.DarkhastHaSN", u""},
    {u"tDarkhastHa.DarkhastID", u""},
    {u"tDarkhastHa.Radif", u"رديف"},
    {u"tDarkhastHa.KalaID", u""},
    {u"tDarkhastHa.KalaName", u"نام كالا"},
    {u"tDarkhastHa.VahedeSanjeshID", u""},
    {u"tDarkhastHa.Tedad", u"تعداد"},
    {u"tDarkhastHa.TedadTasvib", u"تعداد تصويب"},
    {u"tDarkhastHa.NiazDate", u"تاريخ نياز"},
    {u"tDarkhastHa.NiazTDate", u"تا تاريخ نياز"},
    {u"tDarkhastHa.HamlDafaat", u"دفعات حمل"},
    {u"tDarkhastHa.AnbarID", u""},
    {u"tDarkhastHa.Description", u"توضيحات"},

    // tMojavez: permits
    {u"tMojavez.MojavezSN", u""},
    {u"tMojavez.MojavezNO", u"شماره مجوز"},
    {u"tMojavez.TKhadamatID", u""},
    {u"tMojavez.Date", u"تاريخ"},
    {u"tMojavez.DarkhastID", u""},
    {u"tMojavez.DepID", u""},
    {u"tMojavez.TanzimKonandehID", u""},
    {u"tMojavez.TaeedKonandehID", u""},
    {u"tMojavez.TasvibKonandehID", u""},
    {u"tMojavez.Tozih", u"توضيحات"},
    {u"tMojavez.DalilEbtal", u"دليل ابطال"},
    {u"tMojavez.Vaziat", u"وضعيت"},
    {u"tMojavez.MojavezType", u"نوع مجوز"},
    {u"tMojavez.fAnbarID", u""},
    {u"tMojavez.tAnbarID", u""},
    {u"tMojavez.TarafeSanadID", u""},
    {u"tMojavez.FactoryID", u""},

    // tMojavezHa: lines of a permit
    {u"tMojavezHa.MojavezHaSN", u""},
    {u"tMojavezHa.MojavezID", u""},
    {u"tMojavezHa.GorooheKalaID", u""},
    {u"tMojavezHa.KalaID", u""},
    {u"tMojavezHa.Tedad", u"تعداد"},
    {u"tMojavezHa.TedadTasvib", u"تعداد تصويب"},
    {u"tMojavezHa.DarkhastHaID", u""},
    {u"tMojavezHa.Tozih", u"توضيحات"},

    // tSefaresh: purchase orders
    {u"tSefaresh.SefareshSN", u""},
    {u"tSefaresh.SefareshNO", u"شماره سفارش"},
    {u"tSefaresh.TadarokatID", u""},
    {u"tSefaresh.Date", u"تاريخ"},
    {u"tSefaresh.PeymankarID", u""},
    {u"tSefaresh.MamooreKharidName", u"مامور خريد"},
    {u"tSefaresh.GheymateBaravordi", u"قيمت برآوردي"},
    {u"tSefaresh.TaeedShavad", u"تاييد شود"},
    {u"tSefaresh.VaziateTaeed", u"وضعيت تاييد"},
    {u"tSefaresh.MarjaSefareshID", u""},
    {u"tSefaresh.MarahelSefareshID", u""},
    {u"tSefaresh.NoeSefaresh", u"نوع سفارش"},

    // tSefareshHa: lines of a purchase order
    {u"tSefareshHa.SefareshHaSN", u""},
    {u"tSefareshHa.SefareshID", u""},
    {u"tSefareshHa.DarkhastHaID", u""},
    {u"tSefareshHa.KalaID", u""},
    {u"tSefareshHa.KalaName", u"نام كالا"},
    {u"tSefareshHa.VahedeSanjeshID", u""},
    {u"tSefareshHa.Tedad", u"تعداد"},
    {u"tSefareshHa.NoeAmaliatID", u""},
    {u"tSefareshHa.Gheymat", u"قيمت"},
    {u"tSefareshHa.Vazn", u"وزن"},
    {u"tSefareshHa.Taghrib", u"تقريب"},

    // tSefareshXMarahel: stages of a purchase order
    {u"tSefareshXMarahel.SefareshXMarahelSN", u""},
    {u"tSefareshXMarahel.SefareshID", u""},
    {u"tSefareshXMarahel.MarahelSefareshID", u""},
    {u"tSefareshXMarahel.Tartib", u"ترتيب"},
    {u"tSefareshXMarahel.Modat", u"مدت"},
    {u"tSefareshXMarahel.Tozih", u"توضيحات"},

    // tGharardadXParam: parameters of a contract
    {u"tGharardadXParam.GharardadXParamSN", u""},
    {u"tGharardadXParam.GharardadID", u""},
    {u"tGharardadXParam.GharardadParamID", u""},
    {u"tGharardadXParam.Meghdar", u"مقدار"},

    // tGharardadHaXParam: parameters of a contract line
    {u"tGharardadHaXParam.GharardadHaXParamSN", u""},
    {u"tGharardadHaXParam.GharardadHaID", u""},
    {u"tGharardadHaXParam.GharardadParamID", u""},
    {u"tGharardadHaXParam.Meghdar", u"مقدار"},

    // tZamanbandiePardakht: payment schedule of a contract
    {u"tZamanbandiePardakht.ZamanbandiePardakhtSN", u""},
    {u"tZamanbandiePardakht.GharardadID", u""},
    {u"tZamanbandiePardakht.HazinehID", u""},
    {u"tZamanbandiePardakht.Date", u"تاريخ"},
    {u"tZamanbandiePardakht.NahvehPardakht", u"نحوه پرداخت"},
    {u"tZamanbandiePardakht.ShomarehCheque", u"شماره چك"},
    {u"tZamanbandiePardakht.ChequeDate", u"تاريخ چك"},
    {u"tZamanbandiePardakht.Mablagh", u"مبلغ"},
    {u"tZamanbandiePardakht.Tozih", u"توضيحات"},

    // tGharardadParam: kinds of contract parameter
    {u"tGharardadParam.GharardadParamSN", u""},
    {u"tGharardadParam.Sharh", u"شرح پارامتر"},
    {u"tGharardadParam.GharardadParamNO", u"شماره پارامتر"},

    // tAvarezeGharardad: levies on a contract
    {u"tAvarezeGharardad.AvarezeGharardadSN", u""},
    {u"tAvarezeGharardad.GharardadID", u""},
    {u"tAvarezeGharardad.NoeAvarezID", u""},
    {u"tAvarezeGharardad.Mablagh", u"مبلغ"},

    // tFactorHaXSanad: warehouse documents against invoice lines
    {u"tFactorHaXSanad.FactorHaXSanadSN", u""},
    {u"tFactorHaXSanad.FactorHaID", u""},
    {u"tFactorHaXSanad.RadifeSanadID", u""},
    {u"tFactorHaXSanad.Shomareh", u"شماره"},
    {u"tFactorHaXSanad.Meghdar", u"مقدار"},
    {u"tFactorHaXSanad.Date", u"تاريخ"},
    {u"tFactorHaXSanad.AnbarID", u""},

    // tFactorHaAmaliat: operations on an invoice line
    {u"tFactorHaAmaliat.FactorHaAmaliatSN", u""},
    {u"tFactorHaAmaliat.FactorHaID", u""},
    {u"tFactorHaAmaliat.NoeAmaliatID", u""},
    {u"tFactorHaAmaliat.Mablagh", u"مبلغ"},
    {u"tFactorHaAmaliat.Tozih", u"توضيحات"},

    // tErsalDaryaft: dispatches to and receipts from contractors
    {u"tErsalDaryaft.ErsalDaryaftSN", u""},
    {u"tErsalDaryaft.Shomareh", u"شماره"},
    {u"tErsalDaryaft.Date", u"تاريخ"},
    {u"tErsalDaryaft.DaryaftID", u""},
    {u"tErsalDaryaft.ErsalID", u""},
    {u"tErsalDaryaft.ShomarehSanad", u"شماره سند"},
    {u"tErsalDaryaft.R_Sanad", u"سند رسيد"},
    {u"tErsalDaryaft.H_Sanad", u"سند حواله"},
    {u"tErsalDaryaft.TadarokatID", u""},

    // tErsalDaryaftHa: lines of a dispatch or receipt
    {u"tErsalDaryaftHa.ErsalDaryaftHaSN", u""},
    {u"tErsalDaryaftHa.ErsalDaryaftID", u""},
    {u"tErsalDaryaftHa.KalaID", u""},
    {u"tErsalDaryaftHa.Meghdar", u"مقدار"},
    {u"tErsalDaryaftHa.Kholoos", u"خلوص"},
    {u"tErsalDaryaftHa.R_RadifeSanadID", u""},
    {u"tErsalDaryaftHa.H_RadifeSanadID", u""},

    // tElameErsalDaryaft: notices of dispatch and receipt
    {u"tElameErsalDaryaft.ElameErsalDaryaftSN", u""},
    {u"tElameErsalDaryaft.ErsalDaryaftHaID", u""},
    {u"tElameErsalDaryaft.IsDaryaft", u"دريافت"},
    {u"tElameErsalDaryaft.Date", u"تاريخ"},
    {u"tElameErsalDaryaft.Meghdar", u"مقدار"},

    // tMojoodiePeymankar: stock counts at contractors
    {u"tMojoodiePeymankar.MojoodiePeymankarSN", u""},
    {u"tMojoodiePeymankar.PeymankarID", u""},
    {u"tMojoodiePeymankar.Shomareh", u"شماره"},
    {u"tMojoodiePeymankar.Date", u"تاريخ"},

    // tMojoodiePeymankarHa: lines of a stock count at a contractor
    {u"tMojoodiePeymankarHa.MojoodiePeymankarHaSN", u""},
    {u"tMojoodiePeymankarHa.MojoodiePeymankarID", u""},
    {u"tMojoodiePeymankarHa.KalaID", u""},
    {u"tMojoodiePeymankarHa.Meghdar", u"مقدار"},

    // tNoeGharardad: kinds of contract
    {u"tNoeGharardad.NoeGharardadSN", u""},
    {u"tNoeGharardad.Sharh", u"نوع قرارداد"},

    // tNoeAmaliat: kinds of operation
    {u"tNoeAmaliat.NoeAmaliatSN", u""},
    {u"tNoeAmaliat.Sharh", u"نوع عمليات"},
    {u"tNoeAmaliat.NoeAmaliatCode", u"كد نوع عمليات"},
    {u"tNoeAmaliat.Description", u"توضيحات"},

    // tDarkhastCheck: cheque requests
    {u"tDarkhastCheck.DarkhastCheckSN", u""},
    {u"tDarkhastCheck.DarkhastCheckNo", u"شماره درخواست چك"},
    {u"tDarkhastCheck.DarkhastCheckDate", u"تاريخ درخواست چك"},
    {u"tDarkhastCheck.TaeedDate", u"تاريخ تاييد"},
    {u"tDarkhastCheck.DarkhastCheckMablagh", u"مبلغ درخواست"},
    {u"tDarkhastCheck.HazinehID", u""},
    {u"tDarkhastCheck.PeymankarID", u""},
    {u"tDarkhastCheck.CheckNo", u"شماره چك"},
    {u"tDarkhastCheck.PayCode", u"كد پرداخت"},
    {u"tDarkhastCheck.CheckDate", u"تاريخ چك"},
    {u"tDarkhastCheck.Mablagh", u"مبلغ"},
    {u"tDarkhastCheck.DarVajh", u"در وجه"},
    {u"tDarkhastCheck.Babat", u"بابت"},
    {u"tDarkhastCheck.NiazDate", u"تاريخ نياز"},
    {u"tDarkhastCheck.Vaziyat", u"وضعيت"},
    {u"tDarkhastCheck.Tozih", u"توضيحات"},

    // tDarkhastCheckHa: what a cheque request pays
    {u"tDarkhastCheckHa.DarkhastCheckHaSN", u""},
    {u"tDarkhastCheckHa.DarkhastCheckID", u""},
    {u"tDarkhastCheckHa.GharardadID", u""},
    {u"tDarkhastCheckHa.FactorID", u""},
    {u"tDarkhastCheckHa.Mablagh", u"مبلغ"},
    {u"tDarkhastCheckHa.Tozih", u"توضيحات"},

    // tMoshakhaseGhaleb: properties of a mould's cavities
    {u"tMoshakhaseGhaleb.MoshakhaseGhalebSN", u""},
    {u"tMoshakhaseGhaleb.GhalebID", u""},
    {u"tMoshakhaseGhaleb.KaviteNo", u"شماره كويته"},
    {u"tMoshakhaseGhaleb.Moshakhase", u"مشخصه"},
    {u"tMoshakhaseGhaleb.Tozih", u"توضيحات"},

    // tMarahelSefaresh: stages a purchase order passes
    {u"tMarahelSefaresh.MarahelSefareshSN", u""},
    {u"tMarahelSefaresh.Sharh", u"شرح مرحله"},
    {u"tMarahelSefaresh.MarahelSefareshCode", u"كد مرحله"},
    {u"tMarahelSefaresh.ModatStandard", u"مدت استاندارد"},
    {u"tMarahelSefaresh.Tozih", u"توضيحات"},

    // tTadarokatXPeymankar: contractors of each procurement unit
    {u"tTadarokatXPeymankar.TadarokatXPeymankarSN", u""},
    {u"tTadarokatXPeymankar.TadarokatID", u""},
    {u"tTadarokatXPeymankar.PeymankarID", u""},
    {u"tTadarokatXPeymankar.Tozih", u"توضيحات"},

    // tTankhah: petty cash statements
    {u"tTankhah.TankhahSN", u""},
    {u"tTankhah.TankhahNo", u"شماره تنخواه"},
    {u"tTankhah.TankhahDate", u"تاريخ تنخواه"},
    {u"tTankhah.Vaziyat", u"وضعيت"},
    {u"tTankhah.Tozih", u"توضيحات"},
    {u"tTankhah.TadarokatID", u""},

    // tTankhahHa: invoices of a petty cash statement
    {u"tTankhahHa.TankhahHaSN", u""},
    {u"tTankhahHa.TankhahID", u""},
    {u"tTankhahHa.FactorID", u""},
    {u"tTankhahHa.Tozih", u"توضيحات"},

    // tNoeFactor: kinds of invoice and the parts each one uses
    {u"tNoeFactor.NoeFactorSN", u""},
    {u"tNoeFactor.Sharh", u"نوع فاكتور"},
    {u"tNoeFactor.Code", u"كد"},
    {u"tNoeFactor.Disabled", u"غيرفعال"},
    {u"tNoeFactor.FactorHa", u"اقلام فاكتور"},
    {u"tNoeFactor.Sanad", u"سند"},
    {u"tNoeFactor.Amaliat", u"عمليات"},
    {u"tNoeFactor.Sefaresh", u"سفارش"},
    {u"tNoeFactor.KalaText", u"شرح كالا"},
    {u"tNoeFactor.Tozih", u"توضيحات"},

    // tNoeFactorXTadarokat: kinds of invoice of each procurement unit
    {u"tNoeFactorXTadarokat.NoeFactorXTadarokatSN", u""},
    {u"tNoeFactorXTadarokat.NoeFactorID", u""},
    {u"tNoeFactorXTadarokat.TadarokatID", u""},
    {u"tNoeFactorXTadarokat.Disabled", u"غيرفعال"},
    {u"tNoeFactorXTadarokat.FactorHa", u"اقلام فاكتور"},
    {u"tNoeFactorXTadarokat.Sanad", u"سند"},
    {u"tNoeFactorXTadarokat.Amaliat", u"عمليات"},
    {u"tNoeFactorXTadarokat.Sefaresh", u"سفارش"},
    {u"tNoeFactorXTadarokat.KalaText", u"شرح كالا"},
    {u"tNoeFactorXTadarokat.Tozih", u"توضيحات"},

    // tZamanBandieErsal: delivery schedule of purchase order lines
    {u"tZamanBandieErsal.ZamanBandieErsalSN", u""},
    {u"tZamanBandieErsal.SefareshHaID", u""},
    {u"tZamanBandieErsal.fDate", u"از تاريخ"},
    {u"tZamanBandieErsal.tDate", u"تا تاريخ"},
    {u"tZamanBandieErsal.Meghdar", u"مقدار"},
    {u"tZamanBandieErsal.Tozih", u"توضيحات"},

    // _vw_KalaSearch: the goods search view
    {u"_vw_KalaSearch.KalaSN", u""},
    {u"_vw_KalaSearch.KalaCode", u"كد كالا"},
    {u"_vw_KalaSearch.Dsc", u"شرح كالا"},
    {u"_vw_KalaSearch.Moshakhasat", u"مشخصات فني"},
    {u"_vw_KalaSearch.ManbaeTahiyeh", u"منبع تهيه"},
    {u"_vw_KalaSearch.ManbaeTahiyehDsc", u"شرح منبع تهيه"},
    {u"_vw_KalaSearch.IsActive", u"فعال"},
    {u"_vw_KalaSearch.St1", u"وضعيت اول"},
    {u"_vw_KalaSearch.St2", u"وضعيت دوم"},
    {u"_vw_KalaSearch.St3", u"وضعيت سوم"},
    {u"_vw_KalaSearch.DateEjad", u"تاريخ ايجاد"},
    {u"_vw_KalaSearch.ForooshCode", u"كد فروش"},
    {u"_vw_KalaSearch.ACC_DET_CODE", u"كد تفصيلي حسابداري"},
    {u"_vw_KalaSearch.Cost_CODE", u"كد مركز هزينه"},
    {u"_vw_KalaSearch.NoInPackage", u"تعداد در بسته"},
    {u"_vw_KalaSearch.Azmayesh", u"آزمايش"},
    {u"_vw_KalaSearch.vazn", u"وزن"},
    {u"_vw_KalaSearch.lead_f", u"زمان تامين خارجي"},
    {u"_vw_KalaSearch.lead_d", u"زمان تامين داخلي"},
    {u"_vw_KalaSearch.hajm", u"حجم"},
    {u"_vw_KalaSearch.VahedeSanjeshDsc", u"واحدسنجش"},
    {u"_vw_KalaSearch.GorooheKalaCode", u"كد گروه كالا"},
    {u"_vw_KalaSearch.GorooheKalaDsc", u"گروه كالا"},
    {u"_vw_KalaSearch.NoeKalaDsc", u"نوع كالا"},
    {u"_vw_KalaSearch.VahedeSanjeshID", u""},
    {u"_vw_KalaSearch.GorooheKalaID", u""},
    {u"_vw_KalaSearch.NoeKalaID", u""},
    {u"_vw_KalaSearch.NoeMahsoolID", u""},
    {u"_vw_KalaSearch.NoeAmaliat", u"نوع عمليات"},
    {u"_vw_KalaSearch.NoeMahsoolDsc", u"نوع محصول"},
    {u"_vw_KalaSearch.Status", u"وضعيت"},
};

}  // namespace

// Returns the list built from kEntries, one element per array entry, in array order. The list is
// owned by a function-local static, so the reference stays valid until static destruction at
// program exit and every caller sees the same object. Because it is const, no caller can reorder
// or edit the entries that DefineFieldCaptions later registers.
const QList<FieldCaption>& FieldCaptionDictionary()
{
    // The lambda runs once, on the first call, and its result initialises the static. C++
    // guarantees a single initialisation even when two threads make the first call together; the
    // second thread waits until the first finishes. If the lambda threw, the static would stay
    // uninitialised and the next call would run the lambda again.
    static const QList<FieldCaption> dictionary = [] {
        // The list is built in a local and returned by value, so the static receives the finished
        // list in one step and is never seen half-filled.
        QList<FieldCaption> entries;
        // std::size gives the array's element count at compile time, so the list reserves room for
        // every entry at once and the appends below never reallocate. Rows added to kEntries need
        // no change here.
        entries.reserve(std::size(kEntries));
        // Walks kEntries front to back, which is how the table's order becomes the list's order.
        // There is no lookup or merging, so a bare name shared by several tables is appended each
        // time it occurs. For example, "Dsc" is the entry at index 2 (under aAnbar) and again at
        // index 5 (under aKala), and the list keeps both at those same positions, each with its
        // own caption. fromUtf16 is called without a length, so it reads each literal up to its
        // terminating zero.
        for (const Entry& e : kEntries)
            entries.append({QString::fromUtf16(e.field), QString::fromUtf16(e.caption)});
        // The local list is returned by value; the language moves or elides it into the static, so
        // no second copy of the strings is made.
        return entries;
    }();
    // Returns a const reference to the static, so callers share the one list without copying it.
    // Every call after the first costs only the check that the static is already initialised.
    return dictionary;
}

// Calls defineField once per dictionary entry, synchronously and in list order, and returns after
// the last entry has been passed. It keeps no state of its own, so calling it twice registers
// every entry twice. Its first call also builds the dictionary if nothing has built it yet.
// defineField must hold a target: invoking an empty std::function throws std::bad_function_call at
// the first entry.
void DefineFieldCaptions(const std::function<void(const QString& field, const QString& caption)>& defineField)
{
    // Iterates the shared list by const reference, so the list itself is not copied. The field and
    // caption handed to defineField are references into the static list, and they remain valid
    // after the call returns until the static is destroyed at exit.
    for (const FieldCaption& entry : FieldCaptionDictionary())
        defineField(entry.field, entry.caption);
}

}  // namespace app
