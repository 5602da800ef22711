// The calculator's control operations on Qt Widgets: both windows built from the edition's
// layout, every control a real widget addressed by its design name, and the user's actions
// passed to the window logic's reactions by its table (calculator/reactions.h). No calculation
// or reaction logic lives here.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "calculator/controls.h"
#include "calculator/editions/edition.h"
#include "calculator/window.h"
#include "qt/form_widget.h"
#include "qt/picture_box.h"

namespace fluenview {

class QtControls final : public QObject, public calculator::Controls {
 public:
  // Builds the main window Form2 in its design state (captions of the edition).
  explicit QtControls(const editions::Edition& edition);
  ~QtControls() override;
  QtControls(const QtControls&) = delete;
  QtControls& operator=(const QtControls&) = delete;

  // The window logic that receives the user's actions; set before any event arrives.
  void Attach(calculator::Window& window) { window_ = &window; }
  // Shows the main window centred on the screen, the focus on its first tab stop.
  void ShowMainWindow();

  QWidget* MainWindow() const { return form2_; }
  QWidget* DialogWindow() const { return form1_; }  // null while the dialog is not loaded
  QWidget* Find(std::string_view name) const;
  PictureBox* Picture(std::string_view name) const;
  // True once the program has been ended (by "OK", the close control or a start-up failure).
  bool Ended() const { return ended_; }

  // calculator::Controls
  std::string Text(std::string_view control) override;
  void SetText(std::string_view control, const std::string& text) override;
  void SetBackColor(std::string_view control, calculator::Rgb color) override;
  void SetForeColor(std::string_view control, calculator::Rgb color) override;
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
  void DrawLine(std::string_view picture, calculator::Point from, calculator::Point to,
                calculator::Rgb color) override;
  void DrawLineTo(std::string_view picture, calculator::Point to, calculator::Rgb color) override;
  void DrawBox(std::string_view picture, calculator::Point from, calculator::Point to,
               calculator::Rgb color) override;
  void FillBox(std::string_view picture, calculator::Point from, calculator::Point to,
               calculator::Rgb color) override;
  void SetPixel(std::string_view picture, calculator::Point at, calculator::Rgb color) override;
  void SetCurrentPoint(std::string_view picture, calculator::Point at) override;
  void DrawText(std::string_view picture, const std::string& text) override;
  void SetLineEnds(std::string_view line, calculator::Point from, calculator::Point to) override;
  void SetLineColor(std::string_view line, calculator::Rgb color) override;

 protected:
  // Key preview of Form2, the thickness box's Enter and Enter on a focused button.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct LineObject {
    PictureBox* Picture = nullptr;
    int Overlay = 0;
  };

  FormWidget* BuildWindow(const std::string& window, QWidget* parent);
  void BuildControl(const editions::ControlLayout& layout);
  void AddLine(const editions::ControlLayout& layout, PictureBox* picture);
  // Passes the widget's events to the control's reactions (calculator/reactions.h).
  void Connect(const std::string& name, QWidget* widget);
  // Runs the key-down reaction of a window or control, if it has one.
  void RunKeyDown(QWidget* receiver, int keyCode);
  void DiscardDialog();
  // Runs a reaction of the window logic unless the program has ended.
  template <typename Reaction>
  void Run(Reaction reaction);

  const editions::Edition& edition_;
  calculator::Window* window_ = nullptr;
  FormWidget* form2_ = nullptr;
  QPointer<FormWidget> form1_;
  bool form1Centred_ = false;
  bool ended_ = false;
  std::map<std::string, QWidget*, std::less<>> widgets_;
  std::map<std::string, LineObject, std::less<>> lines_;
  // Whether an option was selected when the user pressed it: only a change runs its Click.
  std::map<std::string, bool, std::less<>> selectedWhenPressed_;
};

}  // namespace fluenview
