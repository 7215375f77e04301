#pragma once
// Sales and shipping plans against actuals, part 1 of 4: its query. The choices of the
// window as plain checked values, and the call of Sp_EstimateToHaml_Tarvenix3 built
// from them. Only numbers reach the text: the year and month as listed, the date as
// six committed digits, the flags, and the brands and range bounds as integers.

#include <QString>

#include <optional>
#include <vector>

namespace reports {

// Opt_Both, Opt_Mirtash, Opt_Nosar: the procedure's 0, 1 and 2.
enum class EstimateCompany { Both = 0, Mirtash = 1, Nosar = 2 };
// OptKaroon, OptVazn
enum class EstimateUnit { Cartons = 0, Tonnes = 1 };

struct EstimateInputs {
    int year = 0;    // the Jalali year, four digits
    int month = 0;   // 1 to 12
    QString toDate;  // yymmdd
    bool onlyVeslan = false;
    bool hideWithoutPlans = false;
    EstimateCompany company = EstimateCompany::Both;
    std::vector<qint64> brands;  // the brands used, in the list's order
    // The range bounds; 0 is no bound.
    qint64 fromProduct = 0;
    qint64 toProduct = 0;
    qint64 fromGroup = 0;
    qint64 toGroup = 0;
    EstimateUnit unit = EstimateUnit::Cartons;
};

struct EstimateToHamlQuery {
    // The first and last year cmbSal lists: 1350 to this year.
    static constexpr int kFirstYear = 1350;
    // The last day of a month in its year, yymmdd (30 Esfand only in a leap year).
    static QString MonthLastDay(int year, int month);
    // What is wrong with the inputs for the call, empty when nothing: the year and month
    // ("انتخاب سال / ماه اجباري ميباشد"), the date ("تا تاريخ مشخص نشده است").
    static QString Problem(const EstimateInputs& inputs, int currentYear);
    // The brand list of the call: " , " before each identifier, the first two
    // characters dropped (12 and 15 give " 12 , 15").
    static QString BrandList(const std::vector<qint64>& brands);
    // "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,…". The inputs
    // must have no Problem (std::invalid_argument otherwise).
    static QString Statement(const EstimateInputs& inputs, int currentYear);
    // The key columns the grid dressing uses.
    // The window's lists: brands (id, name), product groups and products (code, "code - name").
    static QString BrandsStatement();
    static QString GroupsStatement();
    static QString ProductsStatement();

    static QString GroupColumn();    // "گروه كالا"
    static QString ProductColumn();  // "نام كالا"
};

}  // namespace reports
