// A recording stand-in for the window toolkit: keeps the state of every control by design name
// and records what is drawn on each picture, so the window logic runs without a window system.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/controls.h"

namespace calculator::testing {

class FakeControls final : public Controls {
 public:
  // The main window Form2 in its design state.
  FakeControls();

  std::string Text(std::string_view control) override;
  void SetText(std::string_view control, const std::string& text) override;
  void SetBackColor(std::string_view control, Rgb color) override;
  void SetForeColor(std::string_view control, Rgb color) override;
  void SetFocus(std::string_view control) override;
  void SetEnabled(std::string_view control, bool enabled) override;
  bool Checked(std::string_view control) override;
  void SetChecked(std::string_view control, bool checked) override;
  bool Selected(std::string_view control) override;
  void Select(std::string_view control) override;
  void SetVisible(std::string_view control, bool visible) override;
  void SetCaption(std::string_view control, const std::string& caption) override;
  void ShowWarning(const std::string& message) override;
  void ProcessPendingEvents() override;
  void EndProgram() override;
  void LoadWindow(std::string_view window) override;
  void FillFileList(std::string_view control, std::string_view pattern) override;
  std::string SelectedFile(std::string_view control) override;
  void ClearPicture(std::string_view picture) override;
  void SetLineWidth(std::string_view picture, int pixels) override;
  void DrawLine(std::string_view picture, Point from, Point to, Rgb color) override;
  void DrawLineTo(std::string_view picture, Point to, Rgb color) override;
  void DrawBox(std::string_view picture, Point from, Point to, Rgb color) override;
  void FillBox(std::string_view picture, Point from, Point to, Rgb color) override;
  void SetPixel(std::string_view picture, Point at, Rgb color) override;
  void SetCurrentPoint(std::string_view picture, Point at) override;
  void DrawText(std::string_view picture, const std::string& text) override;
  void SetLineEnds(std::string_view line, Point from, Point to) override;
  void SetLineColor(std::string_view line, Rgb color) override;

  // Queries for the tests.
  bool Enabled(std::string_view control) const;
  bool Visible(std::string_view control) const;
  std::string Caption(std::string_view control) const;
  Rgb BackColor(std::string_view control) const;
  Rgb ForeColor(std::string_view control) const;
  // The drawing operations on a picture since its last clearing, one text each, e.g.
  // "Line 1300,100 1300,2100 #808080", "Text 50" (numbers as single-precision values).
  const std::vector<std::string>& Drawing(std::string_view picture) const;

  std::string Focus;
  std::vector<std::string> Warnings;
  bool Ended = false;
  int Form1Loads = 0;
  int PendingEventPasses = 0;
  std::map<std::string, std::pair<Point, Point>, std::less<>> LineEnds;
  std::map<std::string, Rgb, std::less<>> LineColors;
  // What the working directory holds, as FillFileList sees it.
  std::vector<std::string> Directory;
  // The names in Form1's file list and the selection (empty: none).
  std::vector<std::string> FileList;
  std::string SelectedName;
  // Runs at each pending-event pass: the user's actions that arrive in the middle of a
  // calculation.
  std::function<void()> OnPendingEvents;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, std::string, std::less<>> captions_;
  std::map<std::string, bool, std::less<>> disabled_;
  std::map<std::string, bool, std::less<>> hidden_;
  std::map<std::string, bool, std::less<>> checked_;
  std::map<std::string, bool, std::less<>> selected_;
  std::map<std::string, Rgb, std::less<>> back_;
  std::map<std::string, Rgb, std::less<>> fore_;
  std::map<std::string, std::vector<std::string>, std::less<>> drawings_;
};

// "#RRGGBB".
std::string Hex(Rgb color);

}  // namespace calculator::testing
