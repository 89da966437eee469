/*
 * Makes, parses, prints and hashes 16-byte identifiers. The bytes are kept in the order in which
 * they are written, so parse() and uuidString() are inverses apart from letter case.
 */
#include <foundation/UUID.h>

#include <random>

namespace foundation {

namespace {

int uuidHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

UUID UUID::random() {
    // One device per thread, so that concurrent callers share no state and need no lock.
    thread_local std::random_device device;
    UUID uuid;
    for (std::size_t i = 0; i < uuid.bytes.size(); i += 4) {
        std::uint32_t word = device();
        // Each 32-bit word fills four bytes, lowest first, so four words fill all 16.
        for (std::size_t k = 0; k < 4; ++k)
            uuid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    // The high half of byte 6 becomes version 4 and the top two bits of byte 8 become the variant,
    // binary 10: 0xFF turns into 0x4F and 0xBF. The other 122 bits stay random.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    UUID uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = uuidHexValue(text[i]);
        // Reading i + 1 stays in range: the groups between dashes have even lengths, so the last
        // pair is at 34 and 35. The 32 digits fill exactly 16 bytes.
        int low = uuidHexValue(text[i + 1]);
        if (high < 0 || low < 0 || isDashPosition(i + 1)) return std::nullopt;
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return uuid;
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, which
        // isDashPosition() expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace foundation

std::size_t std::hash<foundation::UUID>::operator()(const foundation::UUID& uuid) const noexcept {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(uuid.bytes.data()), uuid.bytes.size()));
}
