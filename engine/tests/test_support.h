// Shared pieces of the engine tests: a scratch working directory and a window stand-in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/editions/edition.h"
#include "engine/shared_state.h"
#include "engine/window_port.h"

namespace engine::testing {

// Runs each test in a fresh empty directory (the engine reads and writes bare file names).
class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("engine_tests_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// The window as plain texts; records what the engine asked of it.
class FakeWindow : public WindowPort {
 public:
  explicit FakeWindow(const editions::Edition& edition = editions::English())
      : labels_(edition.Header) {
    // The main window's start-up texts.
    texts["Text1"] = "100";
    texts["Text2"] = "2.5";
    texts["Text3"] = "0";
    texts["Text4"] = "0";
    texts["Text5"] = "12";
    texts["Text13"] = "";
  }
  std::string Text(std::string_view box) override { return texts[std::string(box)]; }
  void SetText(std::string_view box, const std::string& text) override {
    texts[std::string(box)] = text;
  }
  void ProcessPendingEvents() override { calls.push_back("events"); }
  void PlotSpectrum(SharedState& state) override {
    calls.push_back("plot");
    plotted_maximum = state.PlotMaximum;
  }
  const ExchangeHeaderLabels& HeaderLabels() override { return labels_; }
  void ReportFailure(const std::string& message) override { failures.push_back(message); }

  std::map<std::string, std::string> texts;
  std::vector<std::string> calls;
  std::vector<std::string> failures;
  double plotted_maximum = 0.0;

 private:
  ExchangeHeaderLabels labels_;
};

// Splits a file's text at CR LF.
inline std::vector<std::string> CrlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace engine::testing
