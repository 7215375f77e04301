#pragma once
// The word lists the demo data is built from (data/*.tsv, compiled in): names, towns,
// product lines, customer groups, channels, warehouses. Texts keep the Arabic letters
// ي and ك as the lists write them.

#include <QString>

#include <vector>

namespace demo {

struct ProductLine {
    QString groupCode;  // "5001"
    QString group;
    QString product;
    QString pack;
    int perCarton = 0;
};

struct Material {
    QString kind;   // raw material or packaging
    QString group;
    QString name;
    QString unit;
};

struct CulturalProduct {
    int code = 0;
    QString name;
};

struct CustomerGroup {
    QString code;  // A..D
    QString name;
};

struct Town {
    QString province;
    QString name;
};

struct WarehouseEntry {
    QString kind;  // production or sales
    QString name;
};

struct Vocabulary {
    std::vector<ProductLine> productLines;
    std::vector<Material> materials;
    std::vector<CulturalProduct> culturalProducts;
    std::vector<CustomerGroup> customerGroups;
    std::vector<Town> towns;
    std::vector<QString> givenNames;
    std::vector<QString> familyNames;
    std::vector<QString> salesChannels;
    std::vector<WarehouseEntry> warehouses;
    // The words the variants of a product line are named with: a feature (scent,
    // formula) and an edition (packaging).
    std::vector<QString> variantFeatures;
    std::vector<QString> variantEditions;

    // The compiled-in lists; throws std::runtime_error when one is missing or malformed.
    static const Vocabulary& instance();
};

}  // namespace demo
