// The line layout of every report file, defined once: what each field holds,
// its width and decimals, whether it is a world value or repeats per country,
// the literal texts between fields, the header lines and the multi-line
// structure of the files that are not one line a year. The report writers
// write in this order; the report tools read by it.
//
// A real is written right-aligned with its decimals in a field of `width`
// characters, or wider when the number needs it, so a field always ends
// exactly `decimals` digits after its decimal point.
#pragma once

#include <span>
#include <string_view>

#include "model/countryIds.h"

// Characters of a country's name as written into poprates.txt.
inline constexpr int reportNameLength = 10;

struct FieldLayout {
  std::string_view variable;  // record or world value the field holds
  int width = 0;
  int decimals = 0;
  // A world value written again inside every country block (the same number
  // in each block).
  bool worldValue = false;
};

enum class SegmentKind {
  literal,        // `text` exactly
  yearNumber,     // the year of the line, an integer with no padding
  name,           // the country's name, reportNameLength characters as stored
  worldFields,    // `fields` once, world values
  countryBlocks,  // `fields` once for each of `countries` in order, `text` between blocks
  ownFields,      // `fields` once, of the country whose lines these are (LineGroup)
};

struct SegmentLayout {
  SegmentKind kind = SegmentKind::literal;
  std::string_view text = {};  // literal: the text; countryBlocks: the separator
  std::span<const FieldLayout> fields = {};
  std::span<const int> countries = {};  // countryBlocks: country indices 1..7
};

// One line; no segments is an empty line. Every line ends with CR LF.
struct LineLayout {
  std::span<const SegmentLayout> segments;
};

// Lines written once for each of `countries` in order (for ownFields and
// name segments), or once when `countries` is empty; only in the years from
// `fromYear` on.
struct LineGroup {
  std::span<const LineLayout> lines;
  std::span<const int> countries = {};
  int fromYear = 1;
};

// A report: optional header lines before the first period, then one period
// after the other for the years firstYear, firstYear + yearStep, ...; a
// period is its groups in order.
struct ReportLayout {
  std::string_view fileName;
  std::span<const std::string_view> header = {};
  int firstYear = 1;
  int yearStep = 1;
  std::span<const LineGroup> period = {};
};

namespace reportLayout {

inline constexpr int allCountries[] = {1, 2, 3, 4, 5, 6, 7};
inline constexpr int richCountries[] = {1, 2};
inline constexpr int middleCountries[] = {3, 4, 5};
inline constexpr int poorCountries[] = {6, 7};
inline constexpr int investingCountries[] = {1, 2, 3, 4, 5};
inline constexpr int migrationOrigins[] = {3, 4, 5, 6, 7};

// ---- sup_dmnd.txt: one line a year of world values, header in year 1.
inline constexpr std::string_view marketHeader[] = {
    "      resource price   supply  demand    service price     "
    " supply  demand    industry price  supply   demand"};
inline constexpr FieldLayout marketFields[] = {
    {"resourcePrice", 10, 2}, {"resourceSupply", 10, 2}, {"resourceDemand", 10, 2},
    {"servicePrice", 8, 2},   {"serviceSupply", 10, 2},  {"serviceDemand", 10, 2},
    {"industryPrice", 8, 2},  {"industrySupply", 10, 2}, {"industryDemand", 10, 2},
};
inline constexpr SegmentLayout marketSegments[] = {
    {SegmentKind::worldFields, {}, marketFields},
};

// ---- gdp.txt: the year, then a block per country; no header.
inline constexpr FieldLayout gdpFields[] = {
    {"gdpPerHead", 8, 2},      // realGdp / population
    {"service.output", 8, 2},
    {"industry.output", 8, 2},
    {"resourceOutput", 8, 2},
    {"resourceUsed", 8, 2},    // service.resourceInput + industry.resourceInput
};
inline constexpr SegmentLayout gdpSegments[] = {
    {SegmentKind::yearNumber},
    {SegmentKind::countryBlocks, {}, gdpFields, allCountries},
};

// ---- stocks.txt: a block per country; no header.
inline constexpr FieldLayout stocksFields[] = {
    {"service.capital", 10, 2},      {"industry.capital", 10, 2},
    {"resourceCapital", 10, 2},      {"service.humanCapital", 10, 2},
    {"resourceReserve", 10, 2},      {"service.technology", 10, 2},
};
inline constexpr SegmentLayout stocksSegments[] = {
    {SegmentKind::countryBlocks, {}, stocksFields, allCountries},
};

// ---- prices.txt: a block per country, "**" between blocks, header in year 1.
inline constexpr std::string_view pricesHeader[] = {
    "wage rate    rent rate    cost to create capital    unemployment"};
inline constexpr FieldLayout pricesFields[] = {
    {"wageRate", 10, 2}, {"rentRate", 10, 2}, {"capitalCost", 10, 2}, {"unemploymentRate", 8, 2},
};
inline constexpr SegmentLayout pricesSegments[] = {
    {SegmentKind::countryBlocks, "**", pricesFields, allCountries},
};

// ---- pop_data.txt: a block per country, header (naming three blocks) in year 1.
inline constexpr std::string_view populationHeader[] = {
    "total pop   0-5     6-18   18-65    65+"
    "   total pop  0-5    6-18   18-65    65+"
    "   total pop  0-5    6-18   18-65    65+"};
inline constexpr FieldLayout populationFields[] = {
    {"population", 8, 2}, {"pop0to5", 8, 2}, {"pop6to17", 8, 2}, {"pop18to64", 8, 2}, {"pop65plus", 8, 2},
};
inline constexpr SegmentLayout populationSegments[] = {
    {SegmentKind::countryBlocks, {}, populationFields, allCountries},
};

// ---- investR.txt, investM.txt, investP.txt: nine numbers per country of the
// group; no header.
inline constexpr FieldLayout investmentFields[] = {
    {"serviceInvestment", 10, 2},   {"industryInvestment", 10, 2}, {"resourceInvestment", 10, 2},
    {"educationInvestment", 10, 2}, {"explorationSpending", 10, 2}, {"researchSpending", 10, 2},
    {"abatementSpending", 10, 2},   {"savings", 10, 2},
    {"savingsRate", 8, 3},  // savings / realGdp
};
inline constexpr SegmentLayout richInvestmentSegments[] = {
    {SegmentKind::countryBlocks, {}, investmentFields, richCountries},
};
inline constexpr SegmentLayout middleInvestmentSegments[] = {
    {SegmentKind::countryBlocks, {}, investmentFields, middleCountries},
};
inline constexpr SegmentLayout poorInvestmentSegments[] = {
    {SegmentKind::countryBlocks, {}, investmentFields, poorCountries},
};

// ---- FDI.txt: 23 numbers a year; no header.
inline constexpr FieldLayout fdiSourceFields[] = {
    {"sourceShare", 6, 2},  // the investing country's share of the stock
};
inline constexpr FieldLayout fdiInflowFields[] = {
    {"serviceInflow", 8, 2}, {"industryInflow", 8, 2}, {"resourceInflow", 8, 2},
};
inline constexpr FieldLayout fdiCapitalFields[] = {
    {"service.foreignShare", 8, 2}, {"industry.foreignShare", 8, 2}, {"resourceForeignShare", 8, 2},
    {"service.capital", 8, 2},      {"industry.capital", 8, 2},      {"resourceCapital", 8, 2},
};
inline constexpr SegmentLayout fdiSegments[] = {
    {SegmentKind::countryBlocks, {}, fdiSourceFields, investingCountries},
    {SegmentKind::countryBlocks, {}, fdiInflowFields, poorCountries},
    {SegmentKind::countryBlocks, {}, fdiCapitalFields, poorCountries},
};

// ---- welfare.txt: seven numbers per country, the first the world total.
inline constexpr FieldLayout welfareFields[] = {
    {"worldPollution", 10, 2, true},
    {"welfarePollution", 10, 2},
    {"environmentQuality", 10, 2},
    {"environmentWeight", 10, 2},   // a
    {"consumptionPerHead", 10, 2},
    {"consumptionWeight", 10, 2},   // b = 1 - a
    {"welfare", 10, 2},
};
inline constexpr SegmentLayout welfareSegments[] = {
    {SegmentKind::countryBlocks, {}, welfareFields, allCountries},
};

// One line a year, as most reports are.
inline constexpr LineLayout marketLine[] = {{marketSegments}};
inline constexpr LineLayout gdpLine[] = {{gdpSegments}};
inline constexpr LineLayout stocksLine[] = {{stocksSegments}};
inline constexpr LineLayout pricesLine[] = {{pricesSegments}};
inline constexpr LineLayout populationLine[] = {{populationSegments}};
inline constexpr LineLayout richInvestmentLine[] = {{richInvestmentSegments}};
inline constexpr LineLayout middleInvestmentLine[] = {{middleInvestmentSegments}};
inline constexpr LineLayout poorInvestmentLine[] = {{poorInvestmentSegments}};
inline constexpr LineLayout fdiLine[] = {{fdiSegments}};
inline constexpr LineLayout welfareLine[] = {{welfareSegments}};

inline constexpr LineGroup marketYear[] = {{marketLine}};
inline constexpr LineGroup gdpYear[] = {{gdpLine}};
inline constexpr LineGroup stocksYear[] = {{stocksLine}};
inline constexpr LineGroup pricesYear[] = {{pricesLine}};
inline constexpr LineGroup populationYear[] = {{populationLine}};
inline constexpr LineGroup richInvestmentYear[] = {{richInvestmentLine}};
inline constexpr LineGroup middleInvestmentYear[] = {{middleInvestmentLine}};
inline constexpr LineGroup poorInvestmentYear[] = {{poorInvestmentLine}};
inline constexpr LineGroup fdiYear[] = {{fdiLine}};
inline constexpr LineGroup welfareYear[] = {{welfareLine}};

// ---- poprates.txt: at each review (years 5, 10, ..., 100), three lines per
// country: its name, the year, its total fertility.
inline constexpr FieldLayout fertilityFields[] = {
    {"totalFertility", 8, 2},
};
inline constexpr SegmentLayout nameSegments[] = {{SegmentKind::name}};
inline constexpr SegmentLayout yearSegments[] = {{SegmentKind::yearNumber}};
inline constexpr SegmentLayout fertilitySegments[] = {
    {SegmentKind::ownFields, {}, fertilityFields},
};
inline constexpr LineLayout reviewLines[] = {{nameSegments}, {yearSegments}, {fertilitySegments}};
inline constexpr LineGroup reviewPeriod[] = {{reviewLines, allCountries}};
inline constexpr int firstReviewYear = 5;
inline constexpr int reviewInterval = 5;

// ---- migrants.txt: every year a year line; from year 5 on five "%*#" lines,
// five lines of flows (origins middle1 .. poor2) and an empty line.
inline constexpr int firstMigrationYear = 5;
inline constexpr FieldLayout emigrationFields[] = {
    {"unflooredEmigrationRate", 8, 2},  // 0.15 (1 - x^-0.7), before the floor at 0
    {"relativeWage", 8, 2},             // x
};
// flow20to29 + flow30to34 of the origin, by destination.
inline constexpr FieldLayout flowFields[] = {
    {"flowTo.rich1", 8, 2},   {"flowTo.rich2", 8, 2}, {"flowTo.middle1", 8, 2},
    {"flowTo.middle2", 8, 2}, {"flowTo.middle3", 8, 2}, {"flowTo.poor1", 8, 2},
    {"flowTo.poor2", 8, 2},
};
inline constexpr SegmentLayout emigrationSegments[] = {
    {SegmentKind::literal, "%*#"},
    {SegmentKind::ownFields, {}, emigrationFields},
};
inline constexpr SegmentLayout flowSegments[] = {
    {SegmentKind::ownFields, {}, flowFields},
};
inline constexpr LineLayout migrationYearLine[] = {{yearSegments}};
inline constexpr LineLayout emigrationLine[] = {{emigrationSegments}};
inline constexpr LineLayout flowLine[] = {{flowSegments}};
inline constexpr LineLayout emptyLine[] = {{}};
inline constexpr LineGroup migrationPeriod[] = {
    {migrationYearLine},
    {emigrationLine, migrationOrigins, firstMigrationYear},
    {flowLine, migrationOrigins, firstMigrationYear},
    {emptyLine, {}, firstMigrationYear},
};

}  // namespace reportLayout

inline constexpr ReportLayout marketReportLayout{"sup_dmnd.txt", reportLayout::marketHeader, 1, 1,
                                                 reportLayout::marketYear};
inline constexpr ReportLayout gdpReportLayout{"gdp.txt", {}, 1, 1, reportLayout::gdpYear};
inline constexpr ReportLayout stocksReportLayout{"stocks.txt", {}, 1, 1, reportLayout::stocksYear};
inline constexpr ReportLayout pricesReportLayout{"prices.txt", reportLayout::pricesHeader, 1, 1,
                                                 reportLayout::pricesYear};
inline constexpr ReportLayout populationReportLayout{"pop_data.txt", reportLayout::populationHeader, 1, 1,
                                                     reportLayout::populationYear};
inline constexpr ReportLayout richInvestmentReportLayout{"investR.txt", {}, 1, 1,
                                                         reportLayout::richInvestmentYear};
inline constexpr ReportLayout middleInvestmentReportLayout{"investM.txt", {}, 1, 1,
                                                           reportLayout::middleInvestmentYear};
inline constexpr ReportLayout poorInvestmentReportLayout{"investP.txt", {}, 1, 1,
                                                         reportLayout::poorInvestmentYear};
inline constexpr ReportLayout fdiReportLayout{"FDI.txt", {}, 1, 1, reportLayout::fdiYear};
inline constexpr ReportLayout welfareReportLayout{"welfare.txt", {}, 1, 1, reportLayout::welfareYear};
inline constexpr ReportLayout vitalRatesReportLayout{"poprates.txt", {}, reportLayout::firstReviewYear,
                                                     reportLayout::reviewInterval,
                                                     reportLayout::reviewPeriod};
inline constexpr ReportLayout migrationReportLayout{"migrants.txt", {}, 1, 1,
                                                    reportLayout::migrationPeriod};

// The twelve reports of a run.
inline constexpr ReportLayout reportLayouts[] = {
    marketReportLayout,          gdpReportLayout,
    stocksReportLayout,          pricesReportLayout,
    populationReportLayout,      richInvestmentReportLayout,
    middleInvestmentReportLayout, poorInvestmentReportLayout,
    fdiReportLayout,             welfareReportLayout,
    vitalRatesReportLayout,      migrationReportLayout,
};
