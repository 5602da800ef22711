/*
 * Turns the text of a TOML study into a checked Study. parseStudy parses the text, applies each
 * --set override to the parsed table in order, then reads every section key through a Reader,
 * which checks type and range, records in Study::origins where each value came from and remembers
 * which keys were asked for. Once the section keys are read, rejectUnknown fails on any key nobody
 * asked for; then the roi and voi arrays become regions, and checkStudy judges the whole. Every
 * failure is a StudyFileError naming the file and line, or "--set", and the key.
 */
#include "study_file.h"

#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace phantomrun::study {

namespace {

// A number written with a decimal comma: "20,5" (not a TOML array "[1, 5]": no blank).
const std::regex DecimalComma(R"((^|[=\s\[])[-+]?[0-9]+,[0-9])");

// Default stream formatting keeps six significant digits, so the bound 1.0e12 prints as "1e+12" in
// range messages.
std::string numberText(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Reads the keys of one study, remembering which were read so that the rest can be reported as
// unknown.
class Reader {
 public:
  Reader(toml::table& root, std::string file, std::set<std::string> fromSet)
      : root_(root), file_(std::move(file)), fromSet_(std::move(fromSet)) {}

  // Never returns: the message starts with where(), so it names "--set", the file and line, or the
  // file alone.
  [[noreturn]] void fail(const std::string& key, const std::string& text,
                         const toml::node* node = nullptr) const {
    throw StudyFileError(where(key, node) + key + ": " + text);
  }

  std::string where(const std::string& key, const toml::node* node) const {
    // An override replaces the file's value, so a key set by --set is reported as "--set" even
    // when the file also had it.
    if (fromSet_.count(key))
      return "--set: ";
    // A line of 0 means the parser recorded no position for the node; the message then names only
    // the file.
    if (node != nullptr && node->source().begin.line > 0)
      return file_ + ", line " + std::to_string(node->source().begin.line) + ": ";
    return file_ + ": ";
  }

  std::string origin(const std::string& key, const toml::node* node) const {
    std::string text = where(key, node);
    return text.substr(0, text.size() - 2);
  }

  const toml::node* find(const std::string& key) {
    // The key is marked known before the lookup, so a key that is asked for but absent still
    // passes rejectUnknown.
    known_.insert(key);
    return root_.at_path(key).node();
  }

  // A number in [low, high] (an open end when the flag says so); integers count as numbers.
  bool number(const std::string& key, double& out, double low, double high, bool lowOpen,
              const char* unit, Study& s) {
    // An absent key returns false and leaves `out` at its default, with no origin recorded.
    const toml::node* node = find(key);
    if (node == nullptr)
      return false;
    double value = 0.0;
    if (const auto* f = node->as_floating_point()) {
      value = f->get();
    } else if (const auto* i = node->as_integer()) {
      value = static_cast<double>(i->get());
    } else if (const auto* t = node->as_string(); t && std::regex_search(t->get(), DecimalComma)) {
      fail(key, "'" + t->get() + "' has a decimal comma; write the number with a point", node);
    } else {
      fail(key, "must be a number", node);
    }
    // With lowOpen the low end itself is refused: for low 0, a width of 0 fails and 0.001 passes.
    // Infinity or NaN from the TOML fails before any bound is checked.
    if (!std::isfinite(value) || (lowOpen ? !(value > low) : !(value >= low)) || !(value <= high)) {
      fail(key,
           numberText(value) + " " + unit + " is out of range: it must lie " +
               (lowOpen ? "above " : "from ") + numberText(low) + " up to " + numberText(high) +
               " " + unit,
           node);
    }
    out = value;
    s.origins[key] = origin(key, node);
    return true;
  }

  bool integer(const std::string& key, int64_t& out, int64_t low, Study& s) {
    const toml::node* node = find(key);
    if (node == nullptr)
      return false;
    // Only a TOML integer passes; 3.0 is refused here even though number() would take it.
    const auto* i = node->as_integer();
    if (i == nullptr)
      fail(key, "must be a whole number", node);
    if (i->get() < low)
      fail(key, "must be at least " + std::to_string(low), node);
    out = i->get();
    s.origins[key] = origin(key, node);
    return true;
  }

  bool text(const std::string& key, std::string& out, Study& s) {
    const toml::node* node = find(key);
    if (node == nullptr)
      return false;
    const auto* t = node->as_string();
    if (t == nullptr)
      fail(key, "must be a text in quotes", node);
    if (t->get().empty())
      fail(key, "must not be empty", node);
    out = t->get();
    s.origins[key] = origin(key, node);
    return true;
  }

  // One of the listed words; returns its index, or -1 when the key is absent.
  int choice(const std::string& key, const std::vector<std::string>& words, Study& s) {
    std::string value;
    if (!text(key, value, s))
      return -1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (value == words[i])
        return static_cast<int>(i);
    }
    std::string list;
    for (const std::string& w : words)
      list += (list.empty() ? "\"" : ", \"") + w + "\"";
    // The message lists every allowed word in quotes, e.g. 'x' is not one of "none", "half",
    // "whole".
    fail(key, "'" + value + "' is not one of " + list, root_.at_path(key).node());
  }

  bool present(const std::string& key) {
    // Marks a key known without reading it; used for the section names.
    known_.insert(key);
    return root_.at_path(key).node() != nullptr;
  }

  // Every key of the file that no reader asked for.
  void rejectUnknown() { walk(root_, ""); }

  toml::table& root() { return root_; }

 private:
  // Builds dotted keys such as "source.file" and descends only into non-inline, non-empty tables.
  // An empty or inline table is judged under its own name, which is why the section names are
  // marked known.
  void walk(const toml::table& table, const std::string& prefix) {
    for (const auto& [k, node] : table) {
      const std::string key = prefix + std::string(k.str());
      if (key == "roi" || key == "voi")
        continue;  // read as regions
      if (const auto* sub = node.as_table(); sub && !sub->is_inline() && !sub->empty()) {
        walk(*sub, key + ".");
        continue;
      }
      if (known_.count(key))
        continue;
      fail(key, "unknown key (docs/study-file.md lists every key)", &node);
    }
  }

  // A reference: the table must outlive the Reader.
  toml::table& root_;
  std::string file_;
  std::set<std::string> fromSet_;
  // Grows with each find() and present(); walk() compares every key in the file against it.
  std::set<std::string> known_;
};

// An override "key=value": the value as TOML (a number, "text", true), or as a bare text.
void applyOverride(toml::table& root, const std::string& text, std::set<std::string>& keys) {
  // The key must be non-empty, and only the first '=' splits, so the value may itself contain '='.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw StudyFileError("--set: '" + text + "' is not key=value");
  std::string key = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  // Trailing blanks are trimmed, so "run.seed = 7" gives the key "run.seed" and the value " 7".
  while (!key.empty() && key.back() == ' ')
    key.pop_back();
  // Checked first because "20,5" is not valid TOML and would otherwise fall through and become the
  // text "20,5".
  if (std::regex_search(value, DecimalComma)) {
    throw StudyFileError("--set: " + key + ": '" + value +
                         "' has a decimal comma; write the number with a point");
  }
  toml::table holder;
  try {
    // The value is parsed as the right side of a TOML line, so 7, 1.5, true and "text" keep their
    // types.
    holder = toml::parse("v = " + value);
  } catch (const toml::parse_error&) {
    // Anything that is not TOML is taken as bare text: source.file=spec.csv becomes the string
    // "spec.csv".
    holder = toml::table{{"v", value}};
  }
  // Walk down the dotted key, creating tables as needed.
  toml::table* table = &root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = key.find('.', start);
    // With no dot left, a length of npos takes the rest of the key.
    const std::string part = key.substr(start, dot == std::string::npos ? dot : dot - start);
    // Rejects keys such as "a..b", ".a" or "a.".
    if (part.empty())
      throw StudyFileError("--set: '" + key + "' is not a key");
    if (dot == std::string::npos) {
      table->insert_or_assign(part, *holder.get("v"));
      break;
    }
    // A missing table on the way is created empty, so "slab.width_cm=3" works even when the file
    // has no [slab].
    if (table->get(part) == nullptr)
      table->insert(part, toml::table{});
    table = table->get(part)->as_table();
    if (table == nullptr)
      throw StudyFileError("--set: " + key + ": '" + part + "' is not a table");
    start = dot + 1;
  }
  // The trimmed dotted key is recorded so that Reader::where reports this value as coming from
  // --set.
  keys.insert(key);
}

// Reads [low, high] from a region. Integers count as numbers, and when the key is absent the error
// points at the region table itself.
Interval interval(Reader& in, const toml::table& region, const std::string& key,
                  const std::string& name) {
  const toml::node* node = region.get(key);
  const toml::array* a = node != nullptr ? node->as_array() : nullptr;
  const auto value = [](const toml::node& n) -> std::optional<double> {
    if (const auto* f = n.as_floating_point())
      return f->get();
    if (const auto* i = n.as_integer())
      return static_cast<double>(i->get());
    return std::nullopt;
  };
  if (a == nullptr || a->size() != 2 || !value((*a)[0]) || !value((*a)[1])) {
    in.fail(name + "." + key, "must be two numbers [low, high] in cm",
            node != nullptr ? node : &region);
  }
  const Interval i{*value((*a)[0]), *value((*a)[1])};
  // TOML allows inf and nan floats, so finiteness is checked after the types.
  if (!std::isfinite(i.low) || !std::isfinite(i.high))
    in.fail(name + "." + key, "must be finite", node);
  return i;
}

void readRegions(Reader& in, Study& s, const std::string& kind) {
  // `kind` is "roi" or "voi"; only "voi" regions lie in the slab and carry depth_cm.
  const toml::node* node = in.root().get(kind);
  if (node == nullptr)
    return;
  const toml::array* list = node->as_array();
  if (list == nullptr || !list->is_array_of_tables())
    in.fail(kind, "write each region as a [[" + kind + "]] table", node);
  const bool slab = kind == "voi";
  const std::set<std::string> allowed =
      slab ? std::set<std::string>{"name", "x_cm", "y_cm", "depth_cm"}
           : std::set<std::string>{"name", "x_cm", "y_cm"};
  for (const toml::node& entry : *list) {
    // is_array_of_tables was checked above, so every entry is a table.
    const toml::table& t = *entry.as_table();
    const toml::node* nameNode = t.get("name");
    if (nameNode == nullptr || !nameNode->is_string() || nameNode->as_string()->get().empty())
      in.fail(kind + ".name", "every [[" + kind + "]] needs a name in quotes", &entry);
    Region r;
    r.name = nameNode->as_string()->get();
    r.inSlab = slab;
    // Labels such as "roi.lung" name the region in errors and are its key in Study::origins.
    const std::string label = kind + "." + r.name;
    for (const auto& [k, value] : t) {
      // Each key of a region is checked against the allowed set for its kind, so depth_cm in a
      // [[roi]] is refused.
      if (!allowed.count(std::string(k.str())))
        in.fail(label + "." + std::string(k.str()), "unknown key of a region", &value);
    }
    r.x = interval(in, t, "x_cm", label);
    r.y = interval(in, t, "y_cm", label);
    if (slab)
      r.z = interval(in, t, "depth_cm", label);
    s.origins[label] = in.origin(label, nameNode);
    // Regions keep file order, and all roi come before all voi because of the call order in
    // parseStudy.
    s.regions.push_back(r);
  }
}

// An absolute name, or an empty folder, is kept as it is. Otherwise the folder is prefixed:
// "studies" and "spec.csv" give "studies/spec.csv".
std::string resolve(const std::string& folder, const std::string& name) {
  const std::filesystem::path p(name);
  if (p.is_absolute() || folder.empty())
    return name;
  return (std::filesystem::path(folder) / p).string();
}

}  // namespace

Study parseStudy(const std::string& text, const std::string& name,
                 const std::vector<std::string>& overrides, const std::string& folder) {
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    // On a parse error, the line the parser names is looked up in the text to tell a decimal comma
    // apart from other syntax errors.
    const auto line = e.source().begin.line;
    std::string message = name + ", line " + std::to_string(line) + ": ";
    // The line as written, to recognise a decimal comma.
    std::istringstream lines(text);
    std::string written;
    for (uint32_t n = 0; n < line && std::getline(lines, written); ++n) {
    }
    if (std::regex_search(written, DecimalComma))
      throw StudyFileError(message + "a number with a decimal comma; write it with a point");
    throw StudyFileError(message + std::string(e.description()));
  }
  std::set<std::string> fromSet;
  // Overrides go into the table before any key is read, so all checks below see the final values.
  for (const std::string& o : overrides)
    applyOverride(root, o, fromSet);

  Study s;
  Reader in(root, name, fromSet);
  constexpr double Huge = 1.0e12;

  // [run]
  in.number("run.histories", s.histories, 1.0, Huge, false, "histories", s);
  int64_t whole = 0;
  // The seed must be at least 0 before it is cast to unsigned.
  if (in.integer("run.seed", whole, 0, s))
    s.seed = static_cast<uint64_t>(whole);
  in.text("run.result", s.result, s);
  if (in.integer("run.threads", whole, 1, s)) {
    if (whole > 4096)
      in.fail("run.threads", "at most 4096 threads");
    s.threads = static_cast<int32_t>(whole);
  }

  // [source]
  const int kind = in.choice("source.spectrum", {"exchange", "csv", "mono"}, s);
  if (kind >= 0)
    s.spectrum = static_cast<SpectrumKind>(kind);
  const bool hasFile = in.text("source.file", s.spectrumFile, s);
  const bool hasEnergy = in.number("source.energy_kev", s.energyKeV, 5.0, 150.0, false, "keV", s);
  const int csv = in.choice("source.csv_energies", {"centres", "lower_edges"}, s);
  if (csv >= 0)
    s.csvEnergies = static_cast<CsvEnergies>(csv);  // else the CSV's header says it
  // Points at the key's own node so the message can carry its line; plain in.fail calls without a
  // node name only the file.
  const auto contradiction = [&](const std::string& key, const std::string& text) {
    in.fail(key, text, root.at_path(key).node());
  };
  if (s.spectrum == SpectrumKind::Mono) {
    if (!hasEnergy)
      in.fail("source.energy_kev", "a mono-energetic source needs its energy in keV");
    if (hasFile)
      contradiction("source.file", "a mono-energetic source reads no spectrum file");
  } else if (hasEnergy) {
    contradiction("source.energy_kev", "only a source with spectrum = \"mono\" has one energy");
  }
  if (s.spectrum == SpectrumKind::Csv && !hasFile)
    in.fail("source.file", "a CSV spectrum needs its file");
  if (s.spectrum != SpectrumKind::Csv && csv >= 0)
    contradiction("source.csv_energies", "only a CSV spectrum states its energies this way");
  // For exchange and CSV sources the file name is made relative to the study's folder; a mono
  // source keeps no file.
  if (s.spectrum != SpectrumKind::Mono)
    s.spectrumFile = resolve(folder, s.spectrumFile);
  in.number("source.source_to_receptor_cm", s.sourceToReceptor, 0.0, 10000.0, true, "cm", s);
  in.number("source.field_width_cm", s.fieldWidth, 0.0, 1000.0, true, "cm", s);
  in.number("source.field_height_cm", s.fieldHeight, 0.0, 1000.0, true, "cm", s);
  in.number("source.field_offset_x_cm", s.fieldOffsetX, -1000.0, 1000.0, false, "cm", s);
  in.number("source.field_offset_y_cm", s.fieldOffsetY, -1000.0, 1000.0, false, "cm", s);
  const int directions = in.choice("source.directions", {"described", "isotropic"}, s);
  if (directions >= 0)
    s.directions = static_cast<Directions>(directions);

  // [slab]
  in.text("slab.material", s.material, s);
  in.number("slab.width_cm", s.slabWidth, 0.0, 1000.0, true, "cm", s);
  in.number("slab.length_cm", s.slabLength, 0.0, 1000.0, true, "cm", s);
  in.number("slab.thickness_cm", s.thickness, 0.0, 1000.0, true, "cm", s);
  in.number("slab.air_gap_cm", s.airGap, 0.0, 10000.0, false, "cm", s);

  // [surroundings]
  std::string around;
  // "none" leaves s.surroundings as it is in Study.
  if (in.text("surroundings.material", around, s) && around != "none")
    s.surroundings = around;

  // [lead]
  const int cover = in.choice("lead.cover", {"none", "half", "whole"}, s);
  if (cover >= 0)
    s.leadCover = static_cast<LeadCover>(cover);
  const bool hasLead = in.number("lead.thickness_mm", s.leadThickness, 0.0, 100.0, false, "mm", s);
  in.text("lead.material", s.leadMaterial, s);
  // A thickness of 0 with no cover is still accepted.
  if (s.leadCover == LeadCover::None && hasLead && s.leadThickness > 0.0)
    contradiction("lead.thickness_mm", "lead.cover is \"none\": there is no sheet to be thick");

  // [receptor]
  in.number("receptor.width_cm", s.receptorWidth, 0.0, 1000.0, true, "cm", s);
  in.number("receptor.height_cm", s.receptorHeight, 0.0, 1000.0, true, "cm", s);
  in.number("receptor.pixel_cm", s.pixel, 0.0, 100.0, true, "cm", s);
  const int quantity = in.choice("receptor.quantity", {"energy", "absorbed_energy", "counts"}, s);
  if (quantity >= 0)
    s.quantity = static_cast<ReceptorQuantity>(quantity);
  in.text("receptor.layer_material", s.layerMaterial, s);
  in.number("receptor.layer_thickness_mm", s.layerThickness, 0.0, 100.0, true, "mm", s);
  in.number("receptor.layer_density_g_cm3", s.layerDensity, 0.0, 30.0, true, "g/cm3", s);

  // Section names are marked known so that an empty or inline section table passes rejectUnknown.
  for (const char* section : {"run", "source", "slab", "surroundings", "lead", "receptor"})
    in.present(section);
  // Runs before readRegions; walk skips roi and voi, so their keys are checked only there.
  in.rejectUnknown();
  readRegions(in, s, "roi");
  readRegions(in, s, "voi");

  if (const auto problem = checkStudy(s)) {
    // A problem found across keys names the first key's origin when it has one.
    throw StudyFileError(describeProblem(s, *problem));
  }
  return s;
}

Study readStudyFile(const std::string& path, const std::vector<std::string>& overrides) {
  // Binary mode keeps the bytes as written, so the parser's line numbers match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw StudyFileError(path + ": cannot open the study file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    throw StudyFileError(path + ": read error");
  // For a bare "study.toml" the parent path is empty, so resolve leaves relative names as they
  // are.
  return parseStudy(text.str(), path, overrides,
                    std::filesystem::path(path).parent_path().string());
}

}  // namespace phantomrun::study
