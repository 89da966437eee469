/*
 * Decodes a protocol-buffer stream of length-prefixed places straight from a byte buffer.
 * readAll() takes one length at a time and lets readPlace() consume exactly that many bytes,
 * passing each finished entry to a visitor. Coordinates are stored as differences from the place
 * before, so the running sums outlive each place and the list has to be read in order from its
 * start. Any malformed field ends the whole read with a corruptData error that names the place and
 * its byte.
 */
#include <mapkit/PlaceListReader.h>

#include <foundation/Error.h>

#include <unicode/utf8.h>

#include <cctype>
#include <limits>

namespace mapkit {

using foundation::Error;

namespace {

constexpr std::int64_t kCoordinateScale = 100'000;

// Keeps a reference to the path for error messages and pointers into the bytes, so both must
// outlive the reader. One reader serves one pass of readAll(), as its position and sums are not
// reset.
class PlaceReader {
public:
    PlaceReader(const std::uint8_t* bytes, std::size_t size, const std::string& path)
        : m_begin(bytes), m_at(bytes), m_end(bytes + size), m_path(path) {}

    template <class Visit> std::size_t readAll(Visit visit) {
        while (m_at < m_end) {
            m_messageStart = m_at;
            std::uint64_t length = varint(m_end);
            // Compared with the bytes that remain before the end pointer is formed, so a huge
            // length cannot carry it past the buffer.
            if (length > static_cast<std::uint64_t>(m_end - m_at))
                fail("the place's length runs past the end of the file");
            const std::uint8_t* end = m_at + length;
            visit(readPlace(end));
            ++m_placeNumber;
        }
        if (m_placeNumber == 0) throw Error(Error::Code::corruptData, m_path + ": the list holds no places");
        return m_placeNumber;
    }

    // A first pass over the lengths alone, so that the places are laid out once; fresh memory is dear.
    std::size_t countPlaces() {
        std::size_t count = 0;
        std::uint64_t length;
        // Walks a copy of the position, so readAll() still starts at the first place. A broken
        // length just ends the count; readAll() meets it again and reports it.
        for (const std::uint8_t* at = m_at;
             at < m_end && decodeVarint(at, m_end, length) == Decoded::number &&
             length <= static_cast<std::uint64_t>(m_end - at);
             at += length)
            ++count;
        return count;
    }

private:
    // Places are numbered from 1 in the message, and the byte is the offset of the place's length
    // prefix, not of the faulty field.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error(Error::Code::corruptData, m_path + ": place " + std::to_string(m_placeNumber + 1) +
                                                  " (byte " + std::to_string(m_messageStart - m_begin) +
                                                  "): " + what);
    }

    enum class Decoded { number, cutOff, tooLong };
    // Each byte carries seven bits, lowest group first, and its high bit says that more follow.
    // 0xAC 0x02 gives 44 + (2 << 7) = 300. The position moves even when decoding fails.
    static Decoded decodeVarint(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) return Decoded::cutOff;
            std::uint8_t byte = *at++;
            // The tenth byte may only carry the top bit of the value.
            if (shift == 63 && byte > 1) return Decoded::tooLong;
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return Decoded::number;
        }
        return Decoded::tooLong;
    }

    std::uint64_t varint(const std::uint8_t* end) {
        std::uint64_t value;
        switch (decodeVarint(m_at, end, value)) {
        case Decoded::number:
            return value;
        case Decoded::cutOff:
            fail("a number is cut off");
        case Decoded::tooLong:
            break;
        }
        fail("a number is longer than 64 bits");
    }

    // Signed numbers are stored with the sign in the lowest bit: 0, 1, 2, 3 stand for 0, -1, 1,
    // -2.
    static std::int64_t zigzag(std::uint64_t value) {
        return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
    }

    // Returns a view into the caller's buffer without copying, so it is good only while those
    // bytes live.
    std::string_view bytes(const std::uint8_t* end) {
        std::uint64_t length = varint(end);
        if (length > static_cast<std::uint64_t>(end - m_at)) fail("a text runs past the end of its place");
        std::string_view text(reinterpret_cast<const char*>(m_at), static_cast<std::size_t>(length));
        m_at += length;
        return text;
    }

    std::string_view text(const std::uint8_t* end, const char* field) {
        std::string_view value = bytes(end);
        const auto* data = reinterpret_cast<const std::uint8_t*>(value.data());
        auto length = static_cast<int32_t>(value.size());
        for (int32_t i = 0; i < length;) {
            // Most names are plain ASCII, which needs no decoding.
            if (data[i] < 0x80) {
                ++i;
                continue;
            }
            UChar32 c;
            // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed.
            U8_NEXT(data, i, length, c);
            if (c < 0) fail(std::string("the ") + field + " is not UTF-8 text");
        }
        return value;
    }

    void skip(const std::uint8_t* end, std::size_t count) {
        if (count > static_cast<std::size_t>(end - m_at)) fail("a field runs past the end of its place");
        m_at += count;
    }

    // The limit applies to the sum and not to the single difference: from 179 degrees a step of
    // -358 is fine, while one of +2 fails.
    void addDelta(std::int64_t& sum, std::uint64_t raw, std::int64_t limit, const char* axis) {
        if (__builtin_add_overflow(sum, zigzag(raw), &sum) || sum < -limit || sum > limit)
            fail(std::string("the ") + axis + " is off the globe");
    }

    PlaceListReader::Entry readPlace(const std::uint8_t* end) {
        PlaceListReader::Entry place;
        bool hasName = false, hasLongitude = false, hasLatitude = false;
        while (m_at < end) {
            // The key packs the field number above three bits of wire type: 18 is field 2 with
            // wire type 2.
            std::uint64_t key = varint(end);
            std::uint64_t field = key >> 3;
            unsigned wireType = static_cast<unsigned>(key & 7);
            if (field == 0 || field > 0x1FFFFFFF) fail("a field number is out of range");
            // 99 marks a field this reader does not know; a real wire type is at most 7, so the
            // two cannot be confused.
            unsigned expected = 99;
            switch (field) {
            case 1:
            case 9:
            case 10:
            case 11:
                expected = 0;
                break;
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
                expected = 2;
                break;
            default:
                break;
            }
            // Fields 4 to 7 are checked here too, although their contents are then skipped.
            if (expected != 99 && wireType != expected)
                fail("field " + std::to_string(field) + " has wire type " + std::to_string(wireType));
            switch (field) {
            case 1:
                varint(end);
                break;
            case 2:
                place.name = text(end, "name");
                hasName = true;
                break;
            case 3:
                place.countryCode = text(end, "country");
                break;
            case 8:
                place.adminCode = text(end, "administrative code");
                break;
            case 9: {
                std::uint64_t population = varint(end);
                if (population > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
                    fail("the population is out of range");
                place.population = static_cast<long long>(population);
                break;
            }
            case 10:
                addDelta(m_longitude, varint(end), 180 * kCoordinateScale, "longitude");
                hasLongitude = true;
                break;
            case 11:
                addDelta(m_latitude, varint(end), 90 * kCoordinateScale, "latitude");
                hasLatitude = true;
                break;
            default:
                // Unused fields are stepped over by wire type alone, so a list with additional
                // fields still loads. A type whose length cannot be told from these cases has to
                // fail, as the next key could not be found.
                switch (wireType) {
                case 0:
                    varint(end);
                    break;
                case 1:
                    skip(end, 8);
                    break;
                case 2:
                    bytes(end);
                    break;
                case 5:
                    skip(end, 4);
                    break;
                default:
                    fail("field " + std::to_string(field) + " has the unknown wire type " +
                         std::to_string(wireType));
                }
            }
        }
        if (!hasName || place.name.empty()) fail("the place has no name");
        // Both differences must be present even when they are zero; a place without them is
        // refused, not given its predecessor's position.
        if (!hasLongitude || !hasLatitude) fail("the place has no coordinate");
        // The sums stay whole numbers and are divided only here, so no rounding error builds up
        // along the list: 4885341 becomes 48.85341.
        place.coordinate = {static_cast<double>(m_latitude) / kCoordinateScale,
                            static_cast<double>(m_longitude) / kCoordinateScale};
        return place;
    }

    const std::uint8_t* m_begin;
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
    const std::uint8_t* m_messageStart{nullptr};
    const std::string& m_path;
    std::size_t m_placeNumber{0};
    // The coordinates are running sums over the whole list.
    std::int64_t m_longitude{0};
    std::int64_t m_latitude{0};
};

} // namespace

std::size_t PlaceListReader::forEach(const std::uint8_t* bytes, std::size_t size, const std::string& path,
                                     const std::function<void(const Entry&)>& visit) {
    PlaceReader reader(bytes, size, path);
    return reader.readAll(visit);
}

// Counts first to reserve the memory, then reads with the same reader. The texts are copied into
// strings, so the places do not depend on the buffer afterwards.
std::vector<Gazetteer::Place> PlaceListReader::read(const std::uint8_t* bytes, std::size_t size,
                                                    const std::string& path) {
    PlaceReader reader(bytes, size, path);
    std::vector<Gazetteer::Place> places;
    places.reserve(reader.countPlaces());
    reader.readAll([&places](const Entry& entry) {
        Gazetteer::Place place{std::string(entry.name), std::string(entry.countryCode),
                               std::string(entry.adminCode), entry.population, entry.coordinate};
        for (char& c : place.countryCode)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        places.push_back(std::move(place));
    });
    return places;
}

} // namespace mapkit
