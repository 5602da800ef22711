// The fonts of the design on this system: the design names a font and a size in points; the
// windows show the nearest font installed from Debian at the same pixel size.
#pragma once

#include <QFont>
#include <QString>

#include "calculator/editions/edition.h"

namespace fluenview {

// The installed family that stands in for a design font: Liberation Serif (metric-compatible)
// for the serif fonts, IPA Gothic for the Japanese gothic fonts, IPA P Gothic for the
// proportional one.
QString SubstituteFamily(const std::string& designName);

// The design font at its size at 96 dots per inch, so that it keeps its place among the
// controls whatever the screen's resolution (the layout is in pixels as well).
QFont DesignFont(const editions::Font& font);

}  // namespace fluenview
