// Helpers shared by the simulator tests: scripted uniforms, scratch directories, fixture files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_directory.h"

namespace phantomrun::testing {

// A fixed sequence of uniforms in place of the generator; counts what was drawn.
struct ScriptedUniforms {
  std::vector<float> values;
  std::size_t drawn = 0;
  float next() {
    if (drawn >= values.size()) {
      ADD_FAILURE() << "more uniforms drawn than scripted (" << values.size() << ")";
      return 0.5f;
    }
    return values[drawn++];
  }
};

using xray::testing::readFile;
using xray::testing::ScratchDirectory;
using xray::testing::writeFile;

inline std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t stop = text.find(end, begin);
    if (stop == std::string::npos)
      stop = text.size();
    lines.push_back(text.substr(begin, stop - begin));
    begin = stop + end.size();
  }
  return lines;
}

// The five small input files of simulator/tests/fixtures: a water-like material and scatter
// table and a lead table made from simple power laws, an 80 kV-like spectrum, and run
// parameters for 20000 histories through 10 cm of water.
inline const char* const InputFiles[] = {"Water.mix", "Water.xfs", "PbMus.dat", "B_FLUEN.dat",
                                         "Phantom.dat"};

inline void copyFixtures(const ScratchDirectory& dir) {
  for (const char* name : InputFiles) {
    std::filesystem::copy_file(std::filesystem::path(PHANTOMRUN_FIXTURES) / name, dir.path / name);
  }
}

// Replaces line `number` (from 1) of a CR LF file.
inline void replaceLine(const std::filesystem::path& path, int number, const std::string& line) {
  std::vector<std::string> lines = splitLines(readFile(path), "\r\n");
  lines.at(static_cast<std::size_t>(number - 1)) = line;
  std::string text;
  for (const std::string& l : lines)
    text += l + "\r\n";
  writeFile(path, text);
}

}  // namespace phantomrun::testing
