/*
 * Turns a coordinate into text: plain signed degrees, the ISO 6709 form, or hemisphere letters
 * with degrees, minutes or seconds. The six lettered methods share one chain: the coordinate
 * splits into latitude and longitude, and each becomes an unsigned magnitude beside a letter that
 * alone carries the sign. The signed form takes its own path; only there do the ISO flag and the
 * altitude change the text.
 */
#include <ledgerine/values/CoordinateWriter.h>

#include <cmath>
#include <cstdio>

namespace ledgerine {

namespace {

constexpr const char* kDegree = "\u00B0";
constexpr const char* kMinute = "\u2019";
constexpr const char* kSecond = "\u201D";

enum class Axis { latitude, longitude };
enum class Units { degrees, minutes, seconds };
enum class Letter { before, after };

// Output past 95 characters is cut, as snprintf stops at the buffer's size and ends the text
// itself.
std::string printf(const char* format, auto... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Rounds once to the printed precision and then splits, so 59.99995’ never prints as 60’.
std::string magnitude(double degrees, Units units) {
    double value = std::fabs(degrees);
    switch (units) {
    case Units::degrees:
        return printf("%.6f", value) + kDegree;
    case Units::minutes: {
        // Counts in thousandths of a minute, 60000 to the degree: 48.85837 gives 2931502, which
        // splits into 48 degrees, 51 minutes and 502 thousandths.
        auto thousandths = std::llround(value * 60000);
        return printf("%lld", thousandths / 60000) + kDegree +
               printf("%02lld.%03lld", thousandths % 60000 / 1000, thousandths % 1000) + kMinute;
    }
    case Units::seconds: {
        // Counts in tenths of a second, 36000 to the degree and 600 to the minute: 48.85837 gives
        // 1758901, so 48 degrees, a rest of 30901 for 51 minutes, and 301 for 30.1 seconds.
        auto tenths = std::llround(value * 36000);
        return printf("%lld", tenths / 36000) + kDegree + printf("%02lld", tenths % 36000 / 600) + kMinute +
               printf("%02lld.%lld", tenths % 600 / 10, tenths % 10) + kSecond;
    }
    }
    return {};
}

// Zero is not below zero, so the equator prints as N and the prime meridian as E.
std::string hemisphere(double degrees, Axis axis) {
    if (axis == Axis::latitude) return degrees < 0 ? "S" : "N";
    return degrees < 0 ? "W" : "E";
}

std::string part(double degrees, Axis axis, Units units, Letter letter) {
    if (letter == Letter::before) return hemisphere(degrees, axis) + " " + magnitude(degrees, units);
    return magnitude(degrees, units) + " " + hemisphere(degrees, axis);
}

std::string both(const Coordinate& coordinate, Units units, Letter letter) {
    return part(coordinate.latitude, Axis::latitude, units, letter) + ", " +
           part(coordinate.longitude, Axis::longitude, units, letter);
}

// Avoids "-0.000000" for values that round to zero.
double cleaned(double value, double step) {
    return std::fabs(value) < step / 2 ? 0.0 : value;
}

} // namespace

CoordinateWriter CoordinateWriter::withISO6709Units() {
    return CoordinateWriter(true);
}

std::string CoordinateWriter::DDddddd(const Coordinate& coordinate) const {
    double latitude = cleaned(coordinate.latitude, 1e-6);
    double longitude = cleaned(coordinate.longitude, 1e-6);
    if (!m_iso6709) return printf("%.6f, %.6f", latitude, longitude);
    // The widths count the sign and the point, so latitude pads to two whole digits and longitude
    // to three: 2.294481 prints as +002.294481.
    std::string text = printf("%+010.6f%+011.6f", latitude, longitude);
    if (coordinate.altitude) text += printf("%+.1f", cleaned(*coordinate.altitude, 0.1));
    return text + "/";
}

std::string CoordinateWriter::preDDddddd(const Coordinate& coordinate) const {
    return both(coordinate, Units::degrees, Letter::before);
}

std::string CoordinateWriter::preDDMMmmm(const Coordinate& coordinate) const {
    return both(coordinate, Units::minutes, Letter::before);
}

std::string CoordinateWriter::preDDMMSSs(const Coordinate& coordinate) const {
    return both(coordinate, Units::seconds, Letter::before);
}

std::string CoordinateWriter::postDDddddd(const Coordinate& coordinate) const {
    return both(coordinate, Units::degrees, Letter::after);
}

std::string CoordinateWriter::postDDMMmmm(const Coordinate& coordinate) const {
    return both(coordinate, Units::minutes, Letter::after);
}

std::string CoordinateWriter::postDDMMSSs(const Coordinate& coordinate) const {
    return both(coordinate, Units::seconds, Letter::after);
}

} // namespace ledgerine
