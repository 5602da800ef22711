/*
 * Turns phantomview's cell maps into single-channel 32-bit float images and moves them to and from
 * TIFF files through libtiff. floatImageOf lays the map out top row first and joins the
 * description lines; writeFloatTiff fills a temporary file that common::ReplaceFileWith then puts
 * in place; readFloatTiff reads such a file back. libtiff's errors go to a process-wide handler
 * that stores the last message in lastTiffError. Each entry point installs the handlers and clears
 * that message before its libtiff calls, so problem() appends only an error from the current
 * operation.
 */
#include "tiff_export.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "cli/version.h"
#include "common/file_replace.h"

namespace phantomview {

namespace {

// libtiff reports its errors through a process-wide handler; phantomview draws on one thread,
// so the last message can wait here until the failed call returns.
std::string lastTiffError;

// vsnprintf cuts a message longer than 511 characters to fit the buffer. Only the last error
// before the failed call returns is kept.
void collectError(const char* module, const char* format, va_list arguments) {
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  lastTiffError = (module != nullptr ? std::string(module) + ": " : std::string()) + buffer;
}

// Warnings (unknown tags and the like) are of no use to phantomview's user.
void ignoreWarning(const char*, const char*, va_list) {}

// Called at the start of both public functions, so error capture needs no separate setup step.
void installHandlers() {
  TIFFSetErrorHandler(collectError);
  TIFFSetWarningHandler(ignoreWarning);
}

// TIFFClose runs on every return path, including the early error returns inside the write lambda
// and the throws in readFloatTiff.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// When libtiff gave no message, only the caller's description is returned.
std::string problem(const std::string& what) {
  return lastTiffError.empty() ? what : what + " (" + lastTiffError + ")";
}

}  // namespace

// Pixels are laid out row by row with the image's top row first; width and height come straight
// from the map's columns and rows.
FloatImage floatImageOf(const CellMap& map, MapValues values, bool film,
                        const std::vector<std::string>& lines) {
  FloatImage image;
  image.width = map.columns;
  image.height = map.rows;
  image.pixelsPerCm = 1.0 / CellWidthCm;
  image.pixels.reserve(map.mean.size());
  for (int top = 1; top <= map.rows; ++top) {
    // For a film map with 200 rows, top = 1 reads map row 200 and top = 200 reads map row 1, so
    // the largest y is at the top. Slice maps keep row 1, depth 0, at the top.
    const int row = film ? map.rows + 1 - top : top;
    for (int column = 1; column <= map.columns; ++column) {
      image.pixels.push_back(static_cast<float>(
          values == MapValues::Mean ? map.meanAt(column, row) : map.errorAt(column, row)));
    }
  }
  // The lines are joined by LF with no trailing newline. An empty list gives an empty description.
  for (const std::string& line : lines)
    image.description += (image.description.empty() ? "" : "\n") + line;
  return image;
}

std::optional<std::string> writeFloatTiff(const std::string& path, const FloatImage& image) {
  installHandlers();
  return common::ReplaceFileWith(
      path, [&](const std::string& temporary) -> std::optional<std::string> {
        // Cleared before each attempt so that an error from an earlier call cannot appear in this
        // write's message.
        lastTiffError.clear();
        TiffFile tiff(TIFFOpen(temporary.c_str(), "w"));
        if (!tiff)
          return problem("cannot create the TIFF file");
        const float resolution = static_cast<float>(image.pixelsPerCm);
        const std::string software = std::string("phantomview ") + xray::ProjectVersion;
        // The && chain stops at the first tag libtiff refuses. That tag's error is then in
        // lastTiffError for problem().
        const bool fields =
            TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width)) &&
            TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height)) &&
            TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 32) &&
            TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff.get(), TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP) &&
            TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
            TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.height)) &&
            TIFFSetField(tiff.get(), TIFFTAG_XRESOLUTION, resolution) &&
            TIFFSetField(tiff.get(), TIFFTAG_YRESOLUTION, resolution) &&
            TIFFSetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
            TIFFSetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, image.description.c_str()) &&
            TIFFSetField(tiff.get(), TIFFTAG_SOFTWARE, software.c_str());
        if (!fields)
          return problem("cannot set the TIFF tags");
        // Rows are copied into a scratch buffer because TIFFWriteScanline takes a non-const
        // pointer while the image is const. With ROWSPERSTRIP equal to the height, the whole image
        // is a single strip.
        std::vector<float> row(static_cast<std::size_t>(image.width));
        for (int r = 0; r < image.height; ++r) {
          std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(r) * image.width,
                      image.width, row.begin());
          if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<uint32_t>(r), 0) < 0)
            return problem("cannot write row " + std::to_string(r));
        }
        // Flushing writes the directory; a full disk shows here, not in TIFFClose.
        if (!TIFFFlush(tiff.get()))
          return problem("cannot write the TIFF file");
        // Returning nothing lets ReplaceFileWith go on to rename the temporary over the target.
        // Any message returned instead is passed back to the caller.
        return std::nullopt;
      });
}

FloatImage readFloatTiff(const std::string& path) {
  installHandlers();
  lastTiffError.clear();
  const auto fail = [&](const std::string& what) {
    return std::runtime_error("'" + path + "': " + problem(what));
  };
  TiffFile tiff(TIFFOpen(path.c_str(), "r"));
  if (!tiff)
    throw fail("cannot open the TIFF file");
  uint32_t width = 0, height = 0;
  // These defaults hold when a tag is absent. A file with no sample format tag is therefore
  // treated as unsigned integer and refused below.
  uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, unit = RESUNIT_NONE;
  float resolution = 0.0f;
  char* description = nullptr;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
  if (bits != 32 || samples != 1 || format != SAMPLEFORMAT_IEEEFP)
    throw fail("not a single-channel 32-bit float image");
  FloatImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // The resolution is taken only when its unit is the centimetre; otherwise pixelsPerCm stays 0.
  if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &resolution) &&
      TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit) &&
      unit == RESUNIT_CENTIMETER)
    image.pixelsPerCm = resolution;
  if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, &description) && description != nullptr)
    image.description = description;
  // Rows must be exactly width floats each, so every TIFFReadScanline call fills one row of the
  // vector and no more.
  if (static_cast<tmsize_t>(width * sizeof(float)) != TIFFScanlineSize(tiff.get()))
    throw fail("unexpected row size");
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (uint32_t r = 0; r < height; ++r) {
    if (TIFFReadScanline(tiff.get(), image.pixels.data() + static_cast<std::size_t>(r) * width, r,
                         0) < 0)
      throw fail("cannot read row " + std::to_string(r));
  }
  return image;
}

}  // namespace phantomview
