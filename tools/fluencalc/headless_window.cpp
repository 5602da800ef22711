/*
 * Keeps the window's box texts in a map seeded with start-up values, so the engine's procedures
 * read and replace them by box name.
 */
#include "tools/fluencalc/headless_window.h"

namespace fluencalc {

HeadlessWindow::HeadlessWindow(const engine::ExchangeHeaderLabels& labels) : labels_(labels) {
  // The main window's start-up texts.
  texts_["Text1"] = "100";
  texts_["Text2"] = "2.5";
  texts_["Text3"] = "0";
  texts_["Text4"] = "0";
  texts_["Text5"] = "12";
  texts_["Text13"] = "";
}

std::string HeadlessWindow::Text(std::string_view box) {
  const auto it = texts_.find(box);
  // An unknown box reads as an empty string and, unlike SetText, adds no entry.
  return it == texts_.end() ? std::string() : it->second;
}

void HeadlessWindow::SetText(std::string_view box, const std::string& text) {
  texts_[std::string(box)] = text;
}

}  // namespace fluencalc
