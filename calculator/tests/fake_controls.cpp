/*
 * Implements the Controls interface in memory: each setter writes into a map keyed by the
 * control's design name, and each getter looks that name up. A name that was never set reads as a
 * default: empty text, enabled, visible, unchecked, unselected, white background and black
 * foreground. Each drawing call on a picture appends one formatted text to that picture's list,
 * which ClearPicture empties and Drawing returns, so tests can compare drawings operation by
 * operation. Select works through a fixed table of frames, and LoadWindow and the file-list calls
 * accept only Form1 and its File1 list, which is filled from Directory through a "*.ext" pattern.
 */
#include "calculator/tests/fake_controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace calculator::testing {

namespace {

// The option groups (frames): selecting one option deselects the others of its frame.
const std::vector<std::vector<std::string>>& OptionGroups() {
  // Built once on first call. Select searches these frames in order and uses the first frame that
  // holds the name.
  static const std::vector<std::vector<std::string>> groups = {
      {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"},  // Frame1
      {"Option7", "Option8", "Option9"},                                   // Frame2
      {"Option10", "Option11", "Option12"},                                // Frame3
      {"Option13", "Option14"},                                            // Frame4
  };
  return groups;
}

// %.9g prints enough significant digits to give back any float exactly and drops trailing zeros,
// so 1300.0f prints as "1300" and 1007.5f as "1007.5".
std::string Num(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Formats a point as "x,y" with no space, e.g. {1300, 100} gives "1300,100".
std::string Pt(Point p) {
  return Num(p.X) + "," + Num(p.Y);
}

// True when the name ends, ignoring letter case, with the text after the leading '*' of any
// ';'-separated alternative. Alternatives without a leading '*' never match, and an empty pattern
// matches nothing.
bool Matches(const std::string& name, std::string_view pattern) {
  // Alternatives separated by ';', each "*.ext".
  std::size_t start = 0;
  // The <= keeps the last alternative, the one after the final ';' or with no ';' at all, in the
  // loop. Once it is tested, end + 1 exceeds the size and the loop stops.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(';', start);
    if (end == std::string_view::npos) {
      end = pattern.size();
    }
    std::string_view alternative = pattern.substr(start, end - start);
    if (alternative.starts_with("*")) {
      // An alternative that is only "*" leaves an empty suffix, which every name matches.
      std::string_view suffix = alternative.substr(1);
      if (name.size() >= suffix.size() &&
          std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          })) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

// Upper-case hex pairs, so {255, 0, 0} gives "#FF0000". Eight bytes hold the seven characters and
// the terminator.
std::string Hex(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.Red, color.Green, color.Blue);
  return text;
}

// Design state: six text boxes hold their own names, the first option of each of the first three
// frames is selected, and Line6, Line7 and Form1 are hidden.
FakeControls::FakeControls() {
  for (const char* box : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text13"}) {
    texts_[box] = box;  // design placeholders
  }
  selected_["Option1"] = true;
  selected_["Option7"] = true;
  selected_["Option10"] = true;
  hidden_["Line6"] = true;
  hidden_["Line7"] = true;
  hidden_["Form1"] = true;
  captions_["Label25"] = "Relative fluence";
  fore_["Text8"] = Rgb{255, 0, 0};
  back_["Text2"] = Rgb{255, 255, 255};
}

// The maps' std::less<> comparator allows lookup by string_view without building a string first.
std::string FakeControls::Text(std::string_view control) {
  auto it = texts_.find(control);
  return it == texts_.end() ? std::string() : it->second;
}

void FakeControls::SetText(std::string_view control, const std::string& text) {
  texts_[std::string(control)] = text;
}

void FakeControls::SetBackColor(std::string_view control, Rgb color) {
  back_[std::string(control)] = color;
}

void FakeControls::SetForeColor(std::string_view control, Rgb color) {
  fore_[std::string(control)] = color;
}

void FakeControls::SetFocus(std::string_view control) {
  Focus = control;
}

void FakeControls::SetEnabled(std::string_view control, bool enabled) {
  // Stores the inverse, so a control that was never set reads as enabled through Enabled's default
  // for a missing key.
  disabled_[std::string(control)] = !enabled;
}

bool FakeControls::Checked(std::string_view control) {
  auto it = checked_.find(control);
  return it != checked_.end() && it->second;
}

void FakeControls::SetChecked(std::string_view control, bool checked) {
  checked_[std::string(control)] = checked;
}

bool FakeControls::Selected(std::string_view control) {
  auto it = selected_.find(control);
  return it != selected_.end() && it->second;
}

// Writes every option of the matching frame, true only for the chosen one, which clears the
// frame's earlier choice. A name that is in no frame throws std::invalid_argument and changes
// nothing.
void FakeControls::Select(std::string_view control) {
  for (const auto& group : OptionGroups()) {
    if (std::find(group.begin(), group.end(), control) != group.end()) {
      for (const std::string& option : group) {
        selected_[option] = option == control;
      }
      return;
    }
  }
  throw std::invalid_argument("not an option: " + std::string(control));
}

void FakeControls::SetVisible(std::string_view control, bool visible) {
  // Stored as hidden, so controls that were never set read as visible.
  hidden_[std::string(control)] = !visible;
}

void FakeControls::SetCaption(std::string_view control, const std::string& caption) {
  captions_[std::string(control)] = caption;
}

void FakeControls::ShowWarning(const std::string& message) {
  Warnings.push_back(message);
}

// Counts each pass before running the test's callback, if one is set, so a callback that drives
// the window in mid-calculation sees the pass already counted.
void FakeControls::ProcessPendingEvents() {
  ++PendingEventPasses;
  if (OnPendingEvents) {
    OnPendingEvents();
  }
}

void FakeControls::EndProgram() {
  Ended = true;
}

// Each load of Form1 is counted, empties FileList and SelectedName, resets two Form1 controls to
// their design texts and keeps Form1 hidden.
void FakeControls::LoadWindow(std::string_view window) {
  if (window != "Form1") {
    throw std::invalid_argument("unknown window: " + std::string(window));
  }
  ++Form1Loads;
  FileList.clear();
  SelectedName.clear();
  captions_["Form1.Label5"] = "Label5";
  texts_["Form1.Text2"] = "Text2";
  hidden_["Form1"] = true;
}

// Rebuilds FileList from Directory in Directory's order. A wrong control throws before the list is
// touched.
void FakeControls::FillFileList(std::string_view control, std::string_view pattern) {
  if (control != "Form1.File1") {
    throw std::invalid_argument("not a file list: " + std::string(control));
  }
  FileList.clear();
  for (const std::string& name : Directory) {
    if (Matches(name, pattern)) {
      FileList.push_back(name);
    }
  }
}

// Returns whatever the test put in SelectedName; an empty string means no selection.
std::string FakeControls::SelectedFile(std::string_view control) {
  if (control != "Form1.File1") {
    throw std::invalid_argument("not a file list: " + std::string(control));
  }
  return SelectedName;
}

// Leaves an empty list in the map, which compares equal to the shared empty list that Drawing
// returns for pictures never drawn on.
void FakeControls::ClearPicture(std::string_view picture) {
  drawings_[std::string(picture)].clear();
}

void FakeControls::SetLineWidth(std::string_view picture, int pixels) {
  // operator[] creates a picture's list on its first use, so drawing needs no prior ClearPicture.
  drawings_[std::string(picture)].push_back("Width " + std::to_string(pixels));
}

void FakeControls::DrawLine(std::string_view picture, Point from, Point to, Rgb color) {
  drawings_[std::string(picture)].push_back("Line " + Pt(from) + " " + Pt(to) + " " + Hex(color));
}

void FakeControls::DrawLineTo(std::string_view picture, Point to, Rgb color) {
  drawings_[std::string(picture)].push_back("LineTo " + Pt(to) + " " + Hex(color));
}

void FakeControls::DrawBox(std::string_view picture, Point from, Point to, Rgb color) {
  drawings_[std::string(picture)].push_back("Box " + Pt(from) + " " + Pt(to) + " " + Hex(color));
}

void FakeControls::FillBox(std::string_view picture, Point from, Point to, Rgb color) {
  drawings_[std::string(picture)].push_back("Fill " + Pt(from) + " " + Pt(to) + " " + Hex(color));
}

void FakeControls::SetPixel(std::string_view picture, Point at, Rgb color) {
  drawings_[std::string(picture)].push_back("Pixel " + Pt(at) + " " + Hex(color));
}

void FakeControls::SetCurrentPoint(std::string_view picture, Point at) {
  drawings_[std::string(picture)].push_back("At " + Pt(at));
}

void FakeControls::DrawText(std::string_view picture, const std::string& text) {
  drawings_[std::string(picture)].push_back("Text " + text);
}

// Lines are not pictures: their ends and colours go into public maps that tests read directly.
void FakeControls::SetLineEnds(std::string_view line, Point from, Point to) {
  LineEnds[std::string(line)] = {from, to};
}

void FakeControls::SetLineColor(std::string_view line, Rgb color) {
  LineColors[std::string(line)] = color;
}

bool FakeControls::Enabled(std::string_view control) const {
  auto it = disabled_.find(control);
  return it == disabled_.end() || !it->second;
}

bool FakeControls::Visible(std::string_view control) const {
  auto it = hidden_.find(control);
  return it == hidden_.end() || !it->second;
}

std::string FakeControls::Caption(std::string_view control) const {
  auto it = captions_.find(control);
  return it == captions_.end() ? std::string() : it->second;
}

Rgb FakeControls::BackColor(std::string_view control) const {
  auto it = back_.find(control);
  return it == back_.end() ? Rgb{255, 255, 255} : it->second;
}

Rgb FakeControls::ForeColor(std::string_view control) const {
  auto it = fore_.find(control);
  return it == fore_.end() ? Rgb{0, 0, 0} : it->second;
}

// The static empty list keeps the returned reference valid for unknown pictures. A reference to a
// real picture's list shows any drawing made on that picture later.
const std::vector<std::string>& FakeControls::Drawing(std::string_view picture) const {
  static const std::vector<std::string> kNothing;
  auto it = drawings_.find(picture);
  return it == drawings_.end() ? kNothing : it->second;
}

}  // namespace calculator::testing
