#pragma once

#include <ledgerine/values/Coordinate.h>

#include <string>

namespace ledgerine {

// Texts of a coordinate. "pre" puts the hemisphere letter before the value, "post" after it;
// degrees carry "°", minutes "’" and seconds "”". The ISO 6709 writer gives the signed form
// "+48.858370+002.294481+35.0/" from `DDddddd`; the others give "48.858370, 2.294481".
class CoordinateWriter {
public:
    CoordinateWriter() = default;
    static CoordinateWriter withISO6709Units();

    std::string DDddddd(const Coordinate& coordinate) const;
    std::string preDDddddd(const Coordinate& coordinate) const;  // N 48.858370°, E 2.294481°
    std::string preDDMMmmm(const Coordinate& coordinate) const;  // N 48°51.502’, E 2°17.669’
    std::string preDDMMSSs(const Coordinate& coordinate) const;  // N 48°51’30.1”, E 2°17’40.1”
    std::string postDDddddd(const Coordinate& coordinate) const; // 48.858370° N, 2.294481° E
    std::string postDDMMmmm(const Coordinate& coordinate) const; // 48°51.502’ N, 2°17.669’ E
    std::string postDDMMSSs(const Coordinate& coordinate) const; // 48°51’30.1” N, 2°17’40.1” E

    bool usesISO6709Units() const { return m_iso6709; }

private:
    explicit CoordinateWriter(bool iso6709) : m_iso6709(iso6709) {}

    bool m_iso6709{false};
};

} // namespace ledgerine
