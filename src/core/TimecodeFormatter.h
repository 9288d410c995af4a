#pragma once

#include <QString>

namespace quorvel::TimecodeFormatter {

// "mm:ss" or "mm:ss.mmm" (minutes not limited); non-finite gives "00:00", negative counts as 0.
QString string(double seconds, bool milliseconds = false);
// "hh:mm:ss"; non-finite gives "00:00:00", negative counts as 0.
QString hmsString(double seconds);

} // namespace quorvel::TimecodeFormatter
