// The tables of settings and tuning keys in the contributor's README (and
// any Markdown page under docs/) and in the player's manual: together they
// name every declared setting and tuning key once and nothing else, with
// the value the lists declare. A table is found by its header row, wherever
// it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/support/text_lines.h"

namespace bm {
namespace {

namespace fs = std::filesystem;

const fs::path kRepository = fs::path(BM_DATA_DIR).parent_path().parent_path();

using testing::linesOf;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string withoutBackticks(std::string text) {
  std::erase(text, '`');
  return text;
}

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

// One name as a table gives it: its value, the range where the table has
// one, and where the row stands.
struct DocumentedRow {
  std::string value;
  std::string range;
  std::string where;
};
using DocumentedRows = std::multimap<std::string, DocumentedRow>;

// The cells of a Markdown table row, trimmed, without the outer pipes.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells = splitAt(line, "|");
  cells.erase(cells.begin());
  if (!cells.empty() && trimmed(cells.back()).empty()) {
    cells.pop_back();
  }
  for (std::string& cell : cells) {
    cell = trimmed(cell);
  }
  return cells;
}

// Every Markdown table whose header starts with `first` and has a column
// `valueColumn`. A row names one or more `names`; its value cell holds one
// value for all of them or one each, separated by ", "; "empty ..." and
// "none ..." stand for the empty text. A table ends at the first line that
// is no row: a blank line ends it on the page too.
void readMarkdownTables(const fs::path& file, const std::string& first,
                        const std::string& valueColumn, DocumentedRows& rows) {
  const std::vector<std::string> lines = linesOf(file);
  static const std::regex name("`([^`]+)`");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("|", 0) != 0) {
      continue;
    }
    const std::vector<std::string> header = cellsOf(lines[i]);
    const auto column = std::find(header.begin(), header.end(), valueColumn);
    if (header.empty() || header[0] != first || column == header.end()) {
      continue;
    }
    const auto valueAt = static_cast<std::size_t>(column - header.begin());
    for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) {
      const std::vector<std::string> cells = cellsOf(lines[i]);
      const std::string where = file.filename().string() + ":" + std::to_string(i + 1);
      std::vector<std::string> names;
      for (auto it = std::sregex_iterator(cells[0].begin(), cells[0].end(), name);
           it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
      }
      const std::string cell = valueAt < cells.size() ? withoutBackticks(cells[valueAt]) : "";
      std::vector<std::string> values = splitAt(cell, ", ");
      if (cell.rfind("empty", 0) == 0 || cell.rfind("none", 0) == 0) {
        values = {""};
      }
      for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string value = values.size() == names.size() ? values[n]
                                  : values.size() == 1          ? values[0]
                                                                : "(" + cell + ": one value each?)";
        rows.emplace(names[n], DocumentedRow{value, "", where});
      }
    }
  }
}

// Every table of the plain-text manual whose header's first two columns are
// `first` and `second`: a row starts at the header's indent with a name, the
// next words are its value and, in the tuning tables, its range;
// continuation lines are indented further. "(none)" stands for the empty
// text, and a value's "(key)" after it is left off. The table ends at a
// blank line.
void readTextTables(const fs::path& file, const std::string& first, const std::string& second,
                    DocumentedRows& rows) {
  const std::vector<std::string> lines = linesOf(file);
  const std::regex header("( +)" + first + "  +" + second + ".*");
  static const std::regex row("([A-Za-z0-9_.]+) +(\\S+)(?: +(\\S+))?.*");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch found;
    if (!std::regex_match(lines[i], found, header)) {
      continue;
    }
    const std::string indent = found[1];
    for (++i; i < lines.size() && !trimmed(lines[i]).empty(); ++i) {
      const std::string& line = lines[i];
      std::smatch cells;
      const std::string rest = line.substr(std::min(indent.size(), line.size()));
      if (line.rfind(indent, 0) != 0 || rest.empty() || rest[0] == ' ' ||
          !std::regex_match(rest, cells, row)) {
        continue;
      }
      std::string value = cells[2];
      value = value == "(none)" ? "" : value;
      rows.emplace(cells[1], DocumentedRow{value, cells[3],
                                           file.filename().string() + ":" + std::to_string(i + 1)});
    }
  }
}

// Each declared name in exactly one row with its value, and no other name.
void expectRows(const DocumentedRows& rows, const std::map<std::string, std::string>& declared,
                const std::string& what) {
  SCOPED_TRACE(what);
  for (const auto& [name, value] : declared) {
    const auto [from, to] = rows.equal_range(name);
    const auto count = std::distance(from, to);
    EXPECT_EQ(count, 1) << name << " is in " << count << " rows";
    for (auto it = from; it != to; ++it) {
      EXPECT_EQ(it->second.value, value) << name << " at " << it->second.where;
    }
  }
  for (const auto& [name, row] : rows) {
    EXPECT_EQ(declared.count(name), 1u) << name << " at " << row.where << " is not declared";
  }
}

std::vector<fs::path> markdownPages() {
  std::vector<fs::path> pages = {kRepository / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(kRepository / "docs")) {
    if (entry.path().extension() == ".md") {
      pages.push_back(entry.path());
    }
  }
  return pages;
}

const fs::path kManual = kRepository / "docs" / "Brindlemoor-README.txt";

// What the shipped settings file sets, which is what a player has.
std::map<std::string, std::string> shippedSettings() {
  std::map<std::string, std::string> values;
  for (const std::string& line : linesOf(fs::path(BM_DATA_DIR) / kSettingsFileName)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && line.find_first_of(";#[") != 0) {
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

std::map<std::string, std::string> declaredSettings() {
  std::map<std::string, std::string> declared;
  for (const SettingDefault& row : settingDefaults) {
    declared[std::string(row.name)] = std::string(row.value);
  }
  return declared;
}

std::map<std::string, std::string> declaredTuning() {
  std::map<std::string, std::string> declared;
  for (const MetaKey& tuning : kMetaKeys) {
    declared[std::string(tuning.key)] = std::string(tuning.shipped);
  }
  return declared;
}

TEST(DocumentedLists, TheContributorsSettingsTableGivesEachSettingsDefault) {
  DocumentedRows rows;
  for (const fs::path& page : markdownPages()) {
    readMarkdownTables(page, "Setting", "Default", rows);
  }
  expectRows(rows, declaredSettings(), "| Setting | Default | ...");
}

TEST(DocumentedLists, TheContributorsTuningTableGivesEachShippedValue) {
  DocumentedRows rows;
  for (const fs::path& page : markdownPages()) {
    readMarkdownTables(page, "Key", "Shipped", rows);
  }
  expectRows(rows, declaredTuning(), "| Key | ... | Shipped | ...");
}

TEST(DocumentedLists, ThePlayersSettingsTablesGiveWhatTheShippedFileSets) {
  DocumentedRows rows;
  readTextTables(kManual, "Setting", "Default", rows);
  const std::map<std::string, std::string> shipped = shippedSettings();
  std::map<std::string, std::string> expected;
  for (const auto& [name, value] : declaredSettings()) {
    const auto set = shipped.find(name);
    expected[name] = set == shipped.end() ? value : set->second;
  }
  expectRows(rows, expected, "Setting  Default ...");
}

TEST(DocumentedLists, ThePlayersTuningTableGivesEachShippedValueAndRange) {
  DocumentedRows rows;
  readTextTables(kManual, "Key", "Shipped", rows);
  expectRows(rows, declaredTuning(), "Key  Shipped  Range ...");
  for (const MetaKey& tuning : kMetaKeys) {
    const auto row = rows.find(std::string(tuning.key));
    if (row == rows.end()) {
      continue;
    }
    const std::string& range = row->second.range;
    const std::size_t dash = range.find('-', 1);
    ASSERT_NE(dash, std::string::npos) << tuning.key << " at " << row->second.where;
    EXPECT_EQ(std::strtod(range.substr(0, dash).c_str(), nullptr), tuning.least)
        << tuning.key << " at " << row->second.where;
    EXPECT_EQ(std::strtod(range.substr(dash + 1).c_str(), nullptr), tuning.greatest)
        << tuning.key << " at " << row->second.where;
  }
}

}  // namespace
}  // namespace bm
