// The control operations the calculator's window logic needs of a window toolkit.
//
// The logic never sees a widget: it addresses every control by its design name and asks for
// one of the operations below. The logic names the controls by their role
// (calculator/control_names.h says which design name each role has).
//
// No operation raises an event. The Click reactions that a change of a check box or an option
// sets off are dispatched by the logic itself (calculator/window.h), so a binding reports only
// the changes the user makes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calculator {

struct Rgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A point in a picture's own units (single precision, as the drawing calls take them).
struct Point {
  float X = 0.0f;
  float Y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

class Controls {
 public:
  virtual ~Controls() = default;

  // Text boxes.
  virtual std::string Text(std::string_view control) = 0;
  virtual void SetText(std::string_view control, const std::string& text) = 0;
  virtual void SetBackColor(std::string_view control, Rgb color) = 0;
  virtual void SetForeColor(std::string_view control, Rgb color) = 0;

  // Any control that can take the focus or be switched off.
  virtual void SetFocus(std::string_view control) = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;

  // Check boxes and option buttons. Selecting an option deselects the others of its frame.
  virtual bool Checked(std::string_view control) = 0;
  virtual void SetChecked(std::string_view control, bool checked) = 0;
  virtual bool Selected(std::string_view control) = 0;
  virtual void Select(std::string_view control) = 0;

  // Windows and line objects: show or hide (a window is shown modeless).
  virtual void SetVisible(std::string_view control, bool visible) = 0;
  // Labels and windows.
  virtual void SetCaption(std::string_view control, const std::string& caption) = 0;

  // Modal message box with a warning icon and one OK button; returns once it is dismissed.
  virtual void ShowWarning(const std::string& message) = 0;
  // Lets the toolkit handle its pending events once (repaint, input).
  virtual void ProcessPendingEvents() = 0;
  // Ends the program at once; all windows close and no further reaction runs.
  virtual void EndProgram() = 0;

  // Creates a window with its controls in their design state (used for Form1 on first use).
  virtual void LoadWindow(std::string_view window) = 0;

  // File list box: fill it with the names (without directory) of the working directory's files
  // that match the pattern ("*.ele;*.mix": two alternatives), and read the selected name
  // (empty when nothing is selected).
  virtual void FillFileList(std::string_view control, std::string_view pattern) = 0;
  virtual std::string SelectedFile(std::string_view control) = 0;

  // Picture boxes, in the picture's own units; the picture keeps what is drawn as its image.
  virtual void ClearPicture(std::string_view picture) = 0;
  virtual void SetLineWidth(std::string_view picture, int pixels) = 0;
  virtual void DrawLine(std::string_view picture, Point from, Point to, Rgb color) = 0;
  // From the current point; `to` becomes the current point.
  virtual void DrawLineTo(std::string_view picture, Point to, Rgb color) = 0;
  virtual void DrawBox(std::string_view picture, Point from, Point to, Rgb color) = 0;
  virtual void FillBox(std::string_view picture, Point from, Point to, Rgb color) = 0;
  // Sets one pixel; it becomes the current point.
  virtual void SetPixel(std::string_view picture, Point at, Rgb color) = 0;
  virtual void SetCurrentPoint(std::string_view picture, Point at) = 0;
  // Text with its top-left corner at the current point, in the picture's font and text colour.
  virtual void DrawText(std::string_view picture, const std::string& text) = 0;

  // Line objects lying over a picture's image (shown and hidden by SetVisible).
  virtual void SetLineEnds(std::string_view line, Point from, Point to) = 0;
  virtual void SetLineColor(std::string_view line, Rgb color) = 0;
};

}  // namespace calculator
